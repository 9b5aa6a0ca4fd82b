// Staged configuration transactions: staging files, readers, commit, staged
// commands and the command FIFO, inside the router sandbox.
#include "sandbox.hpp"
#include "../core/exec_support.hpp"

#include "zelt/soapconf.h"
#include "zelt_nvram.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zelt::test;

namespace {

constexpr const char *kStage = "/tmp/soap_nvram_temp_save.txt";
constexpr const char *kCmds = "/tmp/soap_system_cmd.txt";

mode_t mode_of(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::string nv(const char *key) { return zeltNvramConfig_get(key); }

class Stage : public SandboxTest {};

TEST_F(Stage, WithoutATransactionNvramIsWrittenDirectly)
{
	EXPECT_EQ(set_nvram_val("wl_ssid", "home"), 0);
	EXPECT_EQ(nv("wl_ssid"), "home");
	EXPECT_STREQ(get_nvram_val("wl_ssid"), "home");
	EXPECT_EQ(name_len, 10);
	EXPECT_EQ(nvramval_line[0], '\0');
	// Values the staging would refuse are plain NVRAM values here.
	EXPECT_EQ(set_nvram_val("multi", "a\nb"), 0);
	EXPECT_EQ(nv("multi"), "a\nb");
	EXPECT_FALSE(file_exists(kStage));
	EXPECT_EQ(set_nvram_val(nullptr, "x"), -1);
	EXPECT_EQ(set_nvram_val("k", nullptr), -1);
	EXPECT_STREQ(get_nvram_val(nullptr), "");
}

TEST_F(Stage, StartCreatesPrivateStagingFiles)
{
	zeltNvramConfig_set("soap_nvram_apply_type", "3");
	EXPECT_EQ(start_SOAP_Config(), 0);
	EXPECT_EQ(nv("soap_nvram_apply_type"), "0");
	for (const char *path : {kStage, kCmds}) {
		SCOPED_TRACE(path);
		EXPECT_EQ(read_text(path), "\n");
		EXPECT_EQ(mode_of(path), 0600u);
	}
	// No copies of files that did not exist.
	EXPECT_FALSE(file_exists(std::string(kStage) + "_old"));
}

TEST_F(Stage, RestartKeepsOrErasesTheLastTransaction)
{
	ASSERT_EQ(start_SOAP_Config(), 0);
	ASSERT_EQ(set_nvram_val("wl_key", "secret"), 0);
	set_system_cmd("echo hi");
	// An old copy left readable by all is replaced by a private one.
	put_file(std::string(kStage) + "_old", "stale\n", 0644);
	clear_logs();
	EXPECT_EQ(start_SOAP_Config(), 0);
	EXPECT_EQ(read_text(std::string(kStage) + "_old"), "\nwl_key@^@secret\n");
	EXPECT_EQ(read_text(std::string(kCmds) + "_old"), "\necho hi\n");
	EXPECT_EQ(mode_of(std::string(kStage) + "_old"), 0600u);
	EXPECT_EQ(mode_of(std::string(kCmds) + "_old"), 0600u);
	EXPECT_EQ(command_log(), (std::vector<std::string>{
					 "cp /tmp/soap_nvram_temp_save.txt /tmp/soap_nvram_temp_save.txt_old",
					 "cp /tmp/soap_system_cmd.txt /tmp/soap_system_cmd.txt_old"}));
	EXPECT_EQ(read_text(kStage), "\n");

	ASSERT_EQ(set_nvram_val("wl_key", "other"), 0);
	zeltNvramConfig_set("soap_temp_nvram_erase", "1");
	unlink((std::string(kStage) + "_old").c_str());
	clear_logs();
	EXPECT_EQ(start_SOAP_Config(), 0);
	EXPECT_FALSE(file_exists(std::string(kStage) + "_old"));
	EXPECT_TRUE(command_log().empty());
	EXPECT_EQ(read_text(kStage), "\n");
}

TEST_F(Stage, ReadersSeeTheFirstStagedValueCommitAppliesTheLast)
{
	zeltNvramConfig_set("wl_ssid", "before");
	ASSERT_EQ(start_SOAP_Config(), 0);
	EXPECT_STREQ(get_nvram_val("wl_ssid"), "before"); // not staged yet
	EXPECT_EQ(set_nvram_val("wl_ssid", "first"), 0);
	EXPECT_EQ(set_nvram_val("wl_ssid", "second"), 0);
	EXPECT_EQ(set_nvram_val("wl_note", ""), 0);
	EXPECT_EQ(nv("wl_ssid"), "before"); // nothing reaches NVRAM yet
	EXPECT_EQ(read_text(kStage), "\nwl_ssid@^@first\nwl_ssid@^@second\nwl_note@^@<<NULL>>\n");

	char *v = get_nvram_val("wl_ssid");
	EXPECT_STREQ(v, "first");
	EXPECT_STREQ(nvramval_line, "wl_ssid@^@first");
	EXPECT_EQ(v, nvramval_line + 10);
	EXPECT_EQ(name_len, 10);
	EXPECT_STREQ(get_nvram_val("wl_note"), "");
	// A key that is a prefix of a staged one is not it.
	zeltNvramConfig_set("wl_ss", "plain");
	EXPECT_STREQ(get_nvram_val("wl_ss"), "plain");

	zeltNvramConfig_set("wl_note", "was set");
	commit_nvram_val();
	EXPECT_EQ(nv("wl_ssid"), "second");
	EXPECT_EQ(nv("wl_note"), "");
	EXPECT_TRUE(zeltNvramConfig_exist("wl_note"));
}

TEST_F(Stage, HostileValuesStayDataByteForByte)
{
	ASSERT_EQ(start_SOAP_Config(), 0);
	std::vector<std::string> values = hostile_texts();
	values.erase(std::remove_if(values.begin(), values.end(),
				    [](const std::string &s) { return s.find('\n') != s.npos; }),
		     values.end());
	values.push_back("a@^@b=c\\\t%s%n");
	values.push_back(std::string(1009, 'v')); // the longest line: 1,023 with its end
	for (size_t i = 0; i < values.size(); i++)
		ASSERT_EQ(set_nvram_val(("k" + std::to_string(i)).c_str(), values[i].c_str()), 0) << i;
	for (size_t i = 0; i < values.size(); i++)
		EXPECT_EQ(get_nvram_val(("k" + std::to_string(i)).c_str()), values[i]) << i;
	commit_nvram_val();
	for (size_t i = 0; i < values.size(); i++)
		EXPECT_EQ(nv(("k" + std::to_string(i)).c_str()), values[i]) << i;
	EXPECT_FALSE(file_exists("/tmp/pwned"));
}

TEST_F(Stage, RefusesWhatWouldStageOtherKeys)
{
	ASSERT_EQ(start_SOAP_Config(), 0);
	struct Case {
		std::string key, value;
	} cases[] = {
		{"", "x"},
		{"a@^@b", "x"},
		{"a\nevil", "x"},
		{"a", "x\nother@^@1"},
		{"a", "x\rother@^@1"},
		{std::string(128, 'k'), "x"},
		{"key_ten_ch", std::string(1010, 'v')}, // 10 + 3 + 1010 + 1 = 1,024
	};
	for (auto &c : cases) {
		SCOPED_TRACE(c.key.substr(0, 20) + "=" + c.value.substr(0, 20));
		EXPECT_EQ(set_nvram_val(c.key.c_str(), c.value.c_str()), -1);
	}
	EXPECT_EQ(read_text(kStage), "\n");
	EXPECT_EQ(set_nvram_val(std::string(127, 'k').c_str(), "x"), 0);

	// The staging file vanished: nothing is created in its place.
	unlink(kStage);
	EXPECT_EQ(set_nvram_val("late", "v"), 0); // no transaction: direct
	EXPECT_EQ(nv("late"), "v");
	EXPECT_FALSE(file_exists(kStage));
}

TEST_F(Stage, ReadersSkipOverLongAndMalformedLines)
{
	// A 2,000-character line whose tail would look like "a@^@pwned" to a
	// reader cutting lines at 1,022 characters.
	std::string longline = "pad@^@" + std::string(1016, 'x') + "a@^@pwned" + std::string(969, 'y');
	put_file(kStage, "\n" + longline + "\nnosep\n@^@orphan\nb@^@ok\r\n", 0600);
	zeltNvramConfig_set("a", "nvram");
	EXPECT_STREQ(get_nvram_val("a"), "nvram");
	EXPECT_STREQ(get_nvram_val("b"), "ok");
	commit_nvram_val();
	EXPECT_EQ(nv("a"), "nvram");
	EXPECT_EQ(nv("pad"), "");
	EXPECT_EQ(nv("b"), "ok");
	EXPECT_FALSE(zeltNvramConfig_exist(""));

	// Without a staging file commit does nothing at all.
	unlink(kStage);
	commit_nvram_val();
}

TEST_F(Stage, StagedCommandsRunWholeAndTheMarkerIsNot)
{
	ASSERT_EQ(start_SOAP_Config(), 0);
	std::string word(600, 'w');
	std::string lines[] = {
		"echo " + word + " > /tmp/long.out",
		"convert_wlan_params",
		"echo 'it''s \"q\" $HOME' > /tmp/quoted.out",
		"echo " + std::string(1300, 'z') + " > /tmp/toolong.out",
	};
	for (auto &l : lines)
		set_system_cmd(l.c_str());
	set_system_cmd(nullptr);
	EXPECT_EQ(read_text(kCmds), "\n" + lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3] + "\n");
	clear_logs();
	auto t0 = std::chrono::steady_clock::now();
	EXPECT_EQ(exec_all_system_cmd(), 1);
	auto took = std::chrono::steady_clock::now() - t0;
	EXPECT_GE(took, std::chrono::milliseconds(1400)); // three lines, 0.5 s after each
	EXPECT_EQ(read_text("/tmp/long.out"), word + "\n");
	EXPECT_EQ(read_text("/tmp/quoted.out"), "its \"q\" $HOME\n");
	EXPECT_FALSE(file_exists("/tmp/toolong.out"));
	EXPECT_EQ(command_log(), (std::vector<std::string>{lines[0], lines[2]}));

	put_file(kCmds, "\n\ntrue\n", 0600);
	EXPECT_EQ(exec_all_system_cmd(), 0);
	unlink(kCmds);
	EXPECT_EQ(exec_all_system_cmd(), 0);
}

TEST_F(Stage, StagedCommandsAreKeptByteForByte)
{
	ASSERT_EQ(start_SOAP_Config(), 0);
	std::string expect = "\n";
	for (auto &t : hostile_texts()) {
		set_system_cmd(t.c_str());
		expect += t + "\n";
	}
	EXPECT_EQ(read_text(kCmds), expect);
	EXPECT_EQ(mode_of(kCmds), 0600u);
	// A missing command staging file is made private too.
	unlink(kCmds);
	set_system_cmd("true");
	EXPECT_EQ(read_text(kCmds), "true\n");
	EXPECT_EQ(mode_of(kCmds), 0600u);
	EXPECT_TRUE(command_log().empty()); // nothing runs before the apply
}

TEST_F(Stage, ApplyCommitsBeforeItRunsTheCommands)
{
	ASSERT_EQ(start_SOAP_Config(), 0);
	ASSERT_EQ(set_nvram_val("lan_ipaddr", "10.1.2.3"), 0);
	set_system_cmd("nvram get lan_ipaddr > /tmp/seen");
	set_system_cmd("convert_wlan_params");
	EXPECT_EQ(apply_SOAP_all_Config(), 1);
	EXPECT_EQ(read_text("/tmp/seen"), "10.1.2.3\n");
	EXPECT_EQ(nv("soap_hyd_need_restart"), "1");
	EXPECT_TRUE(file_exists(kStage)); // kept without the erase switch

	zeltNvramConfig_set("soap_temp_nvram_erase", "1");
	ASSERT_EQ(start_SOAP_Config(), 0);
	set_system_cmd("true");
	EXPECT_EQ(apply_SOAP_all_Config(), 0);
	EXPECT_EQ(nv("soap_hyd_need_restart"), "0");
	EXPECT_FALSE(file_exists(kStage));
	EXPECT_FALSE(file_exists(kCmds));
	// Closed again: the setter writes NVRAM.
	EXPECT_EQ(set_nvram_val("after", "1"), 0);
	EXPECT_EQ(nv("after"), "1");
}

TEST_F(Stage, AppendString)
{
	EXPECT_EQ(append_string("/tmp/a.txt", "one"), 0);
	EXPECT_EQ(append_string("/tmp/a.txt", ""), 0);
	EXPECT_EQ(read_text("/tmp/a.txt"), "one\n\n");
	EXPECT_EQ(append_string("/nonexistent/dir/a.txt", "x"), -1);
	EXPECT_EQ(append_string(nullptr, "x"), -1);
	EXPECT_EQ(append_string("/tmp/a.txt", nullptr), -1);
}

TEST(EscapeChar, QuotesGetBackslashesAndTheCutKeepsPairs)
{
	struct Case {
		std::string in;
		int result;
		std::string out;
	} cases[] = {
		{"say \"hi\"", 1, "say \\\"hi\\\""},
		{"", 1, ""},
		{std::string(1022, 'a') + "\"", 1, std::string(1022, 'a') + "\\\""}, // exactly 1,024
		{std::string(1024, 'a'), 0, std::string(1024, 'a')},                // too long: unchanged
		// 1,021 + two pairs = 1,025: cut before the second pair, never
		// leaving a lone backslash at the end.
		{std::string(1021, 'a') + "\"\"", 0, std::string(1021, 'a') + "\\\""},
		{std::string(1000, '"'), 0, [] {
			 std::string s;
			 for (int i = 0; i < 512; i++)
				 s += "\\\"";
			 return s;
		 }()},
	};
	for (auto &c : cases) {
		SCOPED_TRACE(c.in.substr(0, 30) + " (" + std::to_string(c.in.size()) + ")");
		std::vector<char> buf(1025 + 8, 'Z');
		std::memcpy(buf.data(), c.in.c_str(), c.in.size() + 1);
		EXPECT_EQ(convertEscapeChar(buf.data()), c.result);
		EXPECT_EQ(std::string(buf.data()), c.out);
		EXPECT_EQ(buf[1025], 'Z');
	}
	EXPECT_EQ(convertEscapeChar(nullptr), 0);
}

class CommandFifo : public SandboxTest {
protected:
	static constexpr const char *kFifo = "/tmp/cmdpipe";
};

TEST_F(CommandFifo, WritesOneZeroFilledRecordPerCommand)
{
	ASSERT_EQ(mkfifo(kFifo, 0600), 0);
	std::string got;
	// A reader that keeps the FIFO open, as the command daemon does (one
	// that closed between two records would drop what was written in
	// between). It opens late: the writer waits for it.
	std::thread reader([&] {
		usleep(200 * 1000);
		int fd = open(kFifo, O_RDWR);
		char buf[4096];
		ssize_t n;
		while (got.size() < 2048 && (n = read(fd, buf, sizeof buf)) > 0)
			got.append(buf, static_cast<size_t>(n));
		close(fd);
	});
	EXPECT_EQ(system_command("wifi %s %d", "restart", 5), 0);
	std::string longtext(2000, 'x');
	EXPECT_EQ(system_command("%s", longtext.c_str()), 0);
	reader.join();
	ASSERT_EQ(got.size(), 2048u);
	std::string first = got.substr(0, 1024);
	EXPECT_EQ(first.substr(0, 14), "wifi restart 5");
	EXPECT_EQ(first.find_first_not_of('\0', 14), std::string::npos);
	EXPECT_EQ(got.substr(1024, 1023), std::string(1023, 'x'));
	EXPECT_EQ(got[2047], '\0');
	EXPECT_FALSE(zelt::test::file_exists("/tmp/pwned"));
}

TEST_F(CommandFifo, NoFifoOrNoReaderGivesOneWithinASecondOrSo)
{
	struct Case {
		const char *what;
		std::function<void()> setup;
	} cases[] = {
		{"missing", [] {}},
		{"plain file", [] { put_file(kFifo, "keep\n"); }},
		{"no reader", [] { mkfifo(kFifo, 0600); }},
	};
	for (auto &c : cases) {
		SCOPED_TRACE(c.what);
		unlink(kFifo);
		c.setup();
		auto t0 = std::chrono::steady_clock::now();
		EXPECT_EQ(system_command("echo %d", 1), 1);
		EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
	}
	unlink(kFifo);
	EXPECT_EQ(system_command("x"), 1);
	EXPECT_FALSE(file_exists(kFifo)); // never created
	put_file(kFifo, "keep\n");
	EXPECT_EQ(system_command("x"), 1);
	EXPECT_EQ(read_text(kFifo), "keep\n");
	EXPECT_EQ(system_command(nullptr), 1);
}

TEST_F(CommandFifo, DebugSwitchEchoesTheCommand)
{
	ASSERT_EQ(mkfifo(kFifo, 0600), 0);
	std::thread reader([&] {
		int fd = open(kFifo, O_RDONLY);
		char buf[1024];
		while (read(fd, buf, sizeof buf) > 0) {
		}
		close(fd);
	});
	zeltNvramConfig_set("system_dbg", "1");
	testing::internal::CaptureStdout();
	EXPECT_EQ(system_command("led %s", "on"), 0);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "COMMAND: led on");
	reader.join();
}

} // namespace
