// VPN certificates made with the real openssl, and their installation.
#include "openssl_support.hpp"
#include "services_support.hpp"

#include "zelt/services.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace zelt::test;

namespace {

// Runs certificate generation with the real openssl in a work folder, then the installation into
// the two OpenVPN folders. The fixture supplies the configuration and the start files, generate()
// captures the output, and the tests check the commands, the certificates and the installed
// copies. Generation has to come before installation unless a test writes the five files itself,
// and installation is all or nothing.
constexpr const char *kWork = "/tmp/new_opencrt/";
// The authority's key is deliberately not in this list, as it must not leave the work folder.
const std::vector<std::string> kInstalled = {"ca.crt", "client.crt", "client.key", "server.crt", "server.key"};

class OpenvpnCert : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		put_file(std::string(kWork) + "openssl.cnf", kVpnOpensslCnf);
		// Generation copies the two .start files to serial and index.txt, so a run does not depend
		// on what an earlier one left there.
		put_file(std::string(kWork) + "serial.start", "01\n");
		put_file(std::string(kWork) + "index.txt.start", "");
	}
	int generate()
	{
		// Captured so that openssl's messages stay out of the test output but can be shown when
		// generation fails.
		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		int rc = openvpnCrtGenerate();
		out_ = testing::internal::GetCapturedStdout();
		err_ = testing::internal::GetCapturedStderr();
		return rc;
	}
	std::string out_, err_;
};

std::string work(const std::string &f) { return kWork + f; }

TEST_F(OpenvpnCert, GeneratesAnAuthorityAndTwoSignedCertificates)
{
	ASSERT_EQ(generate(), 0) << err_;
	// Compared as exact text, down to the double space before one -batch. Only the server's
	// signing names an extension section; the client's takes usr_cert, the default of the
	// configuration.
	std::vector<std::string> want = {
		"cp /tmp/new_opencrt/serial.start /tmp/new_opencrt/serial",
		"cp /tmp/new_opencrt/index.txt.start /tmp/new_opencrt/index.txt",
		"/usr/bin/openssl req -days 7300 -nodes -new -x509 -keyout /tmp/new_opencrt/ca.key -out "
		"/tmp/new_opencrt/ca.crt -config /tmp/new_opencrt/openssl.cnf -batch",
		"/usr/bin/openssl req -days 7300 -nodes -new -keyout /tmp/new_opencrt/server.key -out "
		"/tmp/new_opencrt/server.csr -config /tmp/new_opencrt/openssl.cnf -batch",
		"cd /tmp/new_opencrt/ && /usr/bin/openssl ca -days 7300 -in /tmp/new_opencrt/server.csr -out "
		"/tmp/new_opencrt/server.crt -extensions server -config /tmp/new_opencrt/openssl.cnf -batch",
		"cp /tmp/new_opencrt/index.txt.start /tmp/new_opencrt/index.txt",
		"/usr/bin/openssl req -days 7300 -nodes -new -keyout /tmp/new_opencrt/client.key -out "
		"/tmp/new_opencrt/client.csr -config /tmp/new_opencrt/openssl.cnf  -batch",
		"cd /tmp/new_opencrt/ && /usr/bin/openssl ca -days 7300 -in /tmp/new_opencrt/client.csr -out "
		"/tmp/new_opencrt/client.crt -config /tmp/new_opencrt/openssl.cnf -batch"};
	EXPECT_EQ(command_log(), want);

	auto v = run("/usr/bin/openssl verify -CAfile /tmp/new_opencrt/ca.crt /tmp/new_opencrt/server.crt "
		     "/tmp/new_opencrt/client.crt");
	EXPECT_EQ(v.status, 0) << v.out;
	EXPECT_EQ(run("/usr/bin/openssl x509 -noout -serial -in " + work("server.crt")).out, "serial=01\n");
	EXPECT_EQ(run("/usr/bin/openssl x509 -noout -serial -in " + work("client.crt")).out, "serial=02\n")
		<< "both signed from the reset index, the serial counting on";
	for (const char *c : {"ca.crt", "server.crt", "client.crt"}) {
		SCOPED_TRACE(c);
		// Valid for 7,300 days from now: not expiring within 7,299, gone
		// within 7,301.
		std::string cmd = "/usr/bin/openssl x509 -noout -in " + work(c) + " -checkend ";
		// -checkend succeeds if the certificate is still valid after that many seconds; 7,299 days
		// are 630,633,600. The configuration's default is 3,650 days, so this also shows that
		// -days on the command line wins.
		EXPECT_EQ(run(cmd + std::to_string(7299L * 86400)).status, 0);
		EXPECT_NE(run(cmd + std::to_string(7301L * 86400)).status, 0);
	}
	for (const char *k : {"ca", "server", "client"}) {
		SCOPED_TRACE(k);
		std::string pub = key_pubkey(work(std::string(k) + ".key"));
		// run() mixes stderr into its result, so this makes sure a key was printed and not an
		// error message.
		EXPECT_NE(pub.find("BEGIN PUBLIC KEY"), std::string::npos);
		EXPECT_EQ(cert_pubkey(work(std::string(k) + ".crt")), pub) << "key matches its certificate";
	}
	EXPECT_NE(run("/usr/bin/openssl x509 -noout -ext extendedKeyUsage -in " + work("server.crt")).out.find("Server"),
		  std::string::npos);

	// Installed whole into both folders; keys private; the authority's key
	// stays behind.
	ASSERT_EQ(openvpnCrtBackgroundUpdate(), 0);
	for (const char *dir : {"/tmp/openvpn/", "/tmp/openvpn_run/"}) {
		for (const auto &f : kInstalled) {
			SCOPED_TRACE(dir + f);
			EXPECT_EQ(read_text(dir + f), read_text(work(f)));
			EXPECT_EQ(mode_of(dir + f), f.ends_with(".key") ? 0600 : 0644);
		}
		EXPECT_FALSE(file_exists(std::string(dir) + "ca.key"));
	}
	EXPECT_EQ(nv_get("openvpncrt_sha256"), "1");
	EXPECT_TRUE(committed("openvpncrt_sha256", "1"));
}

TEST_F(OpenvpnCert, AFailedStepFails)
{
	// The failing command is logged too and nothing follows it. Without a CA section both copies
	// and both requests succeed, and the first signing fails as command 5.
	struct Case {
		const char *what;
		const char *remove;   // a firmware file missing
		const char *bad_cnf;  // or a broken configuration
		size_t commands;      // lines run up to the failure
	} cases[] = {
		{"no serial.start", "serial.start", nullptr, 1},
		{"no index.txt.start", "index.txt.start", nullptr, 2},
		{"no openssl.cnf", "openssl.cnf", nullptr, 3},
		{"a configuration without a CA section", nullptr, "[ req ]\nprompt = no\ndistinguished_name = dn\n[ dn ]\nCN = x\n", 5},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// Run again for each case so that the file removed or broken by the last one is back.
		SetUp();
		if (c.remove)
			unlink(work(c.remove).c_str());
		if (c.bad_cnf)
			put_file(work("openssl.cnf"), c.bad_cnf);
		EXPECT_EQ(generate(), -1);
		EXPECT_EQ(command_log().size(), c.commands);
	}
}

TEST_F(OpenvpnCert, InstallsOnlyACompleteSet)
{
	// The installer copies bytes without reading them as certificates, so short marker texts are
	// enough.
	for (const auto &f : kInstalled)
		put_file(work(f), "NEW " + f + "\n");
	put_file("/tmp/openvpn/ca.crt", "OLD\n");
	nv_set({{"openvpncrt_sha256", "0"}});
	for (const auto &gone : kInstalled) {
		for (bool empty : {false, true}) {
			SCOPED_TRACE(gone + (empty ? " empty" : " missing"));
			// Kept so the set is complete again before the next file is taken away.
			std::string keep = read_text(work(gone));
			if (empty)
				put_file(work(gone), "");
			else
				unlink(work(gone).c_str());
			testing::internal::CaptureStderr();
			EXPECT_EQ(openvpnCrtBackgroundUpdate(), -1);
			testing::internal::GetCapturedStderr();
			EXPECT_EQ(read_text("/tmp/openvpn/ca.crt"), "OLD\n");
			// ca.crt stands for the whole set: even when only server.key is missing, the files
			// that are present must not be copied.
			EXPECT_FALSE(file_exists("/tmp/openvpn_run/ca.crt"));
			// The flag must stay 0, since nothing was installed.
			EXPECT_EQ(nv_get("openvpncrt_sha256"), "0");
			put_file(work(gone), keep);
		}
	}
	// A link in place is replaced, not written through.
	put_file("/tmp/elsewhere", "untouched\n");
	mkdir("/tmp/openvpn_run", 0755);
	// Writing through this link would put the server's private key into /tmp/elsewhere.
	ASSERT_EQ(symlink("/tmp/elsewhere", "/tmp/openvpn_run/server.key"), 0);
	ASSERT_EQ(openvpnCrtBackgroundUpdate(), 0);
	EXPECT_EQ(read_text("/tmp/elsewhere"), "untouched\n");
	EXPECT_TRUE(is_regular("/tmp/openvpn_run/server.key"));
	EXPECT_EQ(read_text("/tmp/openvpn_run/server.key"), "NEW server.key\n");
	// The new file gets the private mode itself.
	EXPECT_EQ(mode_of("/tmp/openvpn_run/server.key"), 0600);
	EXPECT_TRUE(command_log().empty()) << "copied in-process";
}

} // namespace
