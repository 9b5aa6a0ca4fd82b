// The traffic meter's calendar, warning texts and date formats. Boundaries
// are checked against the C library's own calendar (timegm/gmtime_r) under
// a fresh NVRAM store per test; nothing here writes files.
#include "time/meter.hpp"

#include "zelt/meter.h"
#include "zelt_nvram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

// Drives the period, warning and date-string functions through the global g_tra_conf and the NVRAM
// settings, and compares the results with civil dates turned into UTC seconds. The Meter fixture
// owns the configuration record and points g_tra_conf at it, so a test first sets keys and restart
// fields and then calls the function. Tables pin down single edge cases, while Ref works out the
// same periods in a second way for a sweep over many instants. The record's layout is also
// compared with what the C helpers report.
extern "C" size_t zelt_c_meter_conf_size(void);
extern "C" size_t zelt_c_meter_conf_offset(int field);

namespace {

constexpr int64_t kDay = 86400;

// A civil date and time; timegm normalises out-of-range fields.
struct Civil {
	int y, mon, d, h, mi, s;
};

// Reads the fields as UTC: timegm, unlike mktime, ignores the process's own time zone. Normalising
// lets callers pass day 0 or hour 24, so {2024, 3, 0, 12, 0, 0} becomes noon on 29 February 2024.
int64_t civil(const Civil &c)
{
	struct tm t = {};
	t.tm_year = c.y - 1900;
	t.tm_mon = c.mon - 1;
	t.tm_mday = c.d;
	t.tm_hour = c.h;
	t.tm_min = c.mi;
	t.tm_sec = c.s;
	return static_cast<int64_t>(timegm(&t));
}

Civil civil_of(int64_t t)
{
	time_t tt = static_cast<time_t>(t);
	struct tm r = {};
	gmtime_r(&tt, &r);
	return {r.tm_year + 1900, r.tm_mon + 1, r.tm_mday, r.tm_hour, r.tm_min, r.tm_sec};
}

std::string show(int64_t t)
{
	Civil c = civil_of(t);
	char buf[64];
	std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02dZ", c.y, c.mon, c.d, c.h, c.mi, c.s);
	return buf;
}

int ref_month_len(int y, int mon)
{
	// For February 2023 this gives 28. For December it asks for month 13, which normalises back to
	// 31 December of the same year.
	return civil_of(civil({y, mon + 1, 0, 12, 0, 0})).d; // day 0 of the next month
}

// The zones of the tables: code as stored in "time_zone", offset in seconds.
struct Zone {
	// The code is not a plain hour count: "55" goes with 19800 seconds, 5 h 30 min, and "101" with
	// 10 h. The offset is therefore written out for the expectations.
	const char *code;
	int64_t offset;
} constexpr kZones[] = {
	{"0", 0},	    {"1", 3600},	 {"-5", -5 * 3600}, {"8", 8 * 3600},
	{"55", 19800},	    {"-35", -12600},	 {"95", 34200},	    {"101", 36000},
	{"12", 12 * 3600}, {"-12", -12 * 3600},
};

// Independent periods: the latest restart instant not after now, stepping
// through the C library's calendar.
struct Ref {
	int64_t off;
	int day, h, mi;

	// The anchor is built as if local time were UTC and then shifted back by off. dd may leave the
	// month: 1 March 2023 with dd -1 is day 0, which timegm turns into 28 February.
	int64_t day_anchor(const Civil &l, int dd) const { return civil({l.y, l.mon, l.d + dd, h, mi, 0}) - off; }
	int64_t today(int64_t now) const
	{
		// Adding off first picks the local date, which can differ from the UTC one. With a restart
		// at 08:00, 07:00 on 15 March is before that date's anchor, so the period began on 14
		// March at 08:00.
		Civil l = civil_of(now + off);
		int64_t t = day_anchor(l, 0);
		return now < t ? day_anchor(l, -1) : t;
	}
	int64_t month_anchor(int y, int mon) const
	{
		// The sweep passes months from -1 to 13. The wrap has to come before the clamp, so that
		// the length is that of the real month: month 0 of 2024 is December 2023. Day 31 then
		// becomes 30 in April.
		while (mon < 1)
			mon += 12, --y;
		while (mon > 12)
			mon -= 12, ++y;
		return civil({y, mon, std::min(day, ref_month_len(y, mon)), h, mi, 0}) - off;
	}
	// Start of this month's period, and its month.
	void month(int64_t now, int &y, int &mon) const
	{
		// Before the restart of the local month, the running period belongs to the month before.
		// In January this leaves mon at 0 with y unchanged, which month_anchor reads as December
		// of the previous year.
		Civil l = civil_of(now + off);
		y = l.y;
		mon = l.mon;
		if (now < month_anchor(y, mon))
			--mon;
	}
};

class Meter : public ::testing::Test {
protected:
	void SetUp() override
	{
		for (const char *k : kKeys)
			zeltNvramConfig_unset(k);
		set("schedule_daylightadjust", "0");
		// Day 1 is the smallest valid restart day. Left at 0, the month kinds would print a
		// complaint and rewrite the field.
		conf_ = {};
		conf_.restart_day = 1;
		g_tra_conf = &conf_;
	}
	void TearDown() override
	{
		// conf_ dies with the fixture, so the global must not keep pointing at it.
		g_tra_conf = nullptr;
		for (const char *k : kKeys)
			zeltNvramConfig_unset(k);
	}
	static void set(const char *key, const char *value) { ASSERT_EQ(zeltNvramConfig_set(key, value), 0); }
	void restart(int day, int hour, int min, int pm = 0)
	{
		conf_.restart_day = day;
		conf_.restart_hour = hour;
		conf_.restart_min = min;
		conf_.restart_pm = pm;
	}
	// The two slots of kind after calculate_couting_period.
	std::pair<int64_t, int64_t> period(int kind, int64_t now)
	{
		// Kind k owns slots 2k-2 and 2k-1, start and end, so kind 4 uses slots 6 and 7. The slots
		// of the other kinds must still hold the fill value -7 after the call.
		int64_t table[TM_PERIOD_SLOTS];
		std::fill(std::begin(table), std::end(table), -7);
		calculate_couting_period(kind, table, now);
		for (int i = 0; i < TM_PERIOD_SLOTS; ++i) {
			if (i != 2 * kind - 2 && i != 2 * kind - 1) {
				EXPECT_EQ(table[i], -7) << "slot " << i << " of another kind written";
			}
		}
		return {table[2 * kind - 2], table[2 * kind - 1]};
	}

	// A key that a test sets has to be listed here, or its value would leak into the tests that
	// run after it.
	static constexpr const char *kKeys[] = {"time_zone", "timezone_index", "schedule_daylightadjust",
						"dst_range", "gui_region"};
	traffic_meter_conf conf_ = {};
};

TEST(MeterCalendar, MonthLengths)
{
	const unsigned char expect[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
	static_assert(sizeof daysofmon == 12);
	EXPECT_EQ(std::memcmp(daysofmon, expect, 12), 0);
	// mon counts from 0, so 1 is February, and months outside 0 to 11 are expected to give 31.
	// 2100 and 1900 divide by 100 but not by 400, hence 28. INT_MIN + 1900 is -2147481748, which
	// divides by 4 but not by 100, hence 29.
	struct Case {
		int year, mon, days;
	} cases[] = {
		{2000, 1, 29}, {2100, 1, 28}, {1900, 1, 28}, {2024, 1, 29}, {2023, 1, 28}, {1970, 1, 28},
		{2023, 0, 31}, {2023, 3, 30}, {2024, 11, 31}, {2023, -1, 31}, {2023, 12, 31},
		{2023, INT_MIN, 31}, {INT_MAX, 1, 28}, {INT_MIN + 1900, 1, 29}, // year INT_MIN + 1900: leap
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.year << "-" << c.mon);
		EXPECT_EQ(zelt::meter::days_in_month(c.mon, c.year - 1900), c.days);
	}
}

// The configuration record as a C program compiled against the header sees
// it, field by field.
TEST(MeterCalendar, ConfigurationRecordLayout)
{
	const size_t cxx[] = {
		offsetof(traffic_meter_conf, limit_type),	   offsetof(traffic_meter_conf, monthly_limit_mb),
		offsetof(traffic_meter_conf, monthly_limit_hours), offsetof(traffic_meter_conf, restart_hour),
		offsetof(traffic_meter_conf, restart_min),	   offsetof(traffic_meter_conf, restart_pm),
		offsetof(traffic_meter_conf, restart_day),	   offsetof(traffic_meter_conf, warning_margin),
		offsetof(traffic_meter_conf, warning_state),
	};
	// Fixed numbers catch a change that moves a field in C and C++ alike, which comparing the two
	// languages would miss. A new member needs an entry at the same index in cxx, here and in the
	// C helper, and a higher loop bound.
	const size_t expect[] = {0, 8, 16, 20, 24, 28, 32, 40, 48};
	for (int i = 0; i < 9; ++i) {
		SCOPED_TRACE(i);
		EXPECT_EQ(cxx[i], expect[i]);
		EXPECT_EQ(zelt_c_meter_conf_offset(i), expect[i]);
	}
	EXPECT_EQ(sizeof(traffic_meter_conf), 56u);
	EXPECT_EQ(zelt_c_meter_conf_size(), 56u);
}

// Named cases in local civil time, checked under every zone of kZones.
TEST_F(Meter, PeriodsAtTheEdges)
{
	// Kinds 1 to 5 are today, yesterday, the seven days ending with today, this month and last
	// month; end is the first second after the period. Hour 12 with pm set means 24:00, so the
	// anchor of 15 March is 00:00 on the 16th. Noon on the 15th is before it, and the period
	// started at 00:00 on the 15th.
	struct Case {
		const char *what;
		int kind, day, hour, min, pm;
		Civil now, start, end;
	} cases[] = {
		{"this month, mid-March", 4, 1, 0, 0, 0, {2024, 3, 15, 10, 0, 0}, {2024, 3, 1, 0, 0, 0}, {2024, 4, 1, 0, 0, 0}},
		{"this month, exactly at the restart", 4, 1, 0, 0, 0, {2024, 3, 1, 0, 0, 0}, {2024, 3, 1, 0, 0, 0}, {2024, 4, 1, 0, 0, 0}},
		{"this month, a second before", 4, 1, 0, 0, 0, {2024, 2, 29, 23, 59, 59}, {2024, 2, 1, 0, 0, 0}, {2024, 3, 1, 0, 0, 0}},
		{"this month, a second after", 4, 1, 0, 0, 0, {2024, 3, 1, 0, 0, 1}, {2024, 3, 1, 0, 0, 0}, {2024, 4, 1, 0, 0, 0}},
		{"last month, mid-March", 5, 1, 0, 0, 0, {2024, 3, 15, 10, 0, 0}, {2024, 2, 1, 0, 0, 0}, {2024, 3, 1, 0, 0, 0}},
		{"day 31 in April", 4, 31, 0, 0, 0, {2023, 4, 30, 12, 0, 0}, {2023, 4, 30, 0, 0, 0}, {2023, 5, 31, 0, 0, 0}},
		{"day 31, before the April end", 4, 31, 0, 0, 0, {2023, 4, 29, 12, 0, 0}, {2023, 3, 31, 0, 0, 0}, {2023, 4, 30, 0, 0, 0}},
		{"day 31 in leap February", 4, 31, 0, 0, 0, {2024, 2, 29, 12, 0, 0}, {2024, 2, 29, 0, 0, 0}, {2024, 3, 31, 0, 0, 0}},
		{"day 31, last month from leap February", 5, 31, 0, 0, 0, {2024, 2, 29, 12, 0, 0}, {2024, 1, 31, 0, 0, 0}, {2024, 2, 29, 0, 0, 0}},
		{"day 31 in February 2023", 4, 31, 0, 0, 0, {2023, 2, 28, 0, 0, 0}, {2023, 2, 28, 0, 0, 0}, {2023, 3, 31, 0, 0, 0}},
		{"day 31, just before 28 February", 4, 31, 0, 0, 0, {2023, 2, 27, 23, 59, 59}, {2023, 1, 31, 0, 0, 0}, {2023, 2, 28, 0, 0, 0}},
		{"day 31 in March: February's last day", 4, 31, 0, 0, 0, {2024, 3, 15, 0, 0, 0}, {2024, 2, 29, 0, 0, 0}, {2024, 3, 31, 0, 0, 0}},
		{"day 31, last month from March", 5, 31, 0, 0, 0, {2024, 3, 15, 0, 0, 0}, {2024, 1, 31, 0, 0, 0}, {2024, 2, 29, 0, 0, 0}},
		{"day 31 in February 2000", 4, 31, 0, 0, 0, {2000, 2, 29, 12, 0, 0}, {2000, 2, 29, 0, 0, 0}, {2000, 3, 31, 0, 0, 0}},
		{"day 30 on 1 March 2023: 28 February", 4, 30, 0, 0, 0, {2023, 3, 1, 12, 0, 0}, {2023, 2, 28, 0, 0, 0}, {2023, 3, 30, 0, 0, 0}},
		{"day 30 on 1 March 2024: 29 February", 4, 30, 0, 0, 0, {2024, 3, 1, 12, 0, 0}, {2024, 2, 29, 0, 0, 0}, {2024, 3, 30, 0, 0, 0}},
		{"day 30 in mid-February", 4, 30, 0, 0, 0, {2023, 2, 15, 0, 0, 0}, {2023, 1, 30, 0, 0, 0}, {2023, 2, 28, 0, 0, 0}},
		{"day 30, last month from 1 March", 5, 30, 0, 0, 0, {2023, 3, 1, 12, 0, 0}, {2023, 1, 30, 0, 0, 0}, {2023, 2, 28, 0, 0, 0}},
		{"December to January", 4, 15, 8, 30, 0, {2023, 12, 20, 0, 0, 0}, {2023, 12, 15, 8, 30, 0}, {2024, 1, 15, 8, 30, 0}},
		{"January before the restart", 4, 15, 8, 30, 0, {2024, 1, 15, 8, 29, 59}, {2023, 12, 15, 8, 30, 0}, {2024, 1, 15, 8, 30, 0}},
		{"last month from early January", 5, 15, 8, 30, 0, {2024, 1, 10, 0, 0, 0}, {2023, 11, 15, 8, 30, 0}, {2023, 12, 15, 8, 30, 0}},
		{"last month from late January", 5, 15, 8, 30, 0, {2024, 1, 20, 0, 0, 0}, {2023, 12, 15, 8, 30, 0}, {2024, 1, 15, 8, 30, 0}},
		{"today at 07:00, restart 08:00", 1, 1, 8, 0, 0, {2024, 3, 15, 7, 0, 0}, {2024, 3, 14, 8, 0, 0}, {2024, 3, 15, 8, 0, 0}},
		{"today at 09:00", 1, 1, 8, 0, 0, {2024, 3, 15, 9, 0, 0}, {2024, 3, 15, 8, 0, 0}, {2024, 3, 16, 8, 0, 0}},
		{"today exactly at 08:00", 1, 1, 8, 0, 0, {2024, 3, 15, 8, 0, 0}, {2024, 3, 15, 8, 0, 0}, {2024, 3, 16, 8, 0, 0}},
		{"yesterday at 07:00", 2, 1, 8, 0, 0, {2024, 3, 15, 7, 0, 0}, {2024, 3, 13, 8, 0, 0}, {2024, 3, 14, 8, 0, 0}},
		{"this week at 07:00", 3, 1, 8, 0, 0, {2024, 3, 15, 7, 0, 0}, {2024, 3, 8, 8, 0, 0}, {2024, 3, 15, 8, 0, 0}},
		{"today on 1 March 2024 before 08:00", 1, 1, 8, 0, 0, {2024, 3, 1, 7, 59, 59}, {2024, 2, 29, 8, 0, 0}, {2024, 3, 1, 8, 0, 0}},
		{"today on 1 March 2023 before 08:00", 1, 1, 8, 0, 0, {2023, 3, 1, 7, 59, 59}, {2023, 2, 28, 8, 0, 0}, {2023, 3, 1, 8, 0, 0}},
		{"today on 1 May before 08:00", 1, 1, 8, 0, 0, {2023, 5, 1, 0, 0, 0}, {2023, 4, 30, 8, 0, 0}, {2023, 5, 1, 8, 0, 0}},
		{"today on 1 January before 08:00", 1, 1, 8, 0, 0, {2024, 1, 1, 7, 0, 0}, {2023, 12, 31, 8, 0, 0}, {2024, 1, 1, 8, 0, 0}},
		{"week across the year end", 3, 1, 8, 0, 0, {2024, 1, 2, 9, 0, 0}, {2023, 12, 27, 8, 0, 0}, {2024, 1, 3, 8, 0, 0}},
		{"afternoon flag: 8 is 20:00", 1, 1, 8, 0, 1, {2024, 3, 15, 19, 59, 59}, {2024, 3, 14, 20, 0, 0}, {2024, 3, 15, 20, 0, 0}},
		{"afternoon flag, month", 4, 10, 11, 59, 1, {2024, 3, 10, 23, 59, 0}, {2024, 3, 10, 23, 59, 0}, {2024, 4, 10, 23, 59, 0}},
		{"hour 12 with the afternoon flag is 24:00", 1, 1, 12, 0, 1, {2024, 3, 15, 12, 0, 0}, {2024, 3, 15, 0, 0, 0}, {2024, 3, 16, 0, 0, 0}},
		{"restart day ignored for days", 1, 17, 0, 0, 0, {2024, 3, 15, 12, 0, 0}, {2024, 3, 15, 0, 0, 0}, {2024, 3, 16, 0, 0, 0}},
	};
	for (const auto &z : kZones) {
		set("time_zone", z.code);
		for (const auto &c : cases) {
			SCOPED_TRACE(testing::Message() << c.what << ", zone " << z.code);
			restart(c.day, c.hour, c.min, c.pm);
			// Subtracting the offset turns local time into UTC, so one table serves all zones:
			// 10:00 in zone "-5" is 15:00Z. A fixed offset is enough because SetUp switched
			// daylight saving off.
			int64_t now = civil(c.now) - z.offset;
			auto [start, end] = period(c.kind, now);
			EXPECT_EQ(show(start), show(civil(c.start) - z.offset));
			EXPECT_EQ(show(end), show(civil(c.end) - z.offset));
		}
	}
}

// Every kind over month and year ends, leap years, restart days and times,
// at, just before and just after the restart instant, under every zone:
// the same boundaries as the C library's calendar gives, and the periods
// fit together.
TEST_F(Meter, PeriodsAgreeWithAnIndependentCalendar)
{
	const int days[] = {1, 2, 15, 28, 29, 30, 31};
	const struct {
		int h, mi, pm;
	} times[] = {{0, 0, 0}, {8, 30, 0}, {11, 59, 1}};
	const int years[] = {2023, 2024, 2099};
	const int now_days[] = {1, 28, 29, 30, 31};
	const int deltas[] = {-1, 0, 1, 4 * 3600};
	int failures = 0, checked = 0;
	// Reporting stops after ten messages but counting goes on, so one systematic error does not
	// flood the log and the total still appears at the end.
	auto fail = [&](const std::string &what) {
		if (++failures <= 10)
			ADD_FAILURE() << what;
	};
	for (const auto &z : kZones) {
		set("time_zone", z.code);
		for (int day : days)
			for (const auto &tm : times) {
				restart(day, tm.h, tm.mi, tm.pm);
				Ref ref{z.offset, day, tm.h + (tm.pm ? 12 : 0), tm.mi};
				for (int y : years)
					for (int mon = 1; mon <= 12; ++mon)
						for (int nd : now_days) {
							// Without this, civil would turn 30 February into a date in March, and
							// the sweep would test another day than the one chosen.
							if (nd > ref_month_len(y, mon))
								continue;
							for (int dt : deltas) {
								// now lies a second before the restart time on the chosen date,
								// exactly at it, a second after or four hours after. With a
								// restart at 23:59 the last falls on the next local day.
								int64_t now = civil({y, mon, nd, ref.h, ref.mi, 0}) - z.offset + dt;
								std::string at = std::string("zone ") + z.code + " day " +
										 std::to_string(day) + " " +
										 std::to_string(ref.h) + ":" +
										 std::to_string(ref.mi) + " now " + show(now);
								auto today = period(1, now), yesterday = period(2, now),
								     week = period(3, now), month = period(4, now),
								     last = period(5, now);
								++checked;
								int64_t t = ref.today(now);
								if (today != std::make_pair(t, t + kDay))
									fail(at + ": today " + show(today.first) + " want " + show(t));
								if (yesterday != std::make_pair(t - kDay, t))
									fail(at + ": yesterday " + show(yesterday.first));
								if (week != std::make_pair(t - 6 * kDay, t + kDay))
									fail(at + ": week " + show(week.first));
								// mm comes back as 0 for an instant in January before the restart.
								// mm - 1 is then -1, which month_anchor wraps to November: early
								// on 1 January 2023, last month runs from the November to the
								// December anchor of 2022.
								int my, mm;
								ref.month(now, my, mm);
								auto want = std::make_pair(ref.month_anchor(my, mm),
											   ref.month_anchor(my, mm + 1));
								if (month != want)
									fail(at + ": month " + show(month.first) + ".." +
									     show(month.second) + " want " + show(want.first) +
									     ".." + show(want.second));
								if (last != std::make_pair(ref.month_anchor(my, mm - 1), want.first))
									fail(at + ": last month " + show(last.first));
								// Periods are half-open: an instant equal to the start is inside,
								// and one equal to the end belongs to the next period.
								if (!(today.first <= now && now < today.second) ||
								    !(month.first <= now && now < month.second))
									fail(at + ": now outside its period");
							}
						}
			}
	}
	EXPECT_EQ(failures, 0) << "of " << checked;
	// Guards against loops that silently skip their cases. The full count is 10 zones by 7 restart
	// days by 3 times by 160 existing dates by 4 deltas, or 134400.
	EXPECT_GT(checked, 10000);
}

// With daylight saving on, local time follows it but the anchor is read as
// standard time: in summer the boundaries fall an hour later on the clock.
TEST_F(Meter, DaylightSavingAnchorsOnStandardTime)
{
	set("time_zone", "0");
	set("schedule_daylightadjust", "1");
	restart(1, 0, 0);
	// At 23:30Z on 14 July the local clock shows 00:30 on the 15th. The anchor of the 15th, read
	// as standard time, is 00:00Z on the 15th and still ahead, so the period started on the 14th.
	struct Case {
		const char *what;
		int kind;
		Civil now_utc, start_utc, end_utc;
	} cases[] = {
		{"summer day", 1, {2024, 7, 15, 10, 0, 0}, {2024, 7, 15, 0, 0, 0}, {2024, 7, 16, 0, 0, 0}},
		{"summer, local date already the next", 1, {2024, 7, 14, 23, 30, 0}, {2024, 7, 14, 0, 0, 0}, {2024, 7, 15, 0, 0, 0}},
		{"summer month", 4, {2024, 7, 15, 10, 0, 0}, {2024, 7, 1, 0, 0, 0}, {2024, 8, 1, 0, 0, 0}},
		{"winter day", 1, {2024, 1, 15, 10, 0, 0}, {2024, 1, 15, 0, 0, 0}, {2024, 1, 16, 0, 0, 0}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		auto [start, end] = period(c.kind, civil(c.now_utc));
		EXPECT_EQ(show(start), show(civil(c.start_utc)));
		EXPECT_EQ(show(end), show(civil(c.end_utc)));
	}
}

TEST_F(Meter, InvalidRestartDayIsRepairedForMonths)
{
	set("time_zone", "0");
	const int bad[] = {0, 32, -5, INT_MIN, INT_MAX};
	for (int kind : {4, 5})
		for (int day : bad) {
			SCOPED_TRACE(testing::Message() << "kind " << kind << " day " << day);
			// Set again on each pass, because the call under test changes the field to 1.
			restart(day, 0, 0);
			testing::internal::CaptureStdout();
			auto p = period(kind, civil({2024, 3, 15, 10, 0, 0}));
			std::string out = testing::internal::GetCapturedStdout();
			// The message carries the rejected value, and comparing the whole capture also shows
			// that it is printed once with nothing around it.
			EXPECT_EQ(out, "TM: g_tra_conf->restart_day=" + std::to_string(day) + " incorrect!\n");
			EXPECT_EQ(conf_.restart_day, 1);
			int64_t mar = civil({2024, 3, 1, 0, 0, 0});
			EXPECT_EQ(p, kind == 4 ? std::make_pair(mar, civil({2024, 4, 1, 0, 0, 0}))
					       : std::make_pair(civil({2024, 2, 1, 0, 0, 0}), mar));
		}
	// Days and weeks do not read the restart day: nothing said, nothing changed.
	for (int kind : {1, 2, 3}) {
		SCOPED_TRACE(kind);
		restart(0, 0, 0);
		testing::internal::CaptureStdout();
		period(kind, civil({2024, 3, 15, 10, 0, 0}));
		EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
		EXPECT_EQ(conf_.restart_day, 0);
	}
}

TEST_F(Meter, NothingChangesWithoutAKindOrConfiguration)
{
	set("time_zone", "8");
	int64_t table[TM_PERIOD_SLOTS];
	// These are the neighbours of the valid range 1 to 5 and the extremes of int. By the slot rule
	// kind 0 would mean slots -2 and -1, outside the table, so such kinds must be turned away
	// before anything is stored.
	for (int kind : {0, 6, -1, INT_MIN, INT_MAX}) {
		SCOPED_TRACE(kind);
		std::fill(std::begin(table), std::end(table), 42);
		calculate_couting_period(kind, table, 1700000000);
		EXPECT_TRUE(std::all_of(std::begin(table), std::end(table), [](int64_t v) { return v == 42; }));
	}
	// Kind and configuration are valid for this call, so the null table alone has to stop it.
	calculate_couting_period(1, nullptr, 1700000000);
	g_tra_conf = nullptr;
	std::fill(std::begin(table), std::end(table), 42);
	for (int kind = 1; kind <= 5; ++kind)
		calculate_couting_period(kind, table, 1700000000);
	EXPECT_TRUE(std::all_of(std::begin(table), std::end(table), [](int64_t v) { return v == 42; }));
}

// Hostile settings and instants: defined arithmetic (the sanitizer build
// checks), and both slots written.
TEST_F(Meter, HostileSettingsAndInstants)
{
	// The extremes leave no room for the zone offset: INT64_MIN plus -12 hours does not fit in 64
	// bits, so plain signed addition would overflow.
	const int64_t nows[] = {INT64_MIN, INT64_MAX, -1, 0, int64_t{1} << 32, 4102444799};
	const int values[] = {INT_MIN, -1, 0, 59, INT_MAX};
	set("time_zone", "-12");
	for (int v : values)
		for (int64_t now : nows)
			for (int kind = 1; kind <= 5; ++kind) {
				SCOPED_TRACE(testing::Message() << "value " << v << " now " << now << " kind " << kind);
				conf_ = {};
				conf_.restart_hour = v;
				conf_.restart_min = v;
				conf_.restart_pm = v;
				// 31 is a valid day, so the repair and its message stay out of this test.
				conf_.restart_day = 31;
				int64_t table[TM_PERIOD_SLOTS];
				std::fill(std::begin(table), std::end(table), 42);
				calculate_couting_period(kind, table, now);
				EXPECT_FALSE(table[2 * kind - 2] == 42 && table[2 * kind - 1] == 42);
			}
}

TEST_F(Meter, WarningTexts)
{
	// States 1 and 2 announce the margin, 3 and 4 the limit, and the other states tried write
	// nothing. Type 1 selects Minutes for the margin and Hours for the limit; types -1, 0 and 2
	// select MBytes. A margin beyond int is clamped, so 2 to the power 40 prints as 2147483647.
	struct Case {
		int state, type;
		int64_t margin;
		uint64_t volume;
		int hours;
		const char *text; // nullptr: output untouched
	} cases[] = {
		{1, 1, 30, 0, 0, "[Traffic Meter] The counter is 30 Minutes before the monthly limit is reached,"},
		{2, 1, 0, 0, 0, "[Traffic Meter] The counter is 0 Minutes before the monthly limit is reached,"},
		{1, 0, 500, 0, 0, "[Traffic Meter] The counter is 500 MBytes before the monthly limit is reached,"},
		{2, 2, -7, 0, 0, "[Traffic Meter] The counter is -7 MBytes before the monthly limit is reached,"},
		{1, 0, int64_t{1} << 40, 0, 0,
		 "[Traffic Meter] The counter is 2147483647 MBytes before the monthly limit is reached,"},
		{2, 1, INT64_MIN, 0, 0,
		 "[Traffic Meter] The counter is -2147483648 Minutes before the monthly limit is reached,"},
		{3, 1, 0, 0, 720, "[Traffic Meter] The monthly limit (720 Hours) has been reached,"},
		{4, 1, 0, 0, INT_MIN, "[Traffic Meter] The monthly limit (-2147483648 Hours) has been reached,"},
		{3, 0, 0, 20000, 0, "[Traffic Meter] The monthly limit (20000 MBytes) has been reached,"},
		{4, -1, 0, UINT64_MAX, 0,
		 "[Traffic Meter] The monthly limit (18446744073709551615 MBytes) has been reached,"},
		{0, 1, 30, 20000, 720, nullptr},
		{5, 0, 30, 20000, 720, nullptr},
		{-1, 0, 30, 20000, 720, nullptr},
		{INT_MAX, 1, 30, 20000, 720, nullptr},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "state " << c.state << " type " << c.type);
		conf_.warning_state = c.state;
		conf_.limit_type = c.type;
		conf_.warning_margin = c.margin;
		conf_.monthly_limit_mb = c.volume;
		conf_.monthly_limit_hours = c.hours;
		// The fill '#' occurs in none of the texts, so a state without a message is caught even if
		// it writes just a terminator.
		char out[TM_WARNING_MSG_MAX + 8];
		std::memset(out, '#', sizeof out);
		genWarningMsg(out);
		if (c.text) {
			EXPECT_STREQ(out, c.text);
			EXPECT_LT(std::strlen(c.text), size_t{TM_WARNING_MSG_MAX});
		} else {
			EXPECT_TRUE(std::all_of(std::begin(out), std::end(out), [](char ch) { return ch == '#'; }));
		}
	}
	genWarningMsg(nullptr);
	g_tra_conf = nullptr;
	char out[4] = "abc";
	genWarningMsg(out);
	EXPECT_STREQ(out, "abc");
}

TEST_F(Meter, DateStrings)
{
	// Of the regions tried, only the exact "German" gives day.month.year; "german", "English" and
	// an empty one give month/day/year. Seconds are dropped, not rounded: 13:05:59 prints as
	// 13:05. In zone "55", 18:45 on 31 December plus 5 h 30 min is 00:15 on 1 January.
	struct Case {
		const char *zone, *region;
		Civil utc;
		const char *long_form, *short_form;
	} cases[] = {
		{"0", "", {2024, 2, 29, 13, 5, 59}, "Thursday, 29 Feb 2024 13:05", "[13:05, 02/29/2024]"},
		{"0", "German", {2024, 2, 29, 13, 5, 59}, "Thursday, 29 Feb 2024 13:05", "[13:05, 29.02.2024]"},
		{"55", "English", {2023, 12, 31, 18, 45, 0}, "Monday, 01 Jan 2024 00:15", "[00:15, 01/01/2024]"},
		{"-5", "German", {2024, 1, 1, 3, 0, 0}, "Sunday, 31 Dec 2023 22:00", "[22:00, 31.12.2023]"},
		{"101", "german", {1970, 1, 1, 0, 0, 0}, "Thursday, 01 Jan 1970 10:00", "[10:00, 01/01/1970]"},
		{"0", "", {2024, 3, 2, 0, 0, 0}, "Saturday, 02 Mar 2024 00:00", "[00:00, 03/02/2024]"},
		{"0", "", {2024, 3, 3, 9, 9, 0}, "Sunday, 03 Mar 2024 09:09", "[09:09, 03/03/2024]"},
		{"0", "", {2024, 3, 4, 0, 0, 0}, "Monday, 04 Mar 2024 00:00", "[00:00, 03/04/2024]"},
		{"0", "", {2024, 3, 5, 0, 0, 0}, "Tuesday, 05 Mar 2024 00:00", "[00:00, 03/05/2024]"},
		{"0", "", {2024, 3, 6, 0, 0, 0}, "Wednesday, 06 Mar 2024 00:00", "[00:00, 03/06/2024]"},
		{"0", "", {2024, 3, 8, 0, 0, 0}, "Friday, 08 Mar 2024 00:00", "[00:00, 03/08/2024]"},
		{"0", "", {2099, 9, 30, 23, 59, 0}, "Wednesday, 30 Sep 2099 23:59", "[23:59, 09/30/2099]"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.long_form);
		set("time_zone", c.zone);
		set("gui_region", c.region);
		char a[TM_TIME_STRING_MAX], b[TM_TIME_STRING2_MAX];
		cal_time_to_string(civil(c.utc), a);
		cal_time_to_string2(civil(c.utc), b);
		EXPECT_STREQ(a, c.long_form);
		EXPECT_STREQ(b, c.short_form);
	}
	// Any instant fits the documented sizes.
	set("gui_region", "German");
	for (int64_t t : {INT64_MIN, INT64_MAX, int64_t{-1}, int64_t{0xFFFFFFFF}}) {
		SCOPED_TRACE(t);
		// The extra byte past the stated size holds 'x', and a terminator written one place too
		// far would replace it. These instants have no expected text; what counts is that the
		// result fits.
		char a[TM_TIME_STRING_MAX + 1], b[TM_TIME_STRING2_MAX + 1];
		a[TM_TIME_STRING_MAX] = b[TM_TIME_STRING2_MAX] = 'x';
		cal_time_to_string(t, a);
		cal_time_to_string2(t, b);
		EXPECT_EQ(a[TM_TIME_STRING_MAX], 'x');
		EXPECT_EQ(b[TM_TIME_STRING2_MAX], 'x');
		EXPECT_LT(std::strlen(a), size_t{TM_TIME_STRING_MAX});
		EXPECT_LT(std::strlen(b), size_t{TM_TIME_STRING2_MAX});
	}
	// A null buffer must be tolerated; getting past both calls without a crash is the check.
	cal_time_to_string(0, nullptr);
	cal_time_to_string2(0, nullptr);
}

} // namespace
