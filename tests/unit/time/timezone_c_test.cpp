// The C entries that read the zone settings from NVRAM (a fresh store per
// test) and the clock; nothing here changes the clock or writes files.
#include "zelt/timezone.h"
#include "zelt_nvram.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Leaves out tm_isdst, tm_gmtoff and tm_zone, so a test that cares about those has to check them
// itself.
std::string show(const struct tm &t)
{
	char buf[96];
	std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d w%d y%d", t.tm_year + 1900,
		      t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday, t.tm_yday);
	return buf;
}

// Adding a zone's offset to t before the call gives the expected local wall clock without using
// this process's own zone: noon UTC plus 8 * 3600 comes back as 20:00.
struct tm utc(int64_t t)
{
	time_t tt = static_cast<time_t>(t);
	struct tm r = {};
	gmtime_r(&tt, &r);
	return r;
}

// Mid-July is inside northern DST but outside southern DST, so one instant exercises both kinds of
// rule.
constexpr time_t kJuly2021 = 1626350400; // 2021-07-15 12:00:00 UTC

class ZoneSettingsTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		for (const char *k : kKeys)
			zeltNvramConfig_unset(k);
	}
	void TearDown() override
	{
		for (const char *k : kKeys)
			zeltNvramConfig_unset(k);
	}
	// ASSERT_EQ returns from this helper only; after a failed store the test body still carries
	// on.
	static void set(const char *key, const char *value) { ASSERT_EQ(zeltNvramConfig_set(key, value), 0); }

	// A key that a test writes has to be listed here, or its value would outlive that test.
	static constexpr const char *kKeys[] = {"time_zone", "timezone_index", "schedule_daylightadjust",
						"dst_range", "time_zone_x", "check_fw_timestamp"};
};

TEST_F(ZoneSettingsTest, LocalTimeFollowsTheStoredSettings)
{
	struct Case {
		const char *what;
		// Months in a range count from 0: "M5.1" to "M7.1" runs from June 1 to August 1, so July
		// 15 falls inside and +8 becomes +9. The malformed range lacks seconds and an end, so zone
		// 0 falls back to its own rule and gets +1.
		const char *zone, *daylight, *index, *range;
		int64_t shift; // local - UTC, seconds
	} cases[] = {
		{"no settings: UTC", "", "", "", "", 0},
		{"+8, DST off", "+8", "0", "33", "", 8 * 3600},
		{"-5, DST on", "-5", "1", "10", "", -4 * 3600},
		{"-5, DST on, index 9", "-5", "1", "9", "", -5 * 3600},
		{"100 counts +10, southern rule off in July", "100", "1", "18", "", 10 * 3600},
		{"+5:30", "55", "1", "30", "", 19800},
		{"user range at +8", "+8", "1", "33", "M5.1/00:00:00,M7.1/00:00:00", 9 * 3600},
		{"malformed range: built-in rule", "0", "1", "18", "M5.1/00:00", 3600},
		{"DST flag read as a number", "0", "01", "18", "", 3600},
		{"garbage zone reads as 0", "x8", "0", "", "", 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		set("time_zone", c.zone);
		set("schedule_daylightadjust", c.daylight);
		set("timezone_index", c.index);
		set("dst_range", c.range);
		struct tm out;
		// Junk in the record makes a field that the call fails to write show up in the checks
		// below.
		std::memset(&out, 0x5a, sizeof out);
		ASSERT_EQ(my_localtime_r(&kJuly2021, &out), &out);
		struct tm want = utc(kJuly2021 + c.shift);
		EXPECT_EQ(show(out), show(want));
		// Stays 0 even when DST moved the hour: "-5, DST on" yields 08:00 instead of 07:00, yet
		// the record does not say so.
		EXPECT_EQ(out.tm_isdst, 0);
		EXPECT_EQ(out.tm_gmtoff, 0) << "the record is cleared first";
		EXPECT_EQ(out.tm_zone, nullptr);
	}
}

TEST_F(ZoneSettingsTest, ByZoneTakesIndexAndRangeFromTheStore)
{
	set("time_zone", "+8"); // ignored: the zone is an argument
	struct tm out;
	// With no index stored, the built-in rule for -5 applies and noon UTC becomes 08:00; index 9
	// then switches that rule off, giving 07:00.
	my_localtimebytz_r(&kJuly2021, &out, -5, 1);
	EXPECT_EQ(show(out), show(utc(kJuly2021 - 4 * 3600)));
	set("timezone_index", "9");
	my_localtimebytz_r(&kJuly2021, &out, -5, 1);
	EXPECT_EQ(show(out), show(utc(kJuly2021 - 5 * 3600)));
	set("dst_range", "M0.1/00:00:00,M11.31/00:00:00");
	// The range covers January 1 to December 31 and wins over the index 9 exception, so DST is
	// back.
	my_localtimebytz_r(&kJuly2021, &out, -5, 1);
	EXPECT_EQ(show(out), show(utc(kJuly2021 - 4 * 3600)));
	// A zero DST argument overrides even a matching stored range.
	my_localtimebytz_r(&kJuly2021, &out, -5, 0);
	EXPECT_EQ(show(out), show(utc(kJuly2021 - 5 * 3600)));
}

TEST_F(ZoneSettingsTest, ChangesByAnotherProcessAreSeenAtTheNextCall)
{
	// The settings are kept between calls: each change, here or in another
	// process, must reach the very next conversion.
	struct Step {
		// Steps build on each other, so their order matters. Local time goes 20:00, 07:00, 08:00,
		// 07:00, 08:00, 07:00.
		const char *key, *value;
		int64_t shift;
	} steps[] = {
		{"time_zone", "+8", 8 * 3600},
		{"time_zone", "-5", -5 * 3600},
		{"schedule_daylightadjust", "1", -4 * 3600},
		{"timezone_index", "9", -5 * 3600},
		{"dst_range", "M0.1/00:00:00,M11.31/00:00:00", -4 * 3600},
		{"schedule_daylightadjust", "0", -5 * 3600},
	};
	set("timezone_index", "10");
	struct tm out;
	// Converting once before the first change gives the library settings to keep, so a stale copy
	// would show in the loop.
	my_localtime_r(&kJuly2021, &out);
	EXPECT_EQ(show(out), show(utc(kJuly2021)));
	for (const auto &s : steps) {
		SCOPED_TRACE(std::string(s.key) + "=" + s.value);
		pid_t child = fork();
		ASSERT_GE(child, 0);
		// _exit keeps the child from running the parent's exit handlers or flushing its copied
		// output buffers a second time.
		if (child == 0)
			_exit(zeltNvramConfig_set(s.key, s.value) == 0 ? 0 : 1);
		int st = 0;
		// Waiting for the child guarantees that its write is finished before the parent converts.
		ASSERT_EQ(waitpid(child, &st, 0), child);
		ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
		ASSERT_EQ(my_localtime_r(&kJuly2021, &out), &out);
		EXPECT_EQ(show(out), show(utc(kJuly2021 + s.shift)));
	}
	// An unset by this process, too.
	zeltNvramConfig_unset("time_zone");
	my_localtime_r(&kJuly2021, &out);
	EXPECT_EQ(show(out), show(utc(kJuly2021)));
}

TEST_F(ZoneSettingsTest, NullPointersAreRefused)
{
	struct tm out;
	std::memset(&out, 0x5a, sizeof out);
	struct tm copy = out;
	my_localtimebytz_r(nullptr, &out, 0, 0);
	EXPECT_EQ(std::memcmp(&out, &copy, sizeof out), 0) << "untouched";
	my_localtimebytz_r(&kJuly2021, nullptr, 0, 1);
	EXPECT_EQ(my_localtime_r(nullptr, &out), nullptr);
	EXPECT_EQ(my_localtime_r(&kJuly2021, nullptr), nullptr);
	// Zero is also the proper result for the epoch itself, so the return value alone does not
	// reveal a refusal.
	EXPECT_EQ(my_mktime_bytimezone(nullptr), 0);
	EXPECT_EQ(getTimeZoneIndex(nullptr), nullptr);
	EXPECT_EQ(getCurrentTimeString(nullptr, 10, "%Y"), 0u);
	char buf[8] = "x";
	EXPECT_EQ(getCurrentTimeString(buf, 0, "%Y"), 0u);
	EXPECT_EQ(getCurrentTimeString(buf, sizeof buf, nullptr), 0u);
	EXPECT_STREQ(buf, "x");
}

TEST_F(ZoneSettingsTest, MktimeByZoneSubtractsTheStandardOffset)
{
	struct Case {
		const char *zone;
		int64_t offset;
	} cases[] = {{"", 0}, {"+8", 28800}, {"-5", -18000}, {"55", 19800}, {"-35", -12600}, {"100", 36000},
		     {"101", 36000}};
	set("schedule_daylightadjust", "1"); // DST is ignored here
	for (const auto &c : cases) {
		SCOPED_TRACE(c.zone);
		set("time_zone", c.zone);
		// At +8 the record reads 20:00, and taking off 28800 seconds returns noon UTC. With DST in
		// force this does not undo my_localtime_r: at -5 that gives 08:00, which would come back
		// as 13:00 UTC.
		struct tm local = utc(kJuly2021 + c.offset);
		EXPECT_EQ(my_mktime_bytimezone(&local), kJuly2021);
	}
	// Before 1970 in UTC: the 64-bit result goes negative, not wrapped.
	set("time_zone", "+8");
	struct tm epoch = utc(0);
	EXPECT_EQ(my_mktime_bytimezone(&epoch), -28800);
}

TEST_F(ZoneSettingsTest, TzStringCopiedWithTruncation)
{
	set("time_zone", "+8");
	char buf[64];
	// POSIX strings count hours west of Greenwich, hence the flipped sign: +8 is written as GMT-8.
	EXPECT_EQ(getTimeZoneString(buf, sizeof buf), 5);
	EXPECT_STREQ(buf, "GMT-8");
	set("schedule_daylightadjust", "1");
	set("time_zone", "-5");
	EXPECT_EQ(getTimeZoneString(buf, sizeof buf), 27);
	EXPECT_STREQ(buf, "GMT5DST,M03.02.00,M11.01.00");
	set("timezone_index", "9");
	EXPECT_EQ(getTimeZoneString(buf, sizeof buf), 4);
	EXPECT_STREQ(buf, "GMT5");
	set("timezone_index", "");
	set("time_zone_x", "1");
	EXPECT_EQ(getTimeZoneString(buf, sizeof buf), 11);
	EXPECT_STREQ(buf, "GMT5DST,0,0");
	set("time_zone_x", "");
	set("time_zone", "100");
	// Zone 100 is written as one hour east here, although my_localtime_r treats it as +10.
	EXPECT_EQ(getTimeZoneString(buf, sizeof buf), 28);
	EXPECT_STREQ(buf, "GMT-1DST,M03.05.00,M10.05.00");
	set("schedule_daylightadjust", "yes"); // only "1" turns DST on here
	EXPECT_EQ(getTimeZoneString(buf, sizeof buf), 5);
	EXPECT_STREQ(buf, "GMT-1");

	std::memset(buf, 'X', sizeof buf);
	// The return value is the full length, as with snprintf: size 3 stores two characters and the
	// terminator but still reports 5. Zero, negative and null buffers report it too, so a caller
	// can measure first.
	EXPECT_EQ(getTimeZoneString(buf, 3), 5);
	EXPECT_STREQ(buf, "GM");
	EXPECT_EQ(buf[3], 'X');
	EXPECT_EQ(getTimeZoneString(buf, 0), 5);
	EXPECT_EQ(getTimeZoneString(buf, -1), 5);
	EXPECT_EQ(getTimeZoneString(nullptr, 100), 5);
}

TEST_F(ZoneSettingsTest, IndexOfTheStoredZone)
{
	struct Case {
		// Text that is not a number, a code without an entry such as 101, and an overflowing
		// number all give "18", the same as an empty zone.
		const char *zone, *want;
	} cases[] = {{"55", "30"}, {"+13", "44"}, {"-12", "0"}, {"-35", "13"}, {"", "18"},
		     {"abc", "18"}, {"101", "18"}, {"99999999999", "18"}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.zone);
		set("time_zone", c.zone);
		char buf[4] = "zzz";
		EXPECT_EQ(getTimeZoneIndex(buf), buf);
		EXPECT_STREQ(buf, c.want);
	}
}

TEST_F(ZoneSettingsTest, CurrentTimeStringAndStamp)
{
	set("time_zone", "+8");
	char buf[64];
	time_t before = time(nullptr);
	size_t n = getCurrentTimeString(buf, sizeof buf, "%s|%Y-%m-%d %H|%Z");
	ASSERT_GT(n, 0u);
	EXPECT_EQ(n, std::strlen(buf));
	// %s reads the record back as local time of this process's zone; only
	// check the date and hour against UTC + 8 h.
	struct tm want = utc(before + 8 * 3600);
	char date[32];
	std::strftime(date, sizeof date, "%Y-%m-%d %H", &want);
	if (std::string(buf).find(date) == std::string::npos) {
		// the hour may have turned between the two readings
		want = utc(time(nullptr) + 8 * 3600);
		std::strftime(date, sizeof date, "%Y-%m-%d %H", &want);
	}
	EXPECT_NE(std::string(buf).find(date), std::string::npos) << buf;
	char tiny[3];
	// Four digits and the terminator need five bytes.
	EXPECT_EQ(getCurrentTimeString(tiny, sizeof tiny, "%Y"), 0u) << "does not fit";

	set("time_zone", "0");
	// Clock readings on both sides of the call bracket the stamp, so a second ticking over does
	// not fail the test.
	time_t now = time(nullptr);
	setCurrentTimeStamp();
	long stamp = std::atol(zeltNvramConfig_get("check_fw_timestamp"));
	EXPECT_GE(stamp, static_cast<long>(now));
	EXPECT_LE(stamp, static_cast<long>(time(nullptr)));
}

TEST(Uptime, SecondsSinceBoot)
{
	struct sysinfo si;
	ASSERT_EQ(sysinfo(&si), 0);
	// Read after sysinfo, so it cannot be smaller; the two seconds allow for a slow step between
	// the readings.
	long up = sys_uptime();
	EXPECT_GE(up, si.uptime);
	EXPECT_LE(up, si.uptime + 2);
}

} // namespace

namespace {

TEST_F(ZoneSettingsTest, HostileStoredSettingsNeverCrash)
{
	const std::string huge(8000, '7');
	const std::string valid = "M5.1/00:00:00,M7.1/00:00:00";
	// Includes the values just outside the 32-bit int range, doubled signs, a hex prefix and
	// non-text bytes.
	const char *zones[] = {"", "2147483648", "-2147483649", "99999999999999999999", "+-3", "0x10", "\x01\xff",
			       huge.c_str()};
	const std::string ranges[] = {"", huge, valid + huge, std::string(300, 'M'), "M1.1.1/1:1:1,M"};
	for (const char *z : zones)
		for (const auto &r : ranges) {
			set("time_zone", z);
			set("schedule_daylightadjust", "1");
			set("timezone_index", z);
			set("time_zone_x", z);
			set("dst_range", r.c_str());
			struct tm out;
			ASSERT_EQ(my_localtime_r(&kJuly2021, &out), &out);
			// A record that was cleared but never filled in would have day 0.
			EXPECT_GE(out.tm_mday, 1);
			char buf[128];
			int n = getTimeZoneString(buf, sizeof buf);
			EXPECT_GE(n, 0);
			EXPECT_LE(n, 99);
			// Equal lengths show that the string was not cut short.
			EXPECT_EQ(std::strlen(buf), static_cast<size_t>(n));
			char idx[4];
			EXPECT_STREQ(getTimeZoneIndex(idx), "18");
			struct tm l = utc(kJuly2021);
			(void)my_mktime_bytimezone(&l);
		}
	// A valid range followed by junk still counts (the first 255 characters).
	set("time_zone", "+8");
	set("timezone_index", "");
	set("time_zone_x", "");
	set("dst_range", (valid + huge).c_str());
	struct tm out;
	// DST is still on from the loop's last pass, which this check needs. The 27-character range
	// survives the cut, so +8 becomes +9.
	my_localtime_r(&kJuly2021, &out);
	EXPECT_EQ(show(out), show(utc(kJuly2021 + 9 * 3600)));
}

} // namespace
