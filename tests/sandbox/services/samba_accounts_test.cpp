// File-sharing account backup into NVRAM and its restore, with a recording
// pdbedit and the sandbox's real tar and gzip.
#include "openssl_support.hpp"
#include "services_support.hpp"

#include "zelt/services.h"

#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace zelt::test;

namespace {

constexpr const char *kPassdb = "/usr/local/samba/private/passdb.tdb";
constexpr const char *kSecrets = "/usr/local/samba/private/secrets.tdb";
constexpr const char *kRec = "/var/rec";

std::string random_bytes(size_t n, unsigned seed)
{
	std::mt19937 gen(seed);
	std::string out(n, '\0');
	for (auto &c : out)
		c = static_cast<char>(gen() & 0xff);
	return out;
}

// Base64 of a file, and its decoding back into one, by openssl.
std::string encode_file(const std::string &path)
{
	auto r = run("/usr/bin/openssl base64 -A -in " + path);
	return r.status == 0 ? r.out : "";
}

bool decode_to(const std::string &value, const std::string &path)
{
	put_file("/var/b64", value);
	return run("/usr/bin/openssl base64 -d -A -in /var/b64 -out " + path).status == 0;
}

class Samba : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		remove_path(kRec);
		remove_path("/usr/local/samba");
		mkdir("/tmp/samba", 0755);
		mkdir("/tmp/samba/private", 0755);
		// pdbedit keeps, per call, its standard input, the scratch file's
		// mode and the smb.conf it would read.
		place_fake("/usr/local/samba/pdbedit");
		script_fake("pdbedit", "", 0,
			    "mkdir -p /var/rec; n=$(ls /var/rec | grep -c '^in'); cat > /var/rec/in$n; "
			    "stat -c %a /tmp/.samba_passwd2 > /var/rec/mode$n; "
			    "cp /tmp/samba/private/smb.conf /var/rec/smb$n 2>/dev/null; true");
		passdb_ = random_bytes(700, 1);
		passdb_[10] = '\0';
		secrets_ = std::string("secret\0\0keys", 12);
		put_file(kPassdb, passdb_);
		put_file(kSecrets, secrets_);
		fix_times();
	}
	static void fix_times()
	{
		const struct timespec t[2] = {{1700000000, 0}, {1700000000, 0}};
		utimensat(AT_FDCWD, kPassdb, t, 0);
		utimensat(AT_FDCWD, kSecrets, t, 0);
	}
	int backup(const char *user, const char *password)
	{
		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		int rc = samba_tdb_backup(user, password);
		out_ = testing::internal::GetCapturedStdout();
		err_ = testing::internal::GetCapturedStderr();
		return rc;
	}
	int restore()
	{
		testing::internal::CaptureStderr();
		int rc = samba_tdb_restore();
		err_ = testing::internal::GetCapturedStderr();
		return rc;
	}
	// The archive size the library's own tar and gzip lines give for the
	// account files as they are now.
	static long archive_size()
	{
		auto r = run("cd /var && rm -f /var/t.tar /var/t.tar.gz && /bin/tar -cf /var/t.tar " +
			     std::string(kPassdb) + " " + kSecrets + " && /bin/gzip /var/t.tar && wc -c < /var/t.tar.gz");
		return r.status == 0 ? std::stol(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1)) : -1;
	}
	// Account files whose archive has exactly want bytes.
	bool files_with_archive_size(long want)
	{
		long n = want - 200;
		for (int tries = 0; tries < 80; tries++) {
			passdb_ = random_bytes(static_cast<size_t>(n), 9 + tries / 10);
			put_file(kPassdb, passdb_);
			fix_times();
			long got = archive_size();
			if (got == want)
				return true;
			n += want - got;
		}
		return false;
	}
	std::string passdb_, secrets_, out_, err_;
};

TEST_F(Samba, BackupAddsAccountsAndStoresTheArchive)
{
	nv_set({{"smb_group_name", "HOME"}, {"smb_host_name", "kivo"}, {"lan_ipaddr", "192.168.1.1"},
		{"lan_netmask", "255.255.255.0"}, {"tdb_base64", "OLD"}});
	std::string before = committed_image();
	ASSERT_EQ(backup("alice", "s3cr3t pw"), 0) << err_;

	auto calls = fake_calls("pdbedit");
	ASSERT_EQ(calls.size(), 2u);
	EXPECT_EQ(calls[0], (std::vector<std::string>{"-a", "guest", "-t"}));
	EXPECT_EQ(calls[1], (std::vector<std::string>{"-a", "alice", "-t"}));
	EXPECT_EQ(read_text("/var/rec/in0"), "\n\n");
	EXPECT_EQ(read_text("/var/rec/in1"), "s3cr3t pw\ns3cr3t pw\n");
	EXPECT_EQ(read_text("/var/rec/mode0"), "600\n");
	EXPECT_EQ(read_text("/var/rec/mode1"), "600\n");
	std::vector<std::string> conf = {
		"[global]", "security = user", "printable = no", "workgroup = HOME", "netbios name = kivo",
		"server string = kivo", "interfaces = 192.168.1.1/255.255.255.0", "use sendfile = yes",
		"load printers = no", "printing = bsd", "printcap name = /dev/null", "show add printer wizard = no",
		"disable spoolss = yes", "log level = 0", "max log size = 500", "log file = /var/samba.log",
		"max connections = 15", "admin users = admin", "map to guest = bad user", "follow symlinks = no",
		"passdb backend = tdbsam"};
	EXPECT_EQ(file_lines("/var/rec/smb0"), conf);
	EXPECT_EQ(file_lines("/var/rec/smb1"), conf);
	EXPECT_FALSE(file_exists("/tmp/samba/private/smb.conf")) << "only while adding";
	EXPECT_EQ(read_text("/tmp/samba/private/passwd"), "admin:x:0:0:admin:/:/bin/sh\nguest:x:0:0:guest:/:/bin/sh\n");
	for (const char *f : {"/tmp/.samba_passwd2", "/tmp/pwd.tar", "/tmp/pwd.tar.gz"})
		EXPECT_FALSE(file_exists(f)) << f;

	std::vector<std::string> want = {
		"/usr/local/samba/pdbedit -a 'guest' -t < /tmp/.samba_passwd2 ",
		"/usr/local/samba/pdbedit -a 'alice' -t < /tmp/.samba_passwd2 ",
		"/bin/tar -cf /tmp/pwd.tar /usr/local/samba/private/passdb.tdb /usr/local/samba/private/secrets.tdb",
		"/bin/gzip /tmp/pwd.tar"};
	EXPECT_EQ(command_log(), want);
	for (const auto &l : command_log())
		EXPECT_EQ(l.find("s3cr3t"), std::string::npos) << "password on a command line";

	// The value is the gzip'd tar of exactly the two files.
	std::string value = nv_get("tdb_base64");
	ASSERT_FALSE(value.empty());
	EXPECT_LE(value.size(), 4096u);
	ASSERT_TRUE(decode_to(value, "/var/got.tar.gz"));
	run("/bin/tar -cf /var/want.tar " + std::string(kPassdb) + " " + kSecrets);
	EXPECT_EQ(run("/bin/gzip -dc /var/got.tar.gz").out, read_text("/var/want.tar"));
	EXPECT_EQ(committed_image(), before) << "the value is not committed";

	// An smb.conf of the running server is used and left alone.
	put_file("/tmp/samba/private/smb.conf", "[global]\nworkgroup = LIVE\n");
	ASSERT_EQ(backup("alice", "x"), 0) << err_;
	EXPECT_EQ(read_text("/tmp/samba/private/smb.conf"), "[global]\nworkgroup = LIVE\n");
}

TEST_F(Samba, ConfigurationDefaultsAndHostileValues)
{
	struct Case {
		std::vector<std::pair<const char *, std::string>> set;
		std::vector<std::string> present, absent;
	} cases[] = {
		{{}, {"workgroup = WORKGROUP"}, {"netbios name = ", "interfaces = /"}},
		{{{"smb_group_name", std::string(100, 'G')}}, {"workgroup = " + std::string(63, 'G')}, {}},
		{{{"lan_ipaddr", "10.0.0.1"}}, {}, {"interfaces = 10.0.0.1/"}},
		{{{"smb_group_name", "HOME\n[evil]\npath = /"}, {"smb_host_name", "kivo\r\nroot preexec = reboot"}},
		 {"workgroup = HOME", "netbios name = kivo"},
		 {"[evil]", "path = /", "root preexec = reboot"}},
	};
	for (const auto &c : cases) {
		SetUp();
		for (const auto &[k, v] : c.set)
			zeltNvramConfig_set(k, v.c_str());
		ASSERT_EQ(backup("bob", "pw"), 0) << err_;
		auto ls = file_lines("/var/rec/smb0");
		ASSERT_FALSE(ls.empty());
		for (const auto &p : c.present)
			EXPECT_TRUE(has_line(ls, p)) << p;
		for (const auto &a : c.absent)
			for (const auto &l : ls)
				EXPECT_NE(l.rfind(a, 0), 0u) << l;
	}
}

TEST_F(Samba, UserNames)
{
	struct Case {
		std::string user;
		int rc;
	} cases[] = {
		{"", -1},
		{std::string(31, 'u'), 0},
		{std::string(32, 'u'), -1},
		{"o'neil", 0},
		{std::string(27, 'a') + "'", 0},  // 31 with the apostrophe's escape
		{std::string(28, 'a') + "'", -1}, // 32
		{"x'; reboot; '", 0},
		{"$(reboot)", 0},
		{"-r", -1}, // an option to pdbedit
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.user);
		SetUp();
		EXPECT_EQ(backup(c.user.c_str(), "pw"), c.rc) << err_;
		auto calls = fake_calls("pdbedit");
		if (c.rc == -1) {
			EXPECT_TRUE(command_log().empty()) << "nothing run";
			EXPECT_TRUE(calls.empty());
			continue;
		}
		ASSERT_EQ(calls.size(), 2u);
		EXPECT_EQ(calls[1], (std::vector<std::string>{"-a", c.user, "-t"})) << "one literal word";
		EXPECT_TRUE(fake_calls("reboot").empty());
	}
	EXPECT_EQ(samba_tdb_backup(nullptr, "pw"), -1);
	EXPECT_EQ(samba_tdb_backup("alice", nullptr), -1);
	EXPECT_TRUE(command_log().empty());
}

TEST_F(Samba, FailedPackingKeepsTheValue)
{
	nv_set({{"tdb_base64", "OLD"}});
	unlink(kSecrets);
	EXPECT_EQ(backup("alice", "pw"), -1);
	EXPECT_EQ(nv_get("tdb_base64"), "OLD");
	for (const char *f : {"/tmp/.samba_passwd2", "/tmp/pwd.tar", "/tmp/pwd.tar.gz"})
		EXPECT_FALSE(file_exists(f)) << f;

	// A stale archive from an earlier run neither blocks gzip nor gets
	// stored; the new archive files are private while they exist.
	put_file(kSecrets, secrets_);
	fix_times();
	put_file("/tmp/pwd.tar.gz", "stale");
	put_file("/tmp/pwd.tar", "stale");
	place_fake("/bin/gzip");
	script_fake("gzip", "", 0,
		    "stat -c %a /tmp/pwd.tar > /var/rec/tarmode; /bin/busybox gzip \"$@\"; "
		    "stat -c %a /tmp/pwd.tar.gz > /var/rec/gzmode");
	ASSERT_EQ(backup("alice", "pw"), 0) << err_;
	EXPECT_EQ(read_text("/var/rec/tarmode"), "600\n");
	EXPECT_EQ(read_text("/var/rec/gzmode"), "600\n");
	ASSERT_TRUE(decode_to(nv_get("tdb_base64"), "/var/got.tar.gz"));
	EXPECT_NE(read_text("/var/got.tar.gz"), "stale");
	EXPECT_EQ(run("/bin/gzip -t /var/got.tar.gz").status, 0);
}

TEST_F(Samba, ArchiveSizeLimitAndPaddingRoundTrips)
{
	struct Case {
		long size;
		int rc;
		size_t value_len;
		const char *tail; // padding at the end of the value
	} cases[] = {
		{3070, 0, 4096, "=="}, {3071, 0, 4096, "="}, {3072, 0, 4096, ""}, {3073, -1, 0, ""}, {3069, 0, 4092, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.size);
		SetUp();
		nv_set({{"tdb_base64", "OLD"}});
		ASSERT_TRUE(files_with_archive_size(c.size));
		EXPECT_EQ(backup("alice", "pw"), c.rc) << err_;
		std::string value = nv_get("tdb_base64");
		EXPECT_EQ(value.size(), c.value_len);
		if (c.rc != 0)
			continue;
		EXPECT_TRUE(value.ends_with(c.tail));
		EXPECT_NE(value[value.size() - 1 - std::string(c.tail).size()], '=');
		// Round trip: the files come back byte for byte.
		unlink(kPassdb);
		unlink(kSecrets);
		clear_logs();
		ASSERT_EQ(restore(), 0) << err_;
		EXPECT_EQ(read_text(kPassdb), passdb_);
		EXPECT_EQ(read_text(kSecrets), secrets_);
		EXPECT_FALSE(file_exists("/tmp/.samba_passwd2"));
		EXPECT_EQ(command_log(), (std::vector<std::string>{
			"/bin/tar -xzf /tmp/.samba_passwd2 -C / usr/local/samba/private/passdb.tdb "
			"usr/local/samba/private/secrets.tdb"}));
	}
}

TEST_F(Samba, RestoreRefusesBadValuesAndExtractsOnlyTheAccountFiles)
{
	for (const char *bad : {"", "@@@@", "abc", "Zm9v\n", "Zm9vYmFy"}) {
		SCOPED_TRACE(bad);
		clear_logs();
		nv_set({{"tdb_base64", bad}});
		EXPECT_EQ(restore(), -1);
		if (std::string(bad) != "Zm9vYmFy") { // that one decodes, but is no archive
			EXPECT_TRUE(command_log().empty()) << "nothing run";
		}
		EXPECT_FALSE(file_exists("/tmp/.samba_passwd2"));
	}

	// An archive that names more than the two account files.
	put_file("/var/stage/usr/local/samba/private/passdb.tdb", "P");
	put_file("/var/stage/usr/local/samba/private/secrets.tdb", "S");
	put_file("/var/stage/etc/evil", "E");
	put_file("/var/stage/usr/bin/evil", "B");
	ASSERT_EQ(run("cd /var/stage && /bin/tar -czf /var/a.tgz usr etc").status, 0);
	nv_set({{"tdb_base64", encode_file("/var/a.tgz")}});
	ASSERT_EQ(restore(), 0) << err_;
	EXPECT_EQ(read_text(kPassdb), "P");
	EXPECT_EQ(read_text(kSecrets), "S");
	EXPECT_FALSE(file_exists("/etc/evil"));
	EXPECT_FALSE(file_exists("/usr/bin/evil"));

	// One that lacks them fails.
	ASSERT_EQ(run("cd /var/stage && /bin/tar -czf /var/b.tgz etc").status, 0);
	nv_set({{"tdb_base64", encode_file("/var/b.tgz")}});
	EXPECT_EQ(restore(), -1);
	EXPECT_FALSE(file_exists("/etc/evil"));
}

} // namespace
