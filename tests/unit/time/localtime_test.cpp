// The library's calendar, the DST rules and local time, checked against
// independent computations (the C library's gmtime_r needs no zone data).
#include "time/timezone.hpp"
#include "zelt/timezone.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <random>
#include <string>

namespace {

using namespace zelt::time;

std::string show(const struct tm &t)
{
	char buf[96];
	std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d w%d y%d", t.tm_year + 1900,
		      t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday, t.tm_yday);
	return buf;
}

// UTC broken-down time from the C library (pure arithmetic, no zone data).
struct tm utc(int64_t t)
{
	time_t tt = static_cast<time_t>(t);
	struct tm r = {};
	gmtime_r(&tt, &r);
	r.tm_isdst = 0;
	r.tm_gmtoff = 0;
	r.tm_zone = nullptr;
	return r;
}

struct tm make_tm(int year, int mon, int mday, int hour = 0, int min = 0, int sec = 0)
{
	struct tm t = {};
	t.tm_year = year - 1900;
	t.tm_mon = mon;
	t.tm_mday = mday;
	t.tm_hour = hour;
	t.tm_min = min;
	t.tm_sec = sec;
	return t;
}

constexpr int64_t k2100 = 4102444800; // 2100-01-01 00:00:00 UTC

TEST(Calendar, MktimeKnownValuesAndWraparound)
{
	struct Case {
		struct tm tm;
		uint32_t want;
	} cases[] = {
		{make_tm(1970, 0, 1), 0},
		{make_tm(2000, 2, 1), 951868800},             // 2000 is leap
		{make_tm(2000, 1, 29, 23, 59, 59), 951868799},
		{make_tm(2024, 1, 29, 12), 1709208000},
		{make_tm(2038, 0, 19, 3, 14, 8), 2147483648u}, // past the signed 32-bit limit
		{make_tm(2099, 11, 31, 23, 59, 59), 4102444799u},
		{make_tm(2106, 1, 6, 6, 28, 16), 0},           // 2^32 wraps (2100 counted leap)
		{make_tm(1969, 11, 31, 23, 59, 59), 0xffffffffu},
		{make_tm(2021, 0, 32), 1612137600},            // no normalisation: day 32 = 1 Feb
		{make_tm(2021, 0, 1, 25), 1609549200},         // hour 25 runs on
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(show(c.tm));
		EXPECT_EQ(mktime32(c.tm), c.want);
		time_t widened = my_mktime(&c.tm);
		EXPECT_EQ(widened, static_cast<time_t>(c.want)) << "upper half must be zero";
	}
	EXPECT_EQ(my_mktime(nullptr), 0);
}

TEST(Calendar, HostileFieldsNeitherCrashNorOverflow)
{
	const int extremes[] = {INT_MIN, -1000000, -1, 0, 11, 12, 13, 1000000, INT_MAX};
	for (int a : extremes)
		for (int b : extremes) {
			struct tm t = {};
			t.tm_year = a;
			t.tm_mon = b;
			t.tm_mday = a;
			t.tm_hour = b;
			t.tm_min = a;
			t.tm_sec = b;
			(void)mktime32(t); // UBSan checks the arithmetic
			struct tm u = t;
			u.tm_sec = a;
			int d = compare_tm(t, u);
			if (a != b) {
				EXPECT_NE(d, 0);
			}
		}
}

// Every instant the library's calendar covers exactly (1970-2099) breaks down
// as gmtime_r does, and my_mktime inverts it.
TEST(Calendar, BreakdownAgreesWithGmtimeAndRoundTrips)
{
	std::mt19937_64 rng(42);
	std::uniform_int_distribution<int64_t> any(0, k2100 - 1);
	auto check = [](int64_t t) {
		struct tm mine = breakdown(static_cast<uint32_t>(t));
		struct tm ref = utc(t);
		ASSERT_EQ(show(mine), show(ref)) << "t=" << t;
		ASSERT_EQ(mktime32(mine), static_cast<uint32_t>(t));
	};
	for (int i = 0; i < 200000; ++i)
		check(any(rng));
	// Day and year edges: the last and first second of every day in leap
	// years' Februaries, every year's end, and the range's ends.
	for (int y = 1970; y < 2100; ++y) {
		int64_t ny = mktime32(make_tm(y, 0, 1));
		check(ny);
		if (ny > 0)
			check(ny - 1);
		for (int d = 27; d <= 29; ++d) {
			int64_t t = mktime32(make_tm(y, 1, 1)) + 86400LL * d;
			check(t);
			check(t - 1);
		}
	}
	check(k2100 - 1);
	check(0);
}

TEST(Calendar, YearsPast2099CountEveryFourthYearLeap)
{
	// 2100 is not leap in the Gregorian calendar; the library counts it as one.
	struct tm feb29 = breakdown(static_cast<uint32_t>(k2100 + 59 * 86400LL));
	EXPECT_EQ(show(feb29), "2100-02-29 00:00:00 w1 y59");
	struct tm last = breakdown(0xffffffffu);
	EXPECT_EQ(last.tm_year, 206);
}

TEST(Calendar, TmCompareOrdersFieldsAndHandlesNull)
{
	struct Case {
		struct tm a, b;
		int want;
	} cases[] = {
		{make_tm(2021, 3, 4, 5, 6, 7), make_tm(2021, 3, 4, 5, 6, 7), 0},
		{make_tm(2022, 0, 1), make_tm(2021, 11, 31, 23, 59, 59), 1},
		{make_tm(2021, 0, 1), make_tm(2021, 5, 1), -5},
		{make_tm(2021, 5, 30), make_tm(2021, 5, 2), 28},
		{make_tm(2021, 5, 2, 1), make_tm(2021, 5, 2, 23), -22},
		{make_tm(2021, 5, 2, 1, 59), make_tm(2021, 5, 2, 1, 0), 59},
		{make_tm(2021, 5, 2, 1, 0, 0), make_tm(2021, 5, 2, 1, 0, 30), -30},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(show(c.a) + " vs " + show(c.b));
		EXPECT_EQ(tm_compare(&c.a, &c.b), c.want);
		// Fields the comparison ignores do not matter.
		struct tm a = c.a;
		a.tm_wday = 6;
		a.tm_isdst = 1;
		EXPECT_EQ(tm_compare(&a, &c.b), c.want);
	}
	struct tm lo = make_tm(2000, 0, 1), hi = lo;
	lo.tm_year = INT_MIN;
	hi.tm_year = INT_MAX;
	EXPECT_EQ(tm_compare(&lo, &hi), INT_MIN);
	EXPECT_EQ(tm_compare(&hi, &lo), INT_MAX);
	EXPECT_EQ(tm_compare(nullptr, nullptr), 0);
	EXPECT_LT(tm_compare(nullptr, &lo), 0);
	EXPECT_GT(tm_compare(&lo, nullptr), 0);
}

TEST(ZoneOffset, CodesInHoursTenthsAndTheSpecialTen)
{
	struct Case {
		int code;
		int64_t want;
	} cases[] = {
		{0, 0},        {8, 28800},   {-5, -18000}, {19, 68400},  {-19, -68400},
		{20, 7200},    {-20, -7200}, {-35, -12600}, {55, 19800}, {95, 34200},
		{100, 36000},  {101, 36000}, {105, 37800}, {-45, -16200},
		{INT_MAX, static_cast<int64_t>(INT_MAX) * 360},
		{INT_MIN, static_cast<int64_t>(INT_MIN) * 360},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.code);
		EXPECT_EQ(zone_offset(c.code), c.want);
	}
}

TEST(ParseInt, BehavesLikeAtoiWithoutOverflow)
{
	struct Case {
		const char *text;
		int want;
	} cases[] = {
		{"8", 8},     {"+8", 8},   {"-35", -35},  {" 12x", 12},    {"", 0},
		{"abc", 0},   {"-", 0},    {"1.5", 1},    {"\t-7", -7},    {"--3", 0},
		{"2147483647", INT_MAX},   {"2147483648", INT_MAX},        {"-2147483648", INT_MIN},
		{"-99999999999999999999999", INT_MIN}, {"99999999999999999999999", INT_MAX},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(parse_int(c.text), c.want);
	}
	EXPECT_EQ(parse_int(nullptr), 0);
}

TEST(WeekRule, NthAndLastWeekdayOfTheMonth)
{
	struct Case {
		int year, mon, today;
		int week, wday;
		int want;
	} cases[] = {
		{2021, 2, 1, 1, 0, 7},    // March 2021: first Sunday the 7th
		{2021, 2, 20, 2, 0, 14},  // second Sunday, anchored on another day
		{2021, 2, 31, 5, 0, 28},  // week 5 = last (four Sundays)
		{2021, 4, 10, 5, 0, 30},  // May 2021 has five Sundays: the 5th
		{2021, 4, 10, 4, 0, 23},
		{2021, 1, 1, 5, 0, 28},   // February 2021: 28 days, Sundays 7..28
		{2020, 1, 29, 5, 0, 23},  // leap February 2020: last Sunday the 23rd
		{2015, 1, 14, 1, 0, 1},   // February 2015 starts on a Sunday
		{2015, 1, 14, 5, 0, 22},
		{2024, 1, 3, 5, 4, 29},   // last Thursday of leap February 2024 is the 29th
		{2023, 1, 3, 5, 2, 28},   // last Tuesday of February 2023
		{2021, 10, 15, 1, 0, 7},  // November 2021: first Sunday the 7th
		{2022, 9, 1, 5, 0, 30},   // October 2022: last Sunday the 30th
		{2021, 2, 1, 3, 6, 20},   // third Saturday of March 2021
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.mon + 1) + " week " +
			     std::to_string(c.week) + " day " + std::to_string(c.wday));
		struct tm today = breakdown(mktime32(make_tm(c.year, c.mon, c.today)));
		EXPECT_EQ(week_rule_day(c.mon, c.week, c.wday, today), c.want);
	}
}

TEST(DstRange, BothFormsAndMalformedTexts)
{
	struct Case {
		const char *text;
		bool ok, weekday;
		DstPoint start, end;
	} cases[] = {
		{"M2.2.0/02:00:00,M10.1.0/02:00:00", true, true, {2, 2, 0, 2, 0, 0}, {10, 1, 0, 2, 0, 0}},
		{"M02.05.00/2:0:0,M9.5.0/03:30:15", true, true, {2, 5, 0, 2, 0, 0}, {9, 5, 0, 3, 30, 15}},
		{"M2.14/02:00:00,M10.7/02:00:00", true, false, {2, 14, 0, 2, 0, 0}, {10, 7, 0, 2, 0, 0}},
		{"M9.5.0/02:00:00,M2.5.0/03:00:00 trailing", true, true, {9, 5, 0, 2, 0, 0}, {2, 5, 0, 3, 0, 0}},
		{"M99.99.99/99:99:99,M99.99/99:99:99", false, false, {}, {}}, // mixed forms
		{"M99.99/99:99:99,M99.99/99:99:99", true, false, {99, 99, 0, 99, 99, 99}, {99, 99, 0, 99, 99, 99}},
		{"", false, false, {}, {}},
		{"M", false, false, {}, {}},
		{"M2.2.0/02:00:00", false, false, {}, {}},
		{"M2.2.0/02:00:00,", false, false, {}, {}},
		{"M2.2.0/02:00:00,M10.1.0/02:00", false, false, {}, {}},
		{"M123.2.0/02:00:00,M10.1.0/02:00:00", false, false, {}, {}},
		{"M-2.2.0/02:00:00,M10.1.0/02:00:00", false, false, {}, {}},
		{" M2.2.0/02:00:00,M10.1.0/02:00:00", false, false, {}, {}},
		{"m2.2.0/02:00:00,m10.1.0/02:00:00", false, false, {}, {}},
		{"M2.2.0-02:00:00,M10.1.0-02:00:00", false, false, {}, {}},
		{"0", false, false, {}, {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		auto r = parse_dst_range(c.text);
		ASSERT_EQ(r.has_value(), c.ok);
		if (!r)
			continue;
		EXPECT_EQ(r->weekday_form, c.weekday);
		for (auto [got, want] : {std::pair{r->start, c.start}, std::pair{r->end, c.end}}) {
			EXPECT_EQ(got.mon, want.mon);
			EXPECT_EQ(got.week, want.week);
			EXPECT_EQ(got.wday, want.wday);
			EXPECT_EQ(got.hour, want.hour);
			EXPECT_EQ(got.min, want.min);
			EXPECT_EQ(got.sec, want.sec);
		}
	}
	// Only the first 255 characters count.
	EXPECT_FALSE(parse_dst_range(std::string(300, 'M')).has_value());
	std::string valid = "M2.2.0/02:00:00,M10.1.0/02:00:00";
	EXPECT_TRUE(parse_dst_range(valid + std::string(10000, '9')).has_value());
}

// Local time around the transition points: the instant before, at and after.
// The expectation is whether DST holds; the local time itself comes from
// gmtime_r of the instant moved by the offset (and an hour in DST).
struct LocalCase {
	const char *what;
	int64_t t;
	int zone, dst, index;
	const char *range;
	bool in_dst;
};

void run_local_cases(const LocalCase *cases, size_t n)
{
	for (size_t i = 0; i < n; ++i) {
		const auto &c = cases[i];
		SCOPED_TRACE(std::string(c.what) + " t=" + std::to_string(c.t) + " zone " +
			     std::to_string(c.zone) + " range '" + c.range + "'");
		struct tm want = utc(c.t + zone_offset(c.zone) + (c.in_dst ? 3600 : 0));
		EXPECT_EQ(show(local_time(static_cast<time_t>(c.t), c.zone, c.dst, c.index, c.range)),
			  show(want));
	}
}

constexpr int64_t kJuly2021 = 1626350400; // 2021-07-15 12:00:00 UTC
constexpr int64_t kJan2022 = 1642212000;  // 2022-01-15 02:00:00 UTC

TEST(LocalTime, BuiltinNorthAmericanRuleAroundBothPoints)
{
	// Zone -5, 2021: DST from Sunday 14 March 02:00 to Sunday 7 November
	// 02:00 local standard time (07:00 UTC both).
	const int64_t start = 1615705200, end = 1636268400;
	const LocalCase cases[] = {
		{"before start", start - 1, -5, 1, 0, "", false},
		{"at start", start, -5, 1, 0, "", false},
		{"after start", start + 1, -5, 1, 0, "", true},
		{"summer", kJuly2021, -5, 1, 0, "", true},
		{"before end", end - 1, -5, 1, 0, "", true},
		{"at end", end, -5, 1, 0, "", false},
		{"after end", end + 1, -5, 1, 0, "", false},
		{"winter", kJan2022, -5, 1, 0, "", false},
		{"dst off", kJuly2021, -5, 0, 0, "", false},
		{"dst flag 2 is off", kJuly2021, -5, 2, 0, "", false},
		{"index 9 has no DST", kJuly2021, -5, 1, 9, "", false},
		{"index 9 only matters for this rule", kJuly2021, -3, 1, 9, "", true},
		{"-10 is in the rule", kJuly2021, -10, 1, 0, "", true},
		{"-4 has no rule", kJuly2021, -4, 1, 0, "", false},
		{"-4:30 (-45) is in the rule", kJuly2021, -45, 1, 0, "", true},
		{"-3:30 has the rule", kJuly2021, -35, 1, 0, "", true},
		{"-3:30 with index 9", kJuly2021, -35, 1, 9, "", false},
		{"-11 has none", kJuly2021, -11, 1, 0, "", false},
		// 2020 is leap; March's first Sunday is the 1st, the second the 8th.
		{"2020 at start", 1583650800, -5, 1, 0, "", false},
		{"2020 after start", 1583650801, -5, 1, 0, "", true},
		// 2099, the last year of the calendar: 8 March and 1 November.
		{"2099 before start", 4076636399, -5, 1, 0, "", false},
		{"2099 at start", 4076636400, -5, 1, 0, "", false},
		{"2099 after start", 4076636401, -5, 1, 0, "", true},
		{"2099 before end", 4097199599, -5, 1, 0, "", true},
		{"2099 at end", 4097199600, -5, 1, 0, "", false},
	};
	run_local_cases(cases, std::size(cases));
}

TEST(LocalTime, BuiltinEuropeanAndSouthernRules)
{
	// Zone +1, 2021: last Sunday of March (28th) .. of October (31st), 02:00
	// local standard time = 01:00 UTC.
	const int64_t eu_start = 1616893200, eu_end = 1635642000;
	// Zone +10 (southern), 2022: DST until the last Sunday of March (27th),
	// again from the last Sunday of October (30th), 02:00 local standard
	// time = 16:00 UTC the day before.
	const int64_t s_end = 1648310400, s_start = 1667059200;
	const LocalCase cases[] = {
		{"eu before start", eu_start - 1, 1, 1, 0, "", false},
		{"eu at start", eu_start, 1, 1, 0, "", false},
		{"eu after start", eu_start + 1, 1, 1, 0, "", true},
		{"eu before end", eu_end - 1, 1, 1, 0, "", true},
		{"eu at end", eu_end, 1, 1, 0, "", false},
		{"eu after end", eu_end + 1, 1, 1, 0, "", false},
		{"+2 is in the rule", kJuly2021, 2, 1, 0, "", true},
		{"-3 is in the rule", kJuly2021, -3, 1, 0, "", true},
		{"0 is in the rule", kJuly2021, 0, 1, 0, "", true},
		{"+3 has none", kJuly2021, 3, 1, 0, "", false},
		{"+5:30 has none", kJuly2021, 55, 1, 0, "", false},
		{"code 100 counts +10, dst off", kJuly2021, 100, 0, 0, "", false},
		{"south january", kJan2022, 10, 1, 0, "", true},
		{"south july", 1657850400, 10, 1, 0, "", false},
		{"south before end", s_end - 1, 10, 1, 0, "", true},
		{"south at end", s_end, 10, 1, 0, "", false},
		{"south after end", s_end + 1, 10, 1, 0, "", false},
		{"south before start", s_start - 1, 10, 1, 0, "", false},
		{"south at start", s_start, 10, 1, 0, "", false},
		{"south after start", s_start + 1, 10, 1, 0, "", true},
		{"south new year", 1672531200, 10, 1, 0, "", true},
		{"+11 is southern", kJan2022, 11, 1, 0, "", true},
		{"+12 is southern", kJan2022, 12, 1, 0, "", true},
		{"100 is southern here", kJan2022, 100, 1, 0, "", true},
		{"101 is southern here", kJan2022, 101, 1, 0, "", true},
		{"+10:30 (105) is southern", kJan2022, 105, 1, 0, "", true},
		{"+13 has none", kJan2022, 13, 1, 0, "", false},
		{"+9:30 has none", kJan2022, 95, 1, 0, "", false},
		{"+9 has none", kJan2022, 9, 1, 0, "", false},
	};
	run_local_cases(cases, std::size(cases));
}

TEST(LocalTime, UserRangesInBothForms)
{
	const char *weekday = "M2.2.0/02:00:00,M10.1.0/02:00:00"; // as the built-in -5 rule
	const char *date = "M5.1/00:00:00,M5.30/12:30:00";        // 1 June .. 30 June 12:30
	const char *south = "M9.1/00:00:00,M2.20/00:00:00";       // 1 Oct .. 20 March
	const char *leap = "M1.29/00:00:00,M2.1/00:00:00";         // 29 Feb .. 1 March
	const char *day_as_week = "M5.10.3/00:00:00,M5.12.3/00:00:00"; // weeks 10, 12: days
	const int64_t z0_start = 1615687200; // 2021-03-14 02:00 UTC
	const int64_t d_start = 1622505600, d_end = 1625056200;
	const LocalCase cases[] = {
		{"range at zone +8", z0_start, 8, 1, 0, weekday, true},
		{"range overrides the rule", kJan2022, 10, 1, 0, weekday, false},
		{"range at zone 0, before", z0_start - 1, 0, 1, 0, weekday, false},
		{"range at zone 0, at", z0_start, 0, 1, 0, weekday, false},
		{"range at zone 0, after", z0_start + 1, 0, 1, 0, weekday, true},
		{"range ignores index 9", kJuly2021, -5, 1, 9, weekday, true},
		{"range gives +5:30 DST", kJuly2021, 55, 1, 0, weekday, true},
		{"range off with flag 0", kJuly2021, 0, 0, 0, weekday, false},
		{"date form, before start", d_start - 1, 0, 1, 0, date, false},
		{"date form, at start", d_start, 0, 1, 0, date, false},
		{"date form, inside", d_start + 1, 0, 1, 0, date, true},
		{"date form, before end", d_end - 1, 0, 1, 0, date, true},
		{"date form, at end", d_end, 0, 1, 0, date, false},
		{"date form, outside", kJuly2021, 0, 1, 0, date, false},
		{"southern range, january", 1610712000, 0, 1, 0, south, true},
		{"southern range, june", 1623758400, 0, 1, 0, south, false},
		{"southern range, october", 1634299200, 0, 1, 0, south, true},
		{"leap range 2024, 29 Feb", 1709208000, 0, 1, 0, leap, true},
		{"leap range 2023, 28 Feb", 1677585600, 0, 1, 0, leap, false},
		{"weeks outside 1-5 are days", 1623369600, 0, 1, 0, day_as_week, true},
		{"... and day 12 ends it", 1623456000, 0, 1, 0, day_as_week, false},
		{"malformed range: built-in", kJuly2021, -5, 1, 0, "M2.2.0/02:00", true},
		{"malformed range at +8: none", kJuly2021, 8, 1, 0, "garbage", false},
		{"hostile fields, start after end", kJuly2021, 0, 1, 0, "M99.99.99/99:99:99,M99.9.99/99:99:99", true},
		{"hostile fields, start before end", kJuly2021, 0, 1, 0, "M98.99.99/99:99:99,M99.9.99/99:99:99", false},
		{"week 0 is day 0", kJuly2021, 0, 1, 0, "M6.0.0/00:00:00,M6.20.0/00:00:00", true},
	};
	run_local_cases(cases, std::size(cases));
}

TEST(LocalTime, WholeRangeOfTimeValuesAndHostileZones)
{
	const int64_t values[] = {0, 1, 3599, 86399, INT32_MAX, 0xffffffffLL, 0x100000000LL,
				  -1, INT64_MIN, INT64_MAX};
	const int zones[] = {0, -12, 13, 101, 100, -35, INT_MAX, INT_MIN, 5000, -5000};
	for (int64_t v : values)
		for (int z : zones)
			for (int dst : {0, 1}) {
				struct tm t = local_time(static_cast<time_t>(v), z, dst, 0, "");
				EXPECT_GE(t.tm_mon, 0);
				EXPECT_LE(t.tm_mon, 11);
				EXPECT_GE(t.tm_mday, 1);
				EXPECT_LE(t.tm_mday, 31);
				EXPECT_EQ(t.tm_isdst, 0);
			}
	// Only the low 32 bits of the time value count.
	EXPECT_EQ(show(local_time(static_cast<time_t>(0x100000000LL + 5), 0, 0, 0, "")),
		  show(local_time(5, 0, 0, 0, "")));
	// Without DST, local time is UTC moved by the offset, everywhere.
	std::mt19937_64 rng(7);
	std::uniform_int_distribution<int64_t> any(50000, k2100 - 50000);
	const int codes[] = {-12, -35, -5, 0, 55, 8, 95, 101, 100, 13, 45, -45};
	for (int i = 0; i < 20000; ++i) {
		int64_t t = any(rng);
		int z = codes[i % std::size(codes)];
		struct tm l = local_time(static_cast<time_t>(t), z, 0, 0, "");
		ASSERT_EQ(show(l), show(utc(t + zone_offset(z)))) << t << " zone " << z;
		ASSERT_EQ(static_cast<int64_t>(mktime32(l)) - zone_offset(z), t);
	}
}

} // namespace

namespace {

// The cached converter gives local_time's results on every call: time-ordered
// and random instants, across transitions, with the settings changing.
TEST(LocalTimeCache, SameResultsAsTheComputationAndNoticesChanges)
{
	struct Setting {
		int zone, dst, index;
		const char *range;
	} settings[] = {
		{-5, 1, 0, ""},  {-5, 1, 9, ""}, {1, 1, 0, ""},  {10, 1, 0, ""},
		{0, 1, 0, "M5.1/00:00:00,M5.30/12:30:00"},   {0, 1, 0, "M9.1/00:00:00,M2.20/00:00:00"},
		{8, 1, 0, "M2.2.0/02:00:00,M10.1.0/02:00:00"}, {8, 0, 0, ""}, {55, 1, 0, ""},
	};
	zelt::time::LocalTimeCache cache;
	// Time-ordered through 2021 in odd steps, switching settings now and then.
	int64_t t = 1609459200 - 86400;
	for (int i = 0; t < 1640995200 + 86400; ++i) {
		const auto &s = settings[(i / 5000) % std::size(settings)];
		struct tm got = cache.convert(static_cast<time_t>(t), s.zone, s.dst, s.index, s.range);
		struct tm want = local_time(static_cast<time_t>(t), s.zone, s.dst, s.index, s.range);
		ASSERT_EQ(show(got), show(want)) << "t=" << t << " zone " << s.zone << " '" << s.range << "'";
		t += 997;
	}
	// Second by second over every transition of the settings in 2021 (the
	// points in local standard time, as seconds read as UTC).
	for (const auto &s : settings)
		for (int64_t base : {1615687200LL, 1636250400LL, 1616896800LL, 1635645600LL, 1622505600LL,
				     1625056200LL, 1633046400LL, 1616198400LL})
			for (int64_t i = 0; i < 1057 + 3 * 11; ++i) {
				// every 7th second of the two hours around, and each second
				// near the point and an hour either side of it
				int64_t d = i < 1057 ? -3700 + 7 * i : (i - 1057) / 11 * 3600 - 3600 + (i - 1057) % 11 - 5;
				int64_t x = base - zone_offset(s.zone) + d;
				struct tm got = cache.convert(static_cast<time_t>(x), s.zone, s.dst, s.index, s.range);
				struct tm want = local_time(static_cast<time_t>(x), s.zone, s.dst, s.index, s.range);
				ASSERT_EQ(show(got), show(want)) << "t=" << x << " zone " << s.zone;
			}
	// Random instants and settings: no order to lean on.
	std::mt19937_64 rng(3);
	std::uniform_int_distribution<int64_t> any(0, k2100 - 1);
	for (int i = 0; i < 100000; ++i) {
		const auto &s = settings[rng() % std::size(settings)];
		int64_t x = any(rng);
		struct tm got = cache.convert(static_cast<time_t>(x), s.zone, s.dst, s.index, s.range);
		struct tm want = local_time(static_cast<time_t>(x), s.zone, s.dst, s.index, s.range);
		ASSERT_EQ(show(got), show(want)) << "t=" << x << " zone " << s.zone;
	}
}

} // namespace
