// The web server's self-signed certificate: presence and validity, and a new
// one made with openssl.
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/diag.hpp"
#include "zelt/exec.h"
#include "zelt/services.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zelt::services {
namespace {

constexpr const char *kDir = "/tmp/media/persistent/certs";
constexpr const char *kKey = "/tmp/media/persistent/certs/httpsd.pem";
constexpr const char *kCert = "/tmp/media/persistent/certs/ca.pem";

bool non_empty_file(const char *path)
{
	struct stat st;
	return ::stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// The certificate parses and its end date has not passed. A start date in
// the future passes: the clock may not be set yet at boot.
bool unexpired(const char *path)
{
	char *argv[] = {const_cast<char *>("openssl"), const_cast<char *>("x509"), const_cast<char *>("-checkend"),
			const_cast<char *>("0"),       const_cast<char *>("-noout"), const_cast<char *>("-in"),
			const_cast<char *>(path),      nullptr};
	return _eval(argv, ">/dev/null", 0, nullptr) == 0;
}

int validate()
{
	return non_empty_file(kKey) && non_empty_file(kCert) && unexpired(kCert) ? 0 : -1;
}

// Made in a private folder beside the final files, then renamed into
// place: an old file or a link there is replaced, never written through,
// and a failed run leaves the old pair.
int generate()
{
	std::string work = std::string(kDir) + "/.new.XXXXXX";
	if (!::mkdtemp(work.data())) {
		ZELT_DIAG(stderr, "%s: cannot make a work folder\n", kDir);
		return -1;
	}
	std::string key = work + "/httpsd.pem", cert = work + "/ca.pem";
	Command line("openssl req -x509 -nodes -days 3650 -newkey rsa:2048 -keyout ");
	line.quoted(key).text(" -out ").quoted(cert).text(" -config /usr/sbin/quendal.config");
	int rc = -1;
	if (run_whole(line) == 0 && non_empty_file(key.c_str()) && non_empty_file(cert.c_str()) &&
	    ::chmod(key.c_str(), 0600) == 0 && ::chmod(cert.c_str(), 0644) == 0 &&
	    ::rename(key.c_str(), kKey) == 0 && ::rename(cert.c_str(), kCert) == 0)
		rc = 0;
	else
		ZELT_DIAG(stderr, "making the web certificate failed\n");
	::unlink(key.c_str());
	::unlink(cert.c_str());
	::rmdir(work.c_str());
	::sync();
	return rc;
}

} // namespace
} // namespace zelt::services

extern "C" {

ZELT_API int ca_validate(void)
{
	return c_boundary(-1, [] { return zelt::services::validate(); });
}

ZELT_API int ca_gen(void)
{
	return c_boundary(-1, [] { return zelt::services::generate(); });
}

} // extern "C"
