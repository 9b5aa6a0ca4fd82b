// FTP command and URL, the message-FIFO tool, the file comparison and the
// reachability pings.
#include "../core/exec_support.hpp"
#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace zelt::test;

namespace {

class FwTools : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		put_file("/dev/console", "");
	}
};

// The words a shell makes of a command line, as the recording fake got them.
std::vector<std::string> words_through_shell(const std::string &line, const std::string &tool)
{
	clear_logs();
	std::string fg = line.substr(0, line.size() - 2); // without " &"
	EXPECT_EQ(line.substr(line.size() - 2), " &");
	EXPECT_EQ(std::system(fg.c_str()), 0);
	auto calls = fake_calls(tool);
	return calls.empty() ? std::vector<std::string>{} : calls.front();
}

TEST_F(FwTools, FtpcCommandWordsSurviveTheShell)
{
	struct Case {
		const char *server, *dir, *user, *password, *file, *a, *b, *c, *save;
	} cases[] = {
		{"ftp.example", "/fw", "anon", "pw", "img.bin", "tmp", "", "img.bin", "/tmp/img.bin"},
		{"1.2.3.4", "d", "u", "p w'$(reboot)`x`\"; reboot", "f; reboot", "a b", "c'd", "$(x)",
		 "/a b/c'd/$(x)"},
		{"h", "d", "u", "", "f", "", "", "/abs/path", "/abs/path"},
		{"h", "d", "u", "p", "f", "mnt", "usb", "", "/mnt/usb"},
		{"h; reboot", "d", "u", "-rf", "f", "", "", "x\ny", "/x\ny"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.password);
		char out[512], save[64];
		ASSERT_EQ(gen_ftpc_cmd(out, sizeof out, c.server, c.dir, c.user, c.password, c.file, c.a, c.b,
				       c.c, save, sizeof save),
			  0);
		EXPECT_STREQ(save, c.save);
		EXPECT_EQ(words_through_shell(out, "ftpc"),
			  (std::vector<std::string>{c.server, "-d", c.dir, "-u", c.user, "-p", c.password, "-f",
						    c.file, "-s", c.save}));
	}
	EXPECT_FALSE(file_exists("/tmp/pwned"));
}

TEST_F(FwTools, FtpcCommandRefusals)
{
	char out[256], save[64];
	auto gen = [&](const char *dir, const char *user, const char *password, const char *file,
		       const char *c, int size = 256, int save_size = 64) {
		std::strcpy(out, "old");
		int rc = gen_ftpc_cmd(out, size, "srv", dir, user, password, file, "a", "b", c, save, save_size);
		if (rc != 0 && size > 0) {
			EXPECT_STREQ(out, "") << "a refused command leaves no text";
		}
		return rc;
	};
	for (char bad : std::string(";<>\"'%`\\")) {
		std::string text = std::string("x") + bad + "y";
		EXPECT_EQ(gen("d", text.c_str(), "p", "f", "c"), -1) << text;
		EXPECT_EQ(gen(text.c_str(), "u", "p", "f", "c"), -1) << text;
		EXPECT_EQ(gen("d", "u", text.c_str(), text.c_str(), text.c_str()), 0) << text;
	}
	EXPECT_EQ(gen("", "u", "p", "f", "c"), -1);
	EXPECT_EQ(gen("d", "u", "p", "", "c"), -1);
	EXPECT_EQ(gen("d", "u", nullptr, "f", "c"), -1);
	EXPECT_EQ(gen("d", nullptr, "p", "f", "c"), -1);
	EXPECT_EQ(gen("d", "u", "p", nullptr, "c"), -1);
	EXPECT_EQ(gen("d", "u", "p", "f", nullptr), -1);
	EXPECT_EQ(gen_ftpc_cmd(out, 256, "s", "d", "u", "p", "f", nullptr, "b", "c", save, 64), -1);
	EXPECT_EQ(gen_ftpc_cmd(nullptr, 256, "s", "d", "u", "p", "f", "a", "b", "c", save, 64), -1);
	EXPECT_EQ(gen_ftpc_cmd(out, 256, "s", "d", "u", "p", "f", "a", "b", "c", nullptr, 64), -1);
	EXPECT_EQ(gen("d", "u", "p", "f", "c", 0), -1);
	EXPECT_EQ(std::strcmp(out, "old"), 0) << "size 0: nothing written";
	// The save path must fit its buffer: "/a/b/c" is 6 characters.
	EXPECT_EQ(gen("d", "u", "p", "f", "c", 256, 7), 0);
	EXPECT_EQ(gen("d", "u", "p", "f", "c", 256, 6), -1);

	// The command fits in size - 2 characters or is not given at all.
	ASSERT_EQ(gen("d", "u", "p", "f", "c"), 0);
	size_t len = std::strlen(out);
	for (size_t size : {len + 2, len + 1, len, size_t{8}, size_t{1}}) {
		SCOPED_TRACE(size);
		char small[256];
		std::memset(small, '#', sizeof small);
		int rc = gen_ftpc_cmd(small, static_cast<int>(size), "srv", "d", "u", "p", "f", "a", "b", "c", save,
				      64);
		EXPECT_EQ(rc, size == len + 2 ? 0 : -1);
		EXPECT_STREQ(small, rc == 0 ? out : "");
		EXPECT_EQ(small[size], '#');
	}
}

TEST_F(FwTools, FtpUrl)
{
	char out[ZELT_FTP_URL_SIZE + 8];
	EXPECT_EQ(gen_ftp_url(out, "@host:21", "user", "pw", "pub", "fw", "img.bin"), 0);
	EXPECT_STREQ(out, "ftp://user:pw@host:21/pub/fw/img.bin");
	EXPECT_EQ(gen_ftp_url(out, "@h", "u", "p", "a", "b", "/abs/x"), 0);
	EXPECT_STREQ(out, "ftp://u:p@h/abs/x");
	EXPECT_EQ(gen_ftp_url(out, "@h", "u", "p", "", "", "x"), 0);
	EXPECT_STREQ(out, "ftp://u:p@h/x");
	for (auto args : std::vector<std::vector<const char *>>{{"", "u", "p", "a", "b", "c"},
								 {"h", "u", "p", "a", "b", ""},
								 {nullptr, "u", "p", "a", "b", "c"},
								 {"h", nullptr, "p", "a", "b", "c"},
								 {"h", "u", "p", "a", nullptr, "c"}}) {
		std::strcpy(out, "old");
		EXPECT_EQ(gen_ftp_url(out, args[0], args[1], args[2], args[3], args[4], args[5]), -1);
		EXPECT_STREQ(out, "");
	}
	// The longest URL that fits, and one more character.
	std::string host(ZELT_FTP_URL_SIZE - 1 - std::strlen("ftp://u:p/c"), 'h');
	std::memset(out, '#', sizeof out);
	EXPECT_EQ(gen_ftp_url(out, host.c_str(), "u", "p", "", "", "c"), 0);
	EXPECT_EQ(std::strlen(out), ZELT_FTP_URL_SIZE - 1u);
	host += 'h';
	std::memset(out, '#', sizeof out);
	EXPECT_EQ(gen_ftp_url(out, host.c_str(), "u", "p", "", "", "c"), -1);
	EXPECT_STREQ(out, "");
	EXPECT_EQ(out[ZELT_FTP_URL_SIZE], '#');
	EXPECT_EQ(gen_ftp_url(nullptr, "h", "u", "p", "a", "b", "c"), -1);
}

TEST_F(FwTools, MessageFifoTool)
{
	initial_qzfifo("wlan", "/tmp/fifo", 0);
	initial_qzfifo("wlan", "/tmp/fifo", 5);
	initial_qzfifo("x; touch /tmp/pwned", "$(touch /tmp/pwned)", 1);
	// Past the tool's 63-character line: not run.
	initial_qzfifo(std::string(60, 'a').c_str(), "b", 0);
	EXPECT_TRUE(wait_for_file("/sandbox/log/fakes.log", std::chrono::seconds(2)));
	for (int i = 0; i < 200 && fake_calls("qzFifo").size() < 3; i++)
		usleep(10000);
	// The tools run in the background: their calls arrive in any order.
	auto calls = fake_calls("qzFifo");
	std::sort(calls.begin(), calls.end());
	EXPECT_EQ(calls, (std::vector<std::vector<std::string>>{{"wlan", "/tmp/fifo"},
								 {"wlan", "/tmp/fifo", "5"},
								 {"x; touch /tmp/pwned", "$(touch /tmp/pwned)", "1"}}));
	EXPECT_EQ(command_log().size(), 3u);
	EXPECT_EQ(command_log()[0], "qzFifo 'wlan' '/tmp/fifo' &");
	EXPECT_FALSE(file_exists("/tmp/pwned"));
}

TEST_F(FwTools, MessageFifoToolRunning)
{
	testing::internal::CaptureStdout();
	EXPECT_EQ(qzfifo_is_running_or_not("wlan_evt"), 0);
	put_file("/tmp/bin/qzFifo", "#!/bin/busybox sh\nsleep 30\n", 0755);
	pid_t pid;
	char *argv[] = {const_cast<char *>("/tmp/bin/qzFifo"), const_cast<char *>("wlan_evt"), nullptr};
	ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);
	usleep(200000);
	EXPECT_EQ(qzfifo_is_running_or_not("wlan_evt"), 1);
	EXPECT_EQ(qzfifo_is_running_or_not("other"), 0);
	EXPECT_EQ(qzfifo_is_running_or_not("x'; touch /tmp/pwned; '"), 0);
	EXPECT_EQ(qzfifo_is_running_or_not(nullptr), 0);
	std::string out = testing::internal::GetCapturedStdout();
	kill(pid, SIGKILL);
	waitpid(pid, nullptr, 0);
	EXPECT_NE(out.find(") Already monitor by "), std::string::npos) << out;
	EXPECT_NE(out.find("wlan_evt"), std::string::npos) << out;
	EXPECT_FALSE(file_exists("/tmp/pwned"));
	EXPECT_EQ(command_log().front(), "ps | grep qzFifo | grep 'wlan_evt'");
}

TEST_F(FwTools, CompareTwoFiles)
{
	put_file("/tmp/a", "0123456789");
	put_file("/tmp/b", "0123456789");
	put_file("/tmp/c", "01X34Y678Z");
	put_file("/tmp/d", "0123456789A");
	EXPECT_EQ(compare_two_binary_files("/tmp/a", "/tmp/b"), 0);
	EXPECT_EQ(compare_two_binary_files("/tmp/a", "/tmp/d"), 1);
	unlink("/tmp/dbg_log");
	EXPECT_EQ(compare_two_binary_files("/tmp/a", "/tmp/c"), 3);
	std::string dbg = read_text("/tmp/dbg_log");
	EXPECT_EQ(dbg, "\ncompare_two_binary_files: /tmp/a vs /tmp/c\r\n"
		       "File size = 10\n"
		       "Difference at 0x0002.\n\t/tmp/a:\t0x32\t2\n\t/tmp/c:\t0x58\tX\n"
		       "Difference at 0x0005.\n\t/tmp/a:\t0x35\t5\n\t/tmp/c:\t0x59\tY\n"
		       "Difference at 0x0009.\n\t/tmp/a:\t0x39\t9\n\t/tmp/c:\t0x5A\tZ\n"
		       "\nCount of diff= 3\n\n");
	std::string con = read_text("/dev/console");
	EXPECT_NE(con.find("file size different 10/11"), std::string::npos);
	EXPECT_NE(con.find("\nCount of diff= 3\n\n"), std::string::npos);
	EXPECT_EQ(con.find("Difference at"), std::string::npos);

	EXPECT_EQ(compare_two_binary_files("/tmp/a", "/tmp/missing"), 1);
	EXPECT_NE(read_text("/dev/console").find("Stat file error in file /tmp/a, /tmp/missing\r\n"),
		  std::string::npos);
	EXPECT_EQ(compare_two_binary_files(nullptr, "/tmp/a"), 1);
	usage();
	EXPECT_NE(read_text("/dev/console").find(")Usage: bcmp file1 file2\n"), std::string::npos);
}

TEST_F(FwTools, PingCheckRestoresTheResolverFile)
{
	const std::string resolv = "nameserver 10.0.0.1\nsearch lan"; // no final line end
	put_file("/tmp/dns/resolv.conf", resolv);
	script_fake("ping", "PING h (1.2.3.4): 56 data bytes\n64 bytes from 1.2.3.4: seq=0 ttl=57 time=9.1 ms\n", 0,
		    "cp /tmp/dns/resolv.conf /tmp/seen.conf");
	testing::internal::CaptureStdout();
	EXPECT_EQ(ping_ckeck(), 0);
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(out, "This is the line:::1::::\n");
	EXPECT_EQ(read_text("/tmp/dns/resolv.conf"), resolv);
	EXPECT_EQ(read_text("/tmp/seen.conf"), resolv + "options timeout:1\noptions attempts:1\n");
	EXPECT_EQ(fake_calls("ping"), (std::vector<std::vector<std::string>>{{"-c", "1", "-W", "1", "www.google.com"}}));

	// No reply; the host is a setting and stays one word.
	zeltNvramConfig_set("fw_ping_host", "h; touch /tmp/pwned");
	script_fake("ping", "PING h: 56 data bytes\n", 1);
	testing::internal::CaptureStdout();
	EXPECT_EQ(ping_ckeck(), -1);
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(fake_calls("ping").back().back(), "h; touch /tmp/pwned");
	EXPECT_FALSE(file_exists("/tmp/pwned"));
	EXPECT_EQ(read_text("/tmp/dns/resolv.conf"), resolv);

	// No resolver file before: none after.
	remove_path("/tmp/dns/resolv.conf");
	testing::internal::CaptureStdout();
	ping_ckeck();
	testing::internal::GetCapturedStdout();
	EXPECT_FALSE(file_exists("/tmp/dns/resolv.conf"));
}

TEST_F(FwTools, LimitPingByFamilyAndRetries)
{
	script_fake("ping", "64 bytes from x: seq=0 ttl=57 time=9.1 ms\n");
	EXPECT_EQ(limit_ping_ckeck(4), 0);
	EXPECT_EQ(limit_ping_ckeck(6), 0);
	EXPECT_EQ(limit_ping_ckeck(0), 0);
	EXPECT_EQ(fake_calls("ping"), (std::vector<std::vector<std::string>>{{"-4", "-c", "1", "dns.google"},
									     {"-6", "-c", "1", "dns.google"},
									     {"-6", "-c", "1", "dns.google"}}));
	script_fake("ping", "no answer\n", 1);
	EXPECT_EQ(limit_ping_ckeck(4), -1);
	EXPECT_EQ(fake_calls("ping").size(), 4u) << "a count was written: no retry";

	// A count file that cannot be written: five more attempts, then failure.
	clear_logs();
	unlink("/tmp/ping_test_limit");
	ASSERT_EQ(mkdir("/tmp/ping_test_limit", 0755), 0);
	testing::internal::CaptureStdout();
	EXPECT_EQ(limit_ping_ckeck(4), -1);
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(command_log().size(), 6u);
	EXPECT_NE(out.find("attempt 3"), std::string::npos) << out;
	EXPECT_NE(out.find("attempt 6"), std::string::npos) << out;
	EXPECT_EQ(out.find("attempt 2"), std::string::npos) << out;
	EXPECT_NE(out.find("dns.google"), std::string::npos) << out;
}

} // namespace
