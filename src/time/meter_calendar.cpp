// The traffic meter's periods: days begin at the restart time, months at the
// restart time on the restart day. Local time and its conversion back to UTC
// are the zone functions' (my_localtime_r, my_mktime_bytimezone).
#include "time/meter.hpp"

#include "zelt/meter.h"
#include "zelt/timezone.h"

#include <algorithm>
#include <climits>

namespace zelt::meter {

namespace {

constexpr int64_t kDay = 86400;

int clamp_int(int64_t v)
{
	return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// The restart day in month mon of year: the configured day, or the month's
// last day when the month is shorter (31 asks for that explicitly).
int restart_day_in(const Restart &r, int mon, int year)
{
	return std::min(r.day, days_in_month(mon, year));
}

// The restart time on the day of l, read as local standard time.
int64_t anchor(struct tm l, const Restart &r)
{
	l.tm_hour = r.hour;
	l.tm_min = r.minute;
	l.tm_sec = 0;
	return static_cast<int64_t>(my_mktime_bytimezone(&l));
}

struct tm previous_day(struct tm l)
{
	if (l.tm_mday > 1) {
		--l.tm_mday;
		return l;
	}
	if (l.tm_mon > 0) {
		--l.tm_mon;
	} else {
		l.tm_mon = 11;
		--l.tm_year;
	}
	l.tm_mday = days_in_month(l.tm_mon, l.tm_year);
	return l;
}

// l moved by one month (step -1 or +1), on that month's restart day.
struct tm shift_month(struct tm l, int step, const Restart &r)
{
	l.tm_mon += step;
	if (l.tm_mon < 0) {
		l.tm_mon = 11;
		--l.tm_year;
	} else if (l.tm_mon > 11) {
		l.tm_mon = 0;
		++l.tm_year;
	}
	l.tm_mday = restart_day_in(r, l.tm_mon, l.tm_year);
	return l;
}

} // namespace

int days_in_month(int mon, int year)
{
	if (mon < 0 || mon > 11)
		return 31;
	if (mon == 1) {
		int64_t y = static_cast<int64_t>(year) + 1900;
		bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
		return leap ? 29 : 28;
	}
	return daysofmon[mon];
}

Restart restart_of(const traffic_meter_conf &conf)
{
	Restart r;
	r.hour = clamp_int(static_cast<int64_t>(conf.restart_hour) + (conf.restart_pm ? 12 : 0));
	r.minute = conf.restart_min;
	r.day = conf.restart_day;
	return r;
}

std::optional<Period> period_of(int kind, int64_t now, const Restart &r)
{
	if (kind < TM_PERIOD_TODAY || kind > TM_PERIOD_LAST_MONTH)
		return std::nullopt;
	time_t t_now = static_cast<time_t>(now);
	struct tm l = {};
	my_localtime_r(&t_now, &l);

	if (kind <= TM_PERIOD_THIS_WEEK) {
		int64_t t = anchor(l, r);
		if (now < t)
			t = anchor(previous_day(l), r);
		if (kind == TM_PERIOD_TODAY)
			return Period{t, t + kDay};
		if (kind == TM_PERIOD_YESTERDAY)
			return Period{t - kDay, t};
		return Period{t - 6 * kDay, t + kDay};
	}

	l.tm_mday = restart_day_in(r, l.tm_mon, l.tm_year);
	int64_t t = anchor(l, r);
	if (now < t) {
		l = shift_month(l, -1, r);
		t = anchor(l, r);
	}
	if (kind == TM_PERIOD_THIS_MONTH)
		return Period{t, anchor(shift_month(l, 1, r), r)};
	return Period{anchor(shift_month(l, -1, r), r), t};
}

} // namespace zelt::meter
