// The web server's certificate: validity checks and a new one made with the
// real openssl.
#include "openssl_support.hpp"
#include "services_support.hpp"

#include "zelt/services.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelt::test;

namespace {

// Runs ca_gen and ca_validate on a real key and certificate pair in kDir, with the openssl program
// doing the work. The fixture supplies the folder and the openssl configuration that ca_gen needs.
// Tests then call gen(), inspect the two files and the logged command, and damage or replace files
// to see what ca_validate answers. Certificates with chosen dates come from a scratch authority
// instead of ca_gen.
constexpr const char *kDir = "/tmp/media/persistent/certs";
constexpr const char *kKey = "/tmp/media/persistent/certs/httpsd.pem";
constexpr const char *kCert = "/tmp/media/persistent/certs/ca.pem";

class WebCert : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		std::filesystem::create_directories(kDir);
		put_file("/usr/sbin/quendal.config", kWebOpensslCnf);
	}
	// Runs ca_gen with both output streams captured. Each capture has to be fetched again before
	// the next gen() call, since GoogleTest allows one capture per stream at a time. Standard
	// output is dropped; standard error is kept for failure messages.
	int gen()
	{
		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		int rc = ca_gen();
		testing::internal::GetCapturedStdout();
		err_ = testing::internal::GetCapturedStderr();
		return rc;
	}
	// A certificate signed by a scratch authority with the given dates
	// (openssl's YYYYMMDDHHMMSSZ), placed as the web certificate.
	void signed_with_dates(const std::string &start, const std::string &end)
	{
		// Serial and index are rewritten on each call, so a second certificate does not meet the
		// first one's entry.
		put_file("/var/ca/openssl.cnf", kVpnOpensslCnf);
		put_file("/var/ca/serial", "01\n");
		put_file("/var/ca/index.txt", "");
		// Three steps joined by &&: a self-signed authority, a key with its request, then the
		// signing. The signing goes through "openssl ca" because it takes explicit start and end
		// dates.
		auto r = run("cd /var/ca && /usr/bin/openssl req -nodes -new -x509 -keyout ca.key -out ca.crt "
			     "-config openssl.cnf -batch && /usr/bin/openssl req -nodes -new -keyout w.key -out w.csr "
			     "-config openssl.cnf -batch && /usr/bin/openssl ca -startdate " + start + " -enddate " + end +
			     " -in w.csr -out w.crt -config openssl.cnf -batch");
		// A fatal failure returns from this helper but not from the calling test, which would go
		// on with the files already in place.
		ASSERT_EQ(r.status, 0) << r.out;
		put_file(kKey, read_text("/var/ca/w.key"), 0600);
		put_file(kCert, read_text("/var/ca/w.crt"));
	}
	std::string err_;
};

TEST_F(WebCert, GenThenValidate)
{
	EXPECT_EQ(ca_validate(), -1) << "no files yet";
	ASSERT_EQ(gen(), 0) << err_;
	// Copied before the test starts openssl itself, so the single entry expected below belongs to
	// gen().
	auto log = command_log();
	EXPECT_EQ(ca_validate(), 0);
	EXPECT_EQ(mode_of(kKey), 0600);
	EXPECT_EQ(mode_of(kCert), 0644);
	// Equal public keys show that the certificate was made for this very key.
	EXPECT_EQ(cert_pubkey(kCert), key_pubkey(kKey));
	// -checkend exits with 0 when the certificate is still valid that many seconds from now.
	// Probing 3649 and 3651 days brackets the requested 3650.
	std::string cmd = std::string("/usr/bin/openssl x509 -noout -in ") + kCert + " -checkend ";
	EXPECT_EQ(run(cmd + std::to_string(3649L * 86400)).status, 0);
	EXPECT_NE(run(cmd + std::to_string(3651L * 86400)).status, 0);
	EXPECT_NE(run(std::string("/usr/bin/openssl x509 -noout -subject -in ") + kCert).out.find("routerlogin"),
		  std::string::npos);

	ASSERT_EQ(log.size(), 1u);
	const std::string head = "openssl req -x509 -nodes -days 3650 -newkey rsa:2048 -keyout '";
	// Only the fixed parts of the command are compared; the folder the two outputs are written to
	// stays open.
	EXPECT_EQ(log[0].rfind(head, 0), 0u) << log[0];
	EXPECT_NE(log[0].find("/httpsd.pem' -out '"), std::string::npos) << log[0];
	EXPECT_TRUE(log[0].ends_with("/ca.pem' -config /usr/sbin/quendal.config")) << log[0];
	// Only the two files are left in the folder.
	int entries = 0;
	for ([[maybe_unused]] auto &e : std::filesystem::directory_iterator(kDir))
		entries++;
	EXPECT_EQ(entries, 2);
}

TEST_F(WebCert, GenReplacesLinksAndKeepsOldFilesOnFailure)
{
	put_file("/tmp/k", "not a key\n");
	put_file("/tmp/c", "not a cert\n");
	ASSERT_EQ(symlink("/tmp/k", kKey), 0);
	ASSERT_EQ(symlink("/tmp/c", kCert), 0);
	ASSERT_EQ(gen(), 0) << err_;
	EXPECT_EQ(read_text("/tmp/k"), "not a key\n");
	EXPECT_EQ(read_text("/tmp/c"), "not a cert\n");
	EXPECT_TRUE(is_regular(kKey));
	EXPECT_TRUE(is_regular(kCert));
	EXPECT_EQ(ca_validate(), 0);

	std::string key = read_text(kKey), cert = read_text(kCert);
	// The empty entry stands for a deleted configuration, the other for one that lacks the subject
	// section openssl needs.
	for (const char *broken : {"", "[ req ]\nprompt = no\n"}) {
		SCOPED_TRACE(broken);
		if (*broken)
			put_file("/usr/sbin/quendal.config", broken);
		else
			unlink("/usr/sbin/quendal.config");
		EXPECT_EQ(gen(), -1);
		// Both old files must survive byte for byte, so a failed run may not touch them.
		EXPECT_EQ(read_text(kKey), key);
		EXPECT_EQ(read_text(kCert), cert);
		int entries = 0;
		for ([[maybe_unused]] auto &e : std::filesystem::directory_iterator(kDir))
			entries++;
		EXPECT_EQ(entries, 2) << "work folder left behind";
	}
	remove_path("/tmp/media");
	EXPECT_EQ(gen(), -1) << "no certificate folder";
}

TEST_F(WebCert, ValidateNeedsBothFilesAndAnUnexpiredCertificate)
{
	ASSERT_EQ(gen(), 0) << err_;
	std::string key = read_text(kKey), cert = read_text(kCert);
	struct Case {
		const char *what;
		std::string key, cert;
		int rc;
	} cases[] = {
		{"both", key, cert, 0},
		{"empty certificate", key, "", -1},
		{"empty key", "", cert, -1},
		{"certificate that does not parse", key, "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n", -1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// Both files are rewritten for each case, so no damage carries over from the one before.
		put_file(kKey, c.key, 0600);
		put_file(kCert, c.cert);
		EXPECT_EQ(ca_validate(), c.rc);
	}
	unlink(kKey);
	// The last case left a broken certificate; with the good one back, only the missing key can
	// cause the -1.
	put_file(kCert, cert);
	EXPECT_EQ(ca_validate(), -1) << "no key";

	signed_with_dates("20000101000000Z", "20010101000000Z");
	EXPECT_EQ(ca_validate(), -1) << "expired";
	signed_with_dates("20400101000000Z", "20500101000000Z");
	EXPECT_EQ(ca_validate(), 0) << "not yet valid passes: the clock may be unset at boot";
}

} // namespace
