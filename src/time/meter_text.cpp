// The traffic meter's warning texts and the two date formats of its pages.
#include "time/meter.hpp"

#include "zelt/meter.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <climits>
#include <cstdio>

namespace zelt::meter {

namespace {

// Indexed by tm_wday, where 0 is Sunday, so the order must stay.
constexpr const char *kWeekdays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
				      "Thursday", "Friday", "Saturday"};
constexpr const char *kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
				     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *fmt, ...)
{
	char buf[128];
	va_list ap;
	va_start(ap, fmt);
	int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
	va_end(ap);
	if (n < 0)
		return std::string();
	// vsnprintf returns the length the whole text would need, which can exceed what buf holds. The
	// minimum keeps the copy inside buf: a text of 200 characters comes back as its first 127.
	return std::string(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1));
}

int clamp_int(int64_t v)
{
	return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

} // namespace

std::optional<std::string> warning_text(const traffic_meter_conf &conf)
{
	bool time_limit = conf.limit_type == 1;
	// States 1 and 2 announce the remaining margin, 3 and 4 the limit itself. Limit type 1 counts
	// time, with the margin in minutes but the limit in hours; other types count megabytes.
	switch (conf.warning_state) {
	case 1:
	case 2:
		// The margin is shown as an int, as the pages have always shown it;
		// a margin past that range is clamped rather than cut.
		return format(time_limit ? "[Traffic Meter] The counter is %d Minutes before the "
					   "monthly limit is reached,"
					 : "[Traffic Meter] The counter is %d MBytes before the "
					   "monthly limit is reached,",
			      clamp_int(conf.warning_margin));
	case 3:
	case 4:
		if (time_limit)
			return format("[Traffic Meter] The monthly limit (%d Hours) has been reached,",
				      conf.monthly_limit_hours);
		return format("[Traffic Meter] The monthly limit (%" PRIu64 " MBytes) has been reached,",
			      conf.monthly_limit_mb);
	default:
		// With no text to show, genWarningMsg leaves its caller's buffer as it was.
		return std::nullopt;
	}
}

std::string long_date(const struct tm &l)
{
	// An index outside the table gives an empty name instead of a read past its end.
	const char *wday = l.tm_wday >= 0 && l.tm_wday < 7 ? kWeekdays[l.tm_wday] : "";
	const char *mon = l.tm_mon >= 0 && l.tm_mon < 12 ? kMonths[l.tm_mon] : "";
	// tm_year counts from 1900: year 124, month 0, day 5, weekday 5 at 9:07 gives "Friday, 05 Jan
	// 2024 09:07".
	return format("%s, %02d %s %04d %02d:%02d", wday, l.tm_mday, mon, l.tm_year + 1900, l.tm_hour,
		      l.tm_min);
}

std::string short_date(const struct tm &l, bool german)
{
	int year = l.tm_year + 1900;
	// tm_mon counts from 0, hence the + 1. The same 5 January 2024 reads "[09:07, 05.01.2024]" in
	// German and "[09:07, 01/05/2024]" otherwise.
	if (german)
		return format("[%02d:%02d, %02d.%02d.%04d]", l.tm_hour, l.tm_min, l.tm_mday, l.tm_mon + 1,
			      year);
	return format("[%02d:%02d, %02d/%02d/%04d]", l.tm_hour, l.tm_min, l.tm_mon + 1, l.tm_mday, year);
}

} // namespace zelt::meter
