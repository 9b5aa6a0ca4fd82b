// Process and module lookups against real busybox ps, lsmod and sysfs.
#include "exec_support.hpp"
#include "zelt_shared.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelt::test;

namespace {

// Checks the lookups of processes, PID files, kernel modules and bridge members against a running
// system. Sleeper starts a copy of sleep under the wanted name, so that ps shows it, and PathShim
// puts scripts before the real ps and lsmod, so that the listings suit the test. Many lookups
// filter a listing with grep, so the tests compare both the result and the shell line that
// command_log() recorded.
class Lookup : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		// The router's busybox ps takes -w; this one does not.
		shim_.script("ps", "[ \"$1\" = -ww ] && shift\nexec /bin/busybox ps \"$@\"");
		// lsmod prints a file the test wrote, so results do not depend on the modules the host has
		// loaded.
		shim_.script("lsmod", "cat /tmp/modules.txt");
		put_file("/tmp/modules.txt", "Module                  Size  Used by\n"
					     "bridge 151552 0 - Live 0x0\n"
					     "stp 12288 1 bridge, Live 0x0\n"
					     "nf-r 1 0 - Live 0x0\n");
	}
	PathShim shim_;
};

bool starts_ends(const std::string &s, const std::string &head, const std::string &tail)
{
	// The sum of both lengths keeps head and tail from sharing characters: "abc" does not pass for
	// "ab" and "bc".
	return s.size() >= head.size() + tail.size() && s.compare(0, head.size(), head) == 0 &&
	       s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(Lookup, GetPidFromNameFindsTheDaemonsOwnLine)
{
	EXPECT_EQ(getPidFromName("nosuchdaemon"), -1); // only the shell and grep
	EXPECT_EQ(command_log(), std::vector<std::string>{"ps | grep 'nosuchdaemon' > /tmp/process_ls"});
	EXPECT_TRUE(file_exists("/tmp/process_ls"));
	{
		Sleeper pppd("pppd");
		ASSERT_GT(pppd.pid(), 0);
		// For pppd the result is 1 while it runs, and not its PID; the other daemon below needs a
		// pid file, whose number is returned.
		EXPECT_EQ(getPidFromName("pppd"), 1);
	}
	Sleeper other("otherd");
	EXPECT_EQ(getPidFromName("otherd"), -1); // running, but no pid file
	put_file("/var/run/otherd.pid", "4321\n");
	EXPECT_EQ(getPidFromName("otherd"), 4321);
	put_file("/var/run/otherd.pid", "000000000000012345\n"); // 15 bytes are read
	// Thirteen zeros and the digits 12 fill the 15 bytes; 345 is cut off.
	EXPECT_EQ(getPidFromName("otherd"), 12);
	EXPECT_EQ(getPidFromName(nullptr), -1);
}

TEST_F(Lookup, GetPidByNameReadsTheFirstMatchingLine)
{
	Sleeper d("bynamed");
	ASSERT_GT(d.pid(), 0);
	EXPECT_EQ(getPidByName("bynamed"), d.pid());
	EXPECT_EQ(command_log().back(),
		  "ps -ww | grep -sw 'bynamed' | grep -v 'grep' > /tmp/getPid.log");
	EXPECT_EQ(getPidByName("absentd"), -1);

	// A list file that cannot be opened gives 0, not -1.
	unlink("/tmp/getPid.log");
	// A link to itself cannot be opened even by root, which would pass a permission check. The old
	// file must go first, or symlink fails.
	ASSERT_EQ(symlink("/tmp/getPid.log", "/tmp/getPid.log"), 0);
	testing::internal::CaptureStderr();
	EXPECT_EQ(getPidByName("bynamed"), 0);
	std::string err = testing::internal::GetCapturedStderr();
	// (after the shell's own complaint about the redirection)
	auto at = err.find("ap/");
	std::string msg = at == std::string::npos ? err : err.substr(at);
	EXPECT_TRUE(starts_ends(msg, "ap/zelt/shared/system_util getPidByName(",
				") fopen failed command=[bynamed]\n"))
		<< err;
}

TEST_F(Lookup, CheckAppIsRunning)
{
	Sleeper d("appd");
	ASSERT_GT(d.pid(), 0);
	// The grep case shows that the search does not count its own process, which has the name on
	// its command line.
	struct Case {
		const char *name;
		int want;
	} cases[] = {{"appd", 1}, {"absentd", 0}, {"grep", 0}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		clear_logs();
		EXPECT_EQ(check_app_is_running(c.name), c.want);
		EXPECT_FALSE(file_exists("/tmp/tmp_app_grep_log"));
		EXPECT_EQ(command_log(), std::vector<std::string>{std::string("ps | grep '") + c.name +
								  "' > /tmp/tmp_app_grep_log"});
	}
	EXPECT_EQ(check_app_is_running(nullptr), -1);
}

TEST_F(Lookup, CheckAppIsRunningWithParam)
{
	Sleeper d("paramd", "31");
	ASSERT_GT(d.pid(), 0);
	struct Case {
		const char *name, *param;
		int want;
		const char *out;
	} cases[] = {
		{"paramd", "31", 1, "\nparamd 31 is running\n\n"},
		{"paramd", "", 1, "\nparamd is running\n\n"},
		{"paramd", nullptr, 1, "\nparamd is running\n\n"},
		{"paramd", "99", 0, ""},
		{"absentd", "", 0, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.name) + "/" + (c.param ? c.param : "NULL"));
		clear_logs();
		testing::internal::CaptureStdout();
		EXPECT_EQ(check_app_is_running_with_param(c.name, c.param), c.want);
		EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
		// The parameter is not part of the shell line, which selects by name only; null and an
		// empty text both mean that any parameter will do.
		EXPECT_EQ(command_log(), std::vector<std::string>{std::string("ps | grep '") + c.name + "'"});
	}
	EXPECT_EQ(check_app_is_running_with_param(nullptr, "x"), -1);
}

TEST_F(Lookup, CheckAllDownloadAppsExist)
{
	EXPECT_EQ(check_all_DL_app_exist(), 0);
	for (const char *name : {"wget", "ftpc"}) {
		SCOPED_TRACE(name);
		// Ends with each pass of the loop, so that ftpc is found by itself and not through wget.
		Sleeper d(name);
		EXPECT_EQ(check_all_DL_app_exist(), 1);
	}
}

TEST_F(Lookup, CheckModuleExistence)
{
	// Two lines hold this name, bridge itself and the user list of stp; one match is enough.
	EXPECT_EQ(checkModuleExistence("bridge"), 1);
	// The backslash keeps grep from taking -r as an option.
	EXPECT_EQ(command_log(), std::vector<std::string>{"lsmod | grep 'bridge' | grep -v '\\-r'"});
	EXPECT_EQ(checkModuleExistence("stp"), 1);
	testing::internal::CaptureStderr();
	EXPECT_EQ(checkModuleExistence("nf"), 0); // its only line holds "-r"
	EXPECT_EQ(checkModuleExistence("absent_mod"), 0);
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("ap/zelt/shared/system_util checkModuleExistence("), std::string::npos) << err;
	EXPECT_NE(err.find(") can not find module [nf]\n"), std::string::npos) << err;
	EXPECT_NE(err.find(") can not find module [absent_mod]\n"), std::string::npos) << err;
	EXPECT_EQ(checkModuleExistence(nullptr), 0);
}

TEST_F(Lookup, LookupsTakeNamesAsOneWord)
{
	for (const auto &name : hostile_texts()) {
		SCOPED_TRACE(name);
		clear_logs();
		EXPECT_EQ(getPidFromName(name.c_str()), -1);
		EXPECT_EQ(getPidByName(name.c_str()), -1);
		EXPECT_EQ(check_app_is_running(name.c_str()), 0);
		testing::internal::CaptureStdout();
		EXPECT_EQ(check_app_is_running_with_param(name.c_str(), ""), 0);
		testing::internal::GetCapturedStdout();
		testing::internal::CaptureStderr();
		EXPECT_EQ(checkModuleExistence(name.c_str()), 0);
		testing::internal::GetCapturedStderr();
		auto log = command_log();
		// One entry per lookup, in the order called. Only both ends are compared, since the quoted
		// name in between differs from text to text.
		ASSERT_EQ(log.size(), 5u);
		EXPECT_TRUE(starts_ends(log[0], "ps | grep '", "' > /tmp/process_ls")) << log[0];
		EXPECT_TRUE(starts_ends(log[1], "ps -ww | grep -sw '", "' | grep -v 'grep' > /tmp/getPid.log"))
			<< log[1];
		EXPECT_TRUE(starts_ends(log[2], "ps | grep '", "' > /tmp/tmp_app_grep_log")) << log[2];
		EXPECT_TRUE(starts_ends(log[3], "ps | grep '", "'")) << log[3];
		EXPECT_TRUE(starts_ends(log[4], "lsmod | grep '", "' | grep -v '\\-r'")) << log[4];
		EXPECT_FALSE(file_exists("/tmp/pwned"));
		EXPECT_TRUE(fake_calls("reboot").empty());
	}
}

TEST_F(Lookup, CheckBridgeMemberAgainstARealBridge)
{
	// veth0 joins the bridge and its peer veth1 stays out, which gives a member and a non-member
	// that both exist.
	ASSERT_EQ(std::system("ip link add br0 type bridge && "
			      "/usr/bin/ip link add veth0 type veth peer name veth1 && "
			      "/usr/bin/ip link set veth0 master br0"),
		  0);
	// 1 is a member, 0 an existing interface outside the bridge, -1 a name that fails. In the last
	// case x does not exist either, yet the message names the bridge: that is checked first.
	struct Case {
		const char *bridge, *ifname;
		int want;
		const char *err;
	} cases[] = {
		{"br0", "veth0", 1, ""},
		{"br0", "veth1", 0, ""},
		{"br0", "lo", 0, ""},
		{"br-none", "veth0", -1, "[sysfs] 'br-none' is not a bridge device (or does not exist).\n"},
		{"veth1", "veth0", -1, "[sysfs] 'veth1' is not a bridge device (or does not exist).\n"},
		{"br0", "nope0", -1, "[sysfs] interface 'nope0' does not exist.\n"},
		{"br0/../veth0", "x", -1, "[sysfs] 'br0/../veth0' is not a bridge device (or does not exist).\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.bridge) + " " + c.ifname);
		testing::internal::CaptureStderr();
		EXPECT_EQ(check_bridge_member(c.bridge, c.ifname), c.want);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
	}
	std::string long_name(300, 'b');
	testing::internal::CaptureStderr();
	EXPECT_EQ(check_bridge_member(long_name.c_str(), "veth0"), -1);
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(check_bridge_member(nullptr, "veth0"), -1);
	EXPECT_EQ(check_bridge_member("br0", nullptr), -1);
}

TEST_F(Lookup, PidFilesAndProcEntries)
{
	EXPECT_EQ(isPidExist(getpid()), 1);
	EXPECT_EQ(isPidExist(1), 1);
	pid_t gone = fork();
	if (gone == 0)
		_exit(0);
	// An ended child keeps its /proc entry until it is reaped, so the wait must come before the
	// check.
	waitpid(gone, nullptr, 0);
	EXPECT_EQ(isPidExist(gone), 0);
	EXPECT_EQ(isPidExist(-5), 0);

	// Blanks before the number are skipped and reading stops at the first other character: 12abc
	// gives 12. Content without a leading number gives 0, the same as a missing file.
	struct Case {
		const char *content;
		int want;
	} cases[] = {{"4321\n", 4321}, {" 77 extra\n", 77}, {"12abc", 12}, {"", 0}, {"x1\n", 0},
		     {"5\n6\n", 5}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.content);
		put_file("/var/run/piddy.pid", c.content);
		EXPECT_EQ(get_pid("piddy"), c.want);
	}
	EXPECT_EQ(get_pid("nopidfile"), 0);
	EXPECT_EQ(get_pid(nullptr), 0);

	EXPECT_EQ(path_exists("/tmp"), 1);
	EXPECT_EQ(path_exists("/var/run/piddy.pid"), 1);
	EXPECT_EQ(path_exists("/no/such/path"), 0);
	EXPECT_EQ(path_exists(""), 0);
	EXPECT_EQ(path_exists(nullptr), 0);
}

} // namespace
