// The sandbox itself: what every other sandbox test relies on.
#include "sandbox.hpp"

#include "zelt_nvram.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/time.h>
#include <unistd.h>

using namespace zelt::test;

namespace {

class Sandbox : public SandboxTest {};

int sh(const std::string &cmd)
{
	int st = std::system(cmd.c_str());
	return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST_F(Sandbox, IsolatedRouterRoot)
{
	// PID 1 is the sandbox's own init, not the host's.
	EXPECT_NE(read_text("/proc/1/cmdline").find("zelt-sandbox"), std::string::npos);
	char host[64] = {};
	gethostname(host, sizeof host - 1);
	EXPECT_STREQ(host, "router");
	// The shell and the tools are busybox.
	EXPECT_EQ(sh("readlink /bin/ps | grep -qx busybox"), 0);
	EXPECT_EQ(sh("ps | head -1 | grep -q 'PID'"), 0);
	// Only lo, and it is up.
	EXPECT_EQ(sh("test \"$(ls /sys/class/net)\" = lo"), 0);
	EXPECT_EQ(sh("ip link show lo | grep -q UP"), 0);
	// /tmp, /etc and /var are the sandbox's own.
	EXPECT_EQ(sh("touch /tmp/x /etc/x /var/x"), 0);
	// The project's tree is read-only inside.
	EXPECT_NE(sh("touch /zelt/build/x 2>/dev/null"), 0);
}

TEST_F(Sandbox, HostWideCallsAreRefused)
{
	// The clock, kernel modules and reboot are not per namespace.
	EXPECT_EQ(prctl(PR_CAPBSET_READ, CAP_SYS_TIME), 0);
	EXPECT_EQ(prctl(PR_CAPBSET_READ, CAP_SYS_MODULE), 0);
	EXPECT_EQ(prctl(PR_CAPBSET_READ, CAP_SYS_BOOT), 0);
	struct timezone tz = {60, 0};
	EXPECT_NE(settimeofday(nullptr, &tz), 0);
	// Host-wide kernel tunables are read-only; the sandbox's own network
	// namespace keeps its tunables writable.
	EXPECT_NE(sh("echo 1 > /proc/sys/vm/drop_caches 2>/dev/null"), 0);
	EXPECT_EQ(sh("echo 1 > /proc/sys/net/ipv4/ip_forward"), 0);
	struct timespec now;
	clock_gettime(CLOCK_REALTIME, &now);
	EXPECT_EQ(clock_settime(CLOCK_REALTIME, &now), -1);
	EXPECT_EQ(errno, EPERM);
}

TEST_F(Sandbox, ShellLinesAreRecordedInOrder)
{
	ASSERT_EQ(sh("echo one >/dev/null"), 0);
	ASSERT_EQ(sh("printf 'a\\nb' >/dev/null; echo two\\ three >/dev/null"), 0);
	auto log = command_log();
	ASSERT_EQ(log.size(), 2u);
	EXPECT_EQ(log[0], "echo one >/dev/null");
	EXPECT_EQ(log[1], "printf 'a\\nb' >/dev/null; echo two\\ three >/dev/null");
	std::system("echo 'multi\nline' >/dev/null");
	EXPECT_EQ(command_log().back(), "echo 'multi\nline' >/dev/null");
}

TEST_F(Sandbox, FakesRecordAndFollowTheirScript)
{
	script_fake("wlanconfig", "ath0 created\n", 3, "echo side > /tmp/side.$1");
	FILE *p = popen("wlanconfig ath0 create 'wlan dev'", "r");
	ASSERT_NE(p, nullptr);
	char buf[64] = {};
	ASSERT_NE(fgets(buf, sizeof buf, p), nullptr);
	EXPECT_STREQ(buf, "ath0 created\n");
	int st = pclose(p);
	EXPECT_EQ(WEXITSTATUS(st), 3);
	EXPECT_EQ(read_text("/tmp/side.ath0"), "side\n");
	auto calls = fake_calls("wlanconfig");
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0], (std::vector<std::string>{"ath0", "create", "wlan dev"}));
	// An unscripted fake succeeds silently.
	EXPECT_EQ(sh("reboot"), 0);
	EXPECT_EQ(fake_log().back(), "reboot");
}

TEST_F(Sandbox, StartsEmptyAndNvramToolIsOnPath)
{
	EXPECT_EQ(zeltNvramConfig_exist("any_key"), 0);
	EXPECT_EQ(sh("nvram get any_key >/dev/null"), 0);
	EXPECT_TRUE(fake_log().empty());
	put_file("/www/deep/file.txt", "x");
	EXPECT_EQ(read_text("/www/deep/file.txt"), "x");
}


TEST_F(Sandbox, ProgramsAtFixedPathsStayInside)
{
	// Writable overlays over the system folders: a fake placed at a fixed
	// path records under its base name and follows its script.
	for (const char *path : {"/usr/sbin/soapc", "/usr/bin/d2", "/sbin/qndllog_start",
				 "/bin/ps", "/usr/local/samba/pdbedit"}) {
		place_fake(path);
		std::string tool = std::string(path).substr(std::string(path).rfind('/') + 1);
		script_fake(tool, "out of " + tool + "\n", 3);
		EXPECT_EQ(sh(std::string(path) + " a 'b c' > /tmp/out"), 3) << path;
		EXPECT_EQ(read_text("/tmp/out"), "out of " + tool + "\n");
		auto calls = fake_calls(tool);
		ASSERT_EQ(calls.size(), 1u) << path;
		EXPECT_EQ(calls[0], (std::vector<std::string>{"a", "b c"}));
		remove_path(path);
		EXPECT_FALSE(file_exists(path));
	}
	// Files of the firmware's own folders; the host's libraries still load.
	put_file("/lib/wifi/qca.sh", "#!/bin/sh\necho wifi \"$@\"\n", 0755);
	put_file("/lib/firmware/IPQ/bdf.bin", "board");
	EXPECT_EQ(sh("/lib/wifi/qca.sh up | grep -qx 'wifi up'"), 0);
	EXPECT_EQ(read_text("/lib/firmware/IPQ/bdf.bin"), "board");
	EXPECT_EQ(sh("uci -h >/dev/null 2>&1; nvram set k=v && test \"$(nvram get k)\" = v"), 0);
	// A removed busybox applet is gone from /bin (and /sbin) only here.
	remove_path("/bin/ifconfig");
	EXPECT_NE(sh("test -e /sbin/ifconfig"), 0);
	EXPECT_TRUE(file_exists("/zelt/build/sandbox/bin/ifconfig"));
}

} // namespace
