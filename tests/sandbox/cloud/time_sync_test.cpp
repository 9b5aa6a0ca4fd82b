// Time and time zone from the cloud, against a recording curl that answers
// syncTime. The sandbox cannot set the clock (CAP_SYS_TIME is dropped): the
// failure path runs as is, the success path under a seccomp filter that
// answers the clock calls with success.
#include "sandbox.hpp"
#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelt::test;

namespace {

std::string sync_answer(long timestamp, long offset)
{
	return "{\n  \"_type\": \"SyncTime\",\n  \"timestamp\": " + std::to_string(timestamp) +
	       ",\n  \"zoneOffset\": " + std::to_string(offset) + "\n}\n";
}

// /dev/console as a pipe of this process, so every message stays readable
// (writers that open the console with truncation cannot drop earlier ones).
class ConsolePipe {
public:
	ConsolePipe()
	{
		if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0)
			return;
		unlink("/dev/console");
		symlink(("/proc/self/fd/" + std::to_string(fds_[1])).c_str(), "/dev/console");
	}
	~ConsolePipe()
	{
		unlink("/dev/console");
		put_file("/dev/console", "");
		close(fds_[0]);
		close(fds_[1]);
	}
	// Everything written since the last call.
	std::string drain()
	{
		char buf[4096];
		ssize_t n;
		while ((n = read(fds_[0], buf, sizeof buf)) > 0)
			text_.append(buf, static_cast<size_t>(n));
		std::string out;
		out.swap(text_);
		return out;
	}

private:
	int fds_[2] = {-1, -1};
	std::string text_;
};

class TimeSync : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		console_ = std::make_unique<ConsolePipe>();
		script_fake("curl", "", 0,
			    "while [ $# -gt 0 ]; do [ \"$1\" = -o ] && cp /tmp/answer \"$2\"; shift; done");
		zeltNvramConfig_set("RA_enable", "1");
		put_file("/tmp/answer", sync_answer(1709622249, -18000));
		put_file("/tmp/timesync", "OLD");
	}
	void TearDown() override { console_.reset(); }
	// Whether the console got text since the last look.
	bool console_has(const std::string &text)
	{
		seen_ += console_->drain();
		return seen_.find(text) != std::string::npos;
	}
	void clear_console()
	{
		console_->drain();
		seen_.clear();
	}
	std::unique_ptr<ConsolePipe> console_;
	std::string seen_;
};

TEST_F(TimeSync, NothingToDoOrNoAnswer)
{
	zeltNvramConfig_set("time_zone_state", "ManualConfigured");
	zeltNvramConfig_set("time_state", "Yes");
	EXPECT_EQ(start_active_autoTimeZone_detect(1), 1);
	EXPECT_TRUE(fake_calls("curl").empty());
	EXPECT_NE(read_text("/tmp/atd.log").find(" trigger atd to do time sync \n"), std::string::npos);

	zeltNvramConfig_set("time_zone_state", "");
	zeltNvramConfig_set("RA_enable", "0");
	EXPECT_EQ(start_active_autoTimeZone_detect(1), 2);
	EXPECT_TRUE(fake_calls("curl").empty());

	zeltNvramConfig_set("RA_enable", "1");
	for (const char *bad : {"<html><body>504 Gateway Time-out</body></html>\n",
				"{\n  \"_type\": \"SyncTime\",\n  \"timestamp\": 5,\n}\n", ""}) {
		SCOPED_TRACE(bad);
		put_file("/tmp/answer", bad);
		EXPECT_EQ(start_active_autoTimeZone_detect(1), 2);
		EXPECT_FALSE(file_exists("/tmp/nimbus_syncTime")) << "a bad answer goes";
	}
	// An old answer is never reused: each attempt asks again.
	EXPECT_EQ(fake_calls("curl").size(), 3u);
	EXPECT_STREQ(zeltNvramConfig_get("time_zone"), "");
}

TEST_F(TimeSync, ClockSetAndWanDownLeavesEverything)
{
	zeltNvramConfig_set("time_state", "Yes");
	zeltNvramConfig_set("time_zone", "8");
	EXPECT_EQ(start_active_autoTimeZone_detect(0), 1);
	EXPECT_EQ(fake_calls("curl").size(), 1u);
	EXPECT_STREQ(zeltNvramConfig_get("time_zone"), "8");
	EXPECT_STREQ(zeltNvramConfig_get("time_state"), "Yes");
	EXPECT_TRUE(console_has("sync_info.zoneOffset=-18000!\n"));
	EXPECT_TRUE(console_has("sync_info.timestamp=1709622249\n"));
	EXPECT_FALSE(console_has("timezone"));
}

TEST_F(TimeSync, DecisionsAndAFailedClock)
{
	struct Case {
		const char *time_state;
		int wan_up;
		bool zone_only;
	} cases[] = {
		{"Yes", 1, true},    {"", 1, true},     {"No", 1, true},  {"Cloud", 1, false},
		{"", 0, false},      {"Cloud", 0, false}, {"No", 0, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.time_state) + "/" + std::to_string(c.wan_up));
		clear_console();
		zeltNvramConfig_set("time_state", c.time_state);
		zeltNvramConfig_set("time_zone", "8");
		EXPECT_EQ(start_active_autoTimeZone_detect(c.wan_up), 3);
		EXPECT_EQ(console_has("nimbusTimeSync on wan up, update timezone only\n"), c.zone_only);
		// The clock could not be set: nothing says it was.
		EXPECT_EQ(console_has("set the time from cloud failed"), !c.zone_only);
		EXPECT_FALSE(console_has("time is sync from cloud"));
		EXPECT_STREQ(zeltNvramConfig_get("time_state"), c.time_state);
		EXPECT_EQ(read_text("/tmp/timesync"), "OLD");
		// The zone step runs either way.
		EXPECT_STREQ(zeltNvramConfig_get("time_zone"), "-5");
		EXPECT_STREQ(zeltNvramConfig_get("time_zone_state"), "AutoConfigured");
		EXPECT_TRUE(console_has("active auto timezone take effect!! new timezone=-5!\n"));
	}
}

TEST_F(TimeSync, ZoneFromTheOffset)
{
	struct Case {
		long offset;
		const char *zone;
	} cases[] = {{-18000, "-5"}, {28800, "+8"}, {1800, "0"}, {-12600, "-3"},
		     {3600, "+1"},   {3599, "0"},   {-3600, "-1"}, {19800, "+5"}};
	zeltNvramConfig_set("time_state", "Yes");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.offset);
		zeltNvramConfig_set("time_zone", "99");
		put_file("/tmp/answer", sync_answer(1709622249, c.offset));
		EXPECT_EQ(start_active_autoTimeZone_detect(1), 3);
		EXPECT_STREQ(zeltNvramConfig_get("time_zone"), c.zone);
	}
}

#if defined(__x86_64__)
// In a child whose clock calls succeed without reaching the kernel. (x86-64
// only: under qemu-user the filter would apply to the emulator's calls.)
int run_with_settable_clock(int wan_up)
{
	pid_t pid = fork();
	if (pid == 0) {
		struct sock_filter f[] = {
			BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
			BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
			BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
			BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
			BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_settimeofday, 2, 0),
			BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clock_settime, 1, 0),
			BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
			BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | 0),
		};
		struct sock_fprog prog = {static_cast<unsigned short>(sizeof f / sizeof f[0]), f};
		if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
		    prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0)
			_exit(100);
		_exit(start_active_autoTimeZone_detect(wan_up));
	}
	int st = 0;
	waitpid(pid, &st, 0);
	return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST_F(TimeSync, ClockSetFromTheCloud)
{
	zeltNvramConfig_set("time_state", "");
	ASSERT_EQ(run_with_settable_clock(0), 3);
	EXPECT_TRUE(console_has("time is sync from cloud\n\n"));
	EXPECT_FALSE(console_has("failed"));
	EXPECT_STREQ(zeltNvramConfig_get("time_state"), "Cloud");
	EXPECT_EQ(read_text("/tmp/timesync"), "OK");
	EXPECT_STREQ(zeltNvramConfig_get("time_zone"), "-5");
	EXPECT_EQ(command_log().front().rfind("curl ", 0), 0u);
	EXPECT_NE(std::find(command_log().begin(), command_log().end(), "date"), command_log().end());
}
#endif

TEST_F(TimeSync, AtdLogGrowsThenWraps)
{
	zeltNvramConfig_set("atd_log_offset", "77");
	sendATDLog();
	EXPECT_FALSE(zeltNvramConfig_exist("atd_log_offset")) << "a new log starts the offset afresh";
	std::string first = read_text("/tmp/atd.log");
	// asctime's text (with its own line end), then the message.
	EXPECT_EQ(first.size(), 25u + 30u) << first;
	EXPECT_EQ(first.substr(24), "\n trigger atd to do time sync \n");
	sendATDLog();
	EXPECT_EQ(read_text("/tmp/atd.log"), first + first.substr(0, 24) + first.substr(24));
	EXPECT_FALSE(zeltNvramConfig_exist("atd_log_offset"));

	// Past 10 MiB the line goes at the stored offset, which then moves on.
	ASSERT_EQ(truncate("/tmp/atd.log", 10 * 1024 * 1024 + 1), 0);
	zeltNvramConfig_set("atd_log_offset", "100");
	sendATDLog();
	EXPECT_STREQ(zeltNvramConfig_get("atd_log_offset"), std::to_string(100 + first.size() + 1).c_str());
	std::string log = read_text("/tmp/atd.log");
	EXPECT_EQ(log.size(), 10u * 1024 * 1024 + 1);
	EXPECT_EQ(log.substr(100, 30).substr(24), "\n trig");
	// An offset past the limit starts again at 0.
	zeltNvramConfig_set("atd_log_offset", "99999999999");
	sendATDLog();
	EXPECT_STREQ(zeltNvramConfig_get("atd_log_offset"), std::to_string(first.size() + 1).c_str());
	EXPECT_EQ(read_text("/tmp/atd.log").substr(24, 6), "\n trig");
}

} // namespace
