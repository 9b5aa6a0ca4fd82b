// Real openssl in the sandbox: the firmware's configuration files and
// checks of what it made.
#pragma once

#include "sandbox.hpp"

#include <cstdio>
#include <string>

namespace zelt::test {

// Authority, server and client from one configuration; the DN is fixed, so
// the key identifiers tell the issuer from its certificates.
inline const char *kVpnOpensslCnf = R"([ ca ]
default_ca = CA_default
[ CA_default ]
dir = .
database = $dir/index.txt
serial = $dir/serial
new_certs_dir = $dir
certificate = $dir/ca.crt
private_key = $dir/ca.key
default_md = sha256
default_days = 3650
policy = policy_any
unique_subject = no
x509_extensions = usr_cert
[ policy_any ]
commonName = supplied
[ req ]
default_bits = 2048
prompt = no
distinguished_name = dn
default_md = sha256
x509_extensions = v3_ca
[ dn ]
CN = Kivo VPN
[ v3_ca ]
basicConstraints = critical,CA:true
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid:always
[ usr_cert ]
basicConstraints = CA:false
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
extendedKeyUsage = clientAuth
[ server ]
basicConstraints = CA:false
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
extendedKeyUsage = serverAuth
)";

inline const char *kWebOpensslCnf = R"([ req ]
default_bits = 2048
prompt = no
distinguished_name = dn
x509_extensions = v3
[ dn ]
CN = routerlogin
[ v3 ]
basicConstraints = CA:true
)";

struct Run {
	int status;
	std::string out;
};

// A test's own check, run with the sandbox's shell; stderr joins stdout.
inline Run run(const std::string &line)
{
	FILE *p = popen((line + " 2>&1").c_str(), "r");
	if (!p)
		return {-1, ""};
	std::string out;
	char buf[4096];
	size_t n;
	while ((n = fread(buf, 1, sizeof buf, p)) > 0)
		out.append(buf, n);
	int st = pclose(p);
	return {st, out};
}

inline std::string cert_pubkey(const std::string &cert)
{
	return run("/usr/bin/openssl x509 -noout -pubkey -in " + cert).out;
}

inline std::string key_pubkey(const std::string &key)
{
	return run("/usr/bin/openssl pkey -pubout -in " + key).out;
}

} // namespace zelt::test
