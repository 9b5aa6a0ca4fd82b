#include "time/meter.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zelt::time;

struct Local {
	int y, mon, d, h, mi, s = 0; // calendar month 1-12
};

struct tm to_tm(const Local &l)
{
	struct tm tm {};
	tm.tm_year = l.y - 1900;
	tm.tm_mon = l.mon - 1;
	tm.tm_mday = l.d;
	tm.tm_hour = l.h;
	tm.tm_min = l.mi;
	tm.tm_sec = l.s;
	return tm;
}

// A fixed zone: local = UTC + offset; the day count runs on linearly, as
// the library's own conversion does.
struct Zone {
	int64_t offset;
	ToLocal to_local() const
	{
		return [o = offset](int64_t t) {
			time_t tt = static_cast<time_t>(t + o);
			struct tm tm {};
			gmtime_r(&tt, &tm);
			return tm;
		};
	}
	ToUtc to_utc() const
	{
		return [o = offset](const struct tm &tm) {
			struct tm c = tm;
			return static_cast<int64_t>(timegm(&c)) - o;
		};
	}
	int64_t utc(const Local &l) const
	{
		struct tm tm = to_tm(l);
		return static_cast<int64_t>(timegm(&tm)) - offset;
	}
};

traffic_meter_conf conf(int day, int hour, int minute, int pm = 0)
{
	traffic_meter_conf c{};
	c.restart_day = day;
	c.restart_hour = hour;
	c.restart_minute = minute;
	c.restart_pm = pm;
	return c;
}

TEST(MeterCalendar, PeriodsOverZonesRestartDaysAndLeapYears)
{
	struct Case {
		const char *what;
		int kind, day, hour, minute, pm;
		Local now, start, end;
	} cases[] = {
		{"month, mid-month", 4, 1, 0, 0, 0, {2025, 3, 15, 10, 0}, {2025, 3, 1, 0, 0}, {2025, 4, 1, 0, 0}},
		{"month, exactly at the restart", 4, 1, 0, 0, 0, {2025, 3, 1, 0, 0}, {2025, 3, 1, 0, 0}, {2025, 4, 1, 0, 0}},
		{"month, one second before", 4, 1, 0, 0, 0, {2025, 2, 28, 23, 59, 59}, {2025, 2, 1, 0, 0}, {2025, 3, 1, 0, 0}},
		{"month, December rolls over", 4, 1, 0, 0, 0, {2024, 12, 20, 0, 0}, {2024, 12, 1, 0, 0}, {2025, 1, 1, 0, 0}},
		{"month, January steps back", 4, 5, 0, 0, 0, {2025, 1, 3, 0, 0}, {2024, 12, 5, 0, 0}, {2025, 1, 5, 0, 0}},
		{"day 31 in April", 4, 31, 0, 0, 0, {2025, 4, 15, 0, 0}, {2025, 3, 31, 0, 0}, {2025, 4, 30, 0, 0}},
		{"day 31 on 30 April", 4, 31, 0, 0, 0, {2025, 4, 30, 12, 0}, {2025, 4, 30, 0, 0}, {2025, 5, 31, 0, 0}},
		{"day 31, leap February", 4, 31, 0, 0, 0, {2024, 2, 29, 1, 0}, {2024, 2, 29, 0, 0}, {2024, 3, 31, 0, 0}},
		{"day 31, February 2100", 4, 31, 0, 0, 0, {2100, 2, 28, 12, 0}, {2100, 2, 28, 0, 0}, {2100, 3, 31, 0, 0}},
		{"day 31, February 2000", 4, 31, 0, 0, 0, {2000, 2, 28, 12, 0}, {2000, 1, 31, 0, 0}, {2000, 2, 29, 0, 0}},
		{"day 30 carried past February", 4, 30, 0, 0, 0, {2025, 3, 1, 12, 0}, {2025, 3, 2, 0, 0}, {2025, 3, 30, 0, 0}},
		{"day 30 carried, leap year", 4, 30, 0, 0, 0, {2024, 3, 1, 12, 0}, {2024, 3, 1, 0, 0}, {2024, 3, 30, 0, 0}},
		{"day 30 in a 31-day month", 4, 30, 6, 15, 0, {2025, 5, 31, 0, 0}, {2025, 5, 30, 6, 15}, {2025, 6, 30, 6, 15}},
		{"last month", 5, 1, 0, 0, 0, {2025, 3, 15, 10, 0}, {2025, 2, 1, 0, 0}, {2025, 3, 1, 0, 0}},
		{"last month, day 31", 5, 31, 0, 0, 0, {2024, 3, 31, 1, 0}, {2024, 2, 29, 0, 0}, {2024, 3, 31, 0, 0}},
		{"last month, January", 5, 10, 0, 0, 0, {2025, 1, 5, 0, 0}, {2024, 11, 10, 0, 0}, {2024, 12, 10, 0, 0}},
		{"today before the restart", 1, 1, 8, 0, 0, {2025, 3, 10, 7, 0}, {2025, 3, 9, 8, 0}, {2025, 3, 10, 8, 0}},
		{"today after the restart", 1, 1, 8, 0, 0, {2025, 3, 10, 9, 0}, {2025, 3, 10, 8, 0}, {2025, 3, 11, 8, 0}},
		{"today at the restart", 1, 1, 8, 0, 0, {2025, 3, 10, 8, 0}, {2025, 3, 10, 8, 0}, {2025, 3, 11, 8, 0}},
		{"today, first of the month", 1, 1, 8, 0, 0, {2025, 3, 1, 7, 0}, {2025, 2, 28, 8, 0}, {2025, 3, 1, 8, 0}},
		{"today, leap first of March", 1, 1, 8, 0, 0, {2024, 3, 1, 7, 0}, {2024, 2, 29, 8, 0}, {2024, 3, 1, 8, 0}},
		{"today, New Year", 1, 1, 8, 0, 0, {2025, 1, 1, 7, 0}, {2024, 12, 31, 8, 0}, {2025, 1, 1, 8, 0}},
		{"today, afternoon flag", 1, 1, 8, 30, 1, {2025, 3, 10, 21, 0}, {2025, 3, 10, 20, 30}, {2025, 3, 11, 20, 30}},
		{"yesterday", 2, 1, 0, 0, 0, {2025, 3, 10, 7, 0}, {2025, 3, 9, 0, 0}, {2025, 3, 10, 0, 0}},
		{"this week", 3, 1, 0, 0, 0, {2025, 3, 10, 7, 0}, {2025, 3, 4, 0, 0}, {2025, 3, 11, 0, 0}},
	};
	const int64_t zones[] = {0, -8 * 3600, 19800, 36000, -3 * 3600, 13 * 3600};
	for (int64_t off : zones) {
		Zone z{off};
		for (const auto &c : cases) {
			SCOPED_TRACE(std::string(c.what) + " at offset " + std::to_string(off));
			traffic_meter_conf cf = conf(c.day, c.hour, c.minute, c.pm);
			int64_t period[10];
			for (auto &p : period)
				p = -12345;
			ASSERT_TRUE(meter_period(c.kind, cf, z.utc(c.now), z.to_local(), z.to_utc(), period));
			int i = 2 * (c.kind - 1);
			EXPECT_EQ(period[i], z.utc(c.start));
			EXPECT_EQ(period[i + 1], z.utc(c.end));
			for (int j = 0; j < 10; j++) {
				if (j != i && j != i + 1) {
					EXPECT_EQ(period[j], -12345) << "entry " << j << " changed";
				}
			}
		}
	}
}

TEST(MeterCalendar, InvalidRestartDayRepairedAndOtherKindsIgnored)
{
	Zone z{3600};
	for (int bad : {0, -4, 32, 1000}) {
		SCOPED_TRACE(bad);
		traffic_meter_conf cf = conf(bad, 0, 0);
		int64_t period[10] = {};
		testing::internal::CaptureStdout();
		ASSERT_TRUE(meter_period(4, cf, z.utc({2025, 3, 15, 0, 0}), z.to_local(), z.to_utc(), period));
		EXPECT_EQ(testing::internal::GetCapturedStdout(),
			  "TM: g_tra_conf->restart_day=" + std::to_string(bad) + " incorrect!\n");
		EXPECT_EQ(cf.restart_day, 1);
		EXPECT_EQ(period[6], z.utc({2025, 3, 1, 0, 0}));
	}
	// The daily kinds neither check nor repair the restart day.
	traffic_meter_conf cf = conf(0, 0, 0);
	int64_t period[10] = {};
	ASSERT_TRUE(meter_period(1, cf, 0, z.to_local(), z.to_utc(), period));
	EXPECT_EQ(cf.restart_day, 0);
	for (int kind : {0, 6, -1, 100}) {
		int64_t p[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
		EXPECT_FALSE(meter_period(kind, cf, 0, z.to_local(), z.to_utc(), p));
		EXPECT_EQ(p[9], 10);
	}
}

TEST(MeterCalendar, MonthLengths)
{
	struct Case {
		int year, mon, days;
	} cases[] = {
		{2000, 1, 29}, {2100, 1, 28}, {2024, 1, 29}, {2025, 1, 28}, {1900, 1, 28},
		{2400, 1, 29}, {2025, 0, 31}, {2025, 3, 30}, {2025, 11, 31}, {2025, 12, 31},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.year) + "/" + std::to_string(c.mon));
		EXPECT_EQ(meter_month_days(c.mon, c.year - 1900), c.days);
	}
}

TEST(MeterTexts, WarningsByStateAndKind)
{
	struct Case {
		int kind, state;
		const char *want;
	} cases[] = {
		{1, 1, "[Traffic Meter] The counter is 30 Minutes before the monthly limit is reached,"},
		{0, 2, "[Traffic Meter] The counter is 30 MBytes before the monthly limit is reached,"},
		{1, 3, "[Traffic Meter] The monthly limit (12 Hours) has been reached,"},
		{2, 4, "[Traffic Meter] The monthly limit (5000000000 MBytes) has been reached,"},
		{1, 0, ""}, {0, 5, ""}, {0, -1, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.state));
		traffic_meter_conf cf{};
		cf.limit_kind = c.kind;
		cf.warning_state = c.state;
		cf.warning_margin = 30;
		cf.time_limit = 12;
		cf.volume_limit = 5000000000ull;
		EXPECT_EQ(meter_warning(cf), c.want);
	}
}

TEST(MeterTexts, DateForms)
{
	struct tm tm = to_tm({2025, 1, 5, 8, 3});
	tm.tm_wday = 0;
	EXPECT_EQ(meter_date_long(tm), "Sunday, 05 Jan 2025 08:03");
	EXPECT_EQ(meter_date_short(tm, false), "[08:03, 01/05/2025]");
	EXPECT_EQ(meter_date_short(tm, true), "[08:03, 05.01.2025]");
	tm.tm_wday = 9;
	tm.tm_mon = 14;
	EXPECT_EQ(meter_date_long(tm), ", 05  2025 08:03");
}

} // namespace
