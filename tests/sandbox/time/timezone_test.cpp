// The time entries that write /tmp, run commands, read /proc or call the
// kernel's clock: run inside the router sandbox, where the clock and the
// kernel's time zone cannot be changed (CAP_SYS_TIME is dropped).
#include "sandbox.hpp"

#include "zelt/timezone.h"
#include "zelt_nvram.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

using namespace zelt::test;

namespace {

class TimeZone : public SandboxTest {};

// "name(<digits>)rest": a message that carries its source line.
bool is_message(const std::string &text, const std::string &name, const std::string &rest)
{
	std::string open = name + "(";
	if (text.compare(0, open.size(), open) != 0)
		return false;
	size_t i = open.size(), digits = 0;
	// The cast is needed because isdigit is undefined for negative char values.
	while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
		++i, ++digits;
	return digits > 0 && text.compare(i, std::string::npos, ")" + rest) == 0;
}

// "date MMDDhhmmYYYY.ss" with plausible fields.
bool is_date_line(const std::string &line)
{
	if (line.size() != 20 || line.compare(0, 5, "date ") != 0 || line[17] != '.')
		return false;
	for (size_t i = 5; i < line.size(); ++i)
		if (i != 17 && !std::isdigit(static_cast<unsigned char>(line[i])))
			return false;
	// The digits were checked above, so stoi cannot throw.
	int mon = std::stoi(line.substr(5, 2)), day = std::stoi(line.substr(7, 2));
	int hour = std::stoi(line.substr(9, 2)), min = std::stoi(line.substr(11, 2));
	int sec = std::stoi(line.substr(18, 2));
	return mon >= 1 && mon <= 12 && day >= 1 && day <= 31 && hour < 24 && min < 60 && sec < 60 &&
	       line.compare(13, 2, "20") == 0;
}

// Asks the kernel directly, because the C library's gettimeofday need not pass on the kernel's
// time zone.
struct timezone kernel_zone()
{
	struct timeval tv;
	struct timezone tz = {};
	syscall(SYS_gettimeofday, &tv, &tz);
	return tz;
}

TEST_F(TimeZone, SysSetTimezoneWritesTheFileAndTheEnvironment)
{
	// POSIX TZ counts hours west of Greenwich, so the sign turns: "+8" becomes GMT-8. The index
	// decides whether the daylight switch has an effect: "-5" with index 9 gets no rule, with
	// index 10 it does. M03.02.00 is the second Sunday in March, and week 5, as in M10.05.00,
	// means the last one.
	struct Case {
		const char *zone, *daylight, *index, *want;
	} cases[] = {
		{"+8", "0", "33", "GMT-8"},
		{"-5", "1", "9", "GMT5"},
		{"-5", "1", "10", "GMT5DST,M03.02.00,M11.01.00"},
		{"100", "1", "18", "GMT-1DST,M03.05.00,M10.05.00"},
		{"-35", "0", "13", "GMT+3:30"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.zone);
		// Empties the command log, so the check at the end of the loop speaks for this case alone.
		clear_logs();
		zeltNvramConfig_set("time_zone", c.zone);
		zeltNvramConfig_set("schedule_daylightadjust", c.daylight);
		zeltNvramConfig_set("timezone_index", c.index);
		testing::internal::CaptureStdout();
		EXPECT_EQ(sys_set_timezone(), 0);
		std::string out = testing::internal::GetCapturedStdout();
		EXPECT_TRUE(is_message(out, "sys_set_timezone", std::string(", TZ='") + c.want + "'\n")) << out;
		// The file ends with a newline; the environment variable must not.
		EXPECT_EQ(read_text("/tmp/TZ"), std::string(c.want) + "\n");
		ASSERT_NE(getenv("TZ"), nullptr);
		EXPECT_STREQ(getenv("TZ"), c.want);
		EXPECT_TRUE(command_log().empty()) << "the file is written directly";
	}
}

TEST_F(TimeZone, SetTimezoneWritesTheFileAndRunsDateK)
{
	zeltNvramConfig_set("time_zone", "+8");
	// The result is a wait status, as system() returns it, hence WIFEXITED below.
	int st = setTimezone();
	EXPECT_EQ(read_text("/tmp/TZ"), "GMT-8\n");
	EXPECT_EQ(command_log(), std::vector<std::string>{"date -k"});
	EXPECT_TRUE(WIFEXITED(st)) << st;
	// SetUp empties /dev/console through clear_logs, so it holds only what this test caused.
	EXPECT_TRUE(is_message(read_text("/dev/console"), "setTimezone", ", TZ='GMT-8' into /tmp/TZ \n"))
		<< read_text("/dev/console");
}

TEST_F(TimeZone, SetTimezoneToNvramNormalisesAndStores)
{
	// The dot is dropped ("+5.5" is stored as "+55"), while "7.5" loses its half hour and becomes
	// "+7". Values out of range go to the nearest end, 14 to +13 and -13 to -12, and "0.5" ends as
	// "-0".
	struct Case {
		const char *text, *stored, *index;
	} cases[] = {
		{"+5.5", "+55", "30"}, {"7.5", "+7", "32"}, {"14", "+13", "44"}, {"-13", "-12", "0"},
		{"0.5", "-0", "18"},  {"-3.5", "-35", "13"}, {"+9.5", "+95", "36"}, {"+8", "+8", "33"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		// The function compares with the stored zone, so each case starts without one and its
		// first call counts as a change.
		reset_nvram();
		// Set to the other value first, so the change to AutoConfigured can be seen.
		zeltNvramConfig_set("time_zone_state", "ManualConfigured");
		char buf[8];
		std::snprintf(buf, sizeof buf, "%s", c.text);
		EXPECT_EQ(set_timezone_to_nvram(buf), 1);
		EXPECT_STREQ(buf, c.stored) << "rewritten in place";
		EXPECT_STREQ(zeltNvramConfig_get("time_zone"), c.stored);
		EXPECT_STREQ(zeltNvramConfig_get("timezone_index"), c.index);
		EXPECT_STREQ(zeltNvramConfig_get("time_zone_state"), "AutoConfigured");
		EXPECT_EQ(read_text("/dev/console"),
			  std::string("set_timezone_to_nvram: time_zone=") + c.stored + " \n");
		// The same value again changes nothing.
		zeltNvramConfig_set("time_zone_state", "ManualConfigured");
		// The first call rewrote the buffer, so the original text is put back. It must be
		// recognised as the stored zone even where the spelling differs, as "7.5" does from "+7".
		std::snprintf(buf, sizeof buf, "%s", c.text);
		EXPECT_EQ(set_timezone_to_nvram(buf), 0);
		EXPECT_STREQ(zeltNvramConfig_get("time_zone_state"), "ManualConfigured");
	}
	EXPECT_TRUE(command_log().empty());
}

TEST_F(TimeZone, SetTimezoneToNvramRefusesNonZones)
{
	zeltNvramConfig_set("time_zone", "+8");
	EXPECT_EQ(set_timezone_to_nvram(nullptr), 0);
	char empty[4] = "";
	EXPECT_EQ(set_timezone_to_nvram(empty), 0);
	// strtod accepts "nan" as a number, so being parseable is not enough to make a text a zone.
	char nan[4] = "nan";
	EXPECT_EQ(set_timezone_to_nvram(nan), 0);
	EXPECT_STREQ(nan, "nan");
	EXPECT_STREQ(zeltNvramConfig_get("time_zone"), "+8");
	// A text already in the list is stored as it is, without a write into
	// the (here read-only) buffer.
	static const char literal[] = "5";
	EXPECT_EQ(set_timezone_to_nvram(const_cast<char *>(literal)), 1);
	EXPECT_STREQ(zeltNvramConfig_get("time_zone"), "5");
	EXPECT_STREQ(zeltNvramConfig_get("timezone_index"), "29");
}

TEST_F(TimeZone, NtpTimeUpdatedSeesTheTimesyncFile)
{
	EXPECT_EQ(ntpTimeUpdated(), 0);
	// An empty file is enough: its presence counts, not its content.
	put_file("/tmp/timesync", "");
	EXPECT_EQ(ntpTimeUpdated(), 1);
	unlink("/tmp/timesync");
	EXPECT_EQ(ntpTimeUpdated(), 0);
}

TEST_F(TimeZone, NtpDateReplaceRunsDateWithTheBuildStamp)
{
	time_t before = time(nullptr);
	EXPECT_EQ(ntpDateReplace(), 0);
	auto log = command_log();
	ASSERT_EQ(log.size(), 1u);
	// The stamp varies with the build, so only the shape and the ranges of the fields are checked.
	EXPECT_TRUE(is_date_line(log[0])) << log[0];
	// The clock is not the sandbox's to set.
	EXPECT_LE(std::labs(static_cast<long>(time(nullptr) - before)), 5);
}

TEST_F(TimeZone, SetDstForKernelCannotReachTheHost)
{
	struct timezone before = kernel_zone();
	zeltNvramConfig_set("time_zone", "0");
	zeltNvramConfig_set("schedule_daylightadjust", "1");
	// A range over the whole year makes the test independent of the day it runs on.
	zeltNvramConfig_set("dst_range", "M0.1/00:00:00,M11.31/23:59:59"); // DST all year
	set_dst_for_kernel();
	set_dst_for_kernel(); // the same half hour: returns at once
	struct timezone after = kernel_zone();
	EXPECT_EQ(after.tz_minuteswest, before.tz_minuteswest);
	EXPECT_EQ(after.tz_dsttime, before.tz_dsttime);
}

TEST_F(TimeZone, UptimeAgreesWithProc)
{
	long up = sys_uptime();
	// atof stops at the space after the first number, which is the uptime.
	double proc = std::atof(read_text("/proc/uptime").c_str());
	EXPECT_GT(up, 0);
	// The two readings are taken one after the other and the fraction is cut off, so they may
	// differ slightly.
	EXPECT_LE(std::labs(up - static_cast<long>(proc)), 2);
}

} // namespace
