// Traffic-meter calendar: period boundaries anchored on the restart time.
// The conversions between UTC and local time come in as functions, so the
// calendar is testable without NVRAM.
#pragma once
#include "core/internal.hpp"

#include "zelt/meter.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace zelt::time {

using ToLocal = std::function<struct tm(int64_t)>;
using ToUtc = std::function<int64_t(const struct tm &)>;

// Days of month mon (0-11) of year (since 1900) by the Gregorian rule.
int meter_month_days(int mon, int year);

// Fills the two entries of kind; false (nothing changed) for other kinds.
// Repairs an invalid restart day in conf (to 1) with the message.
bool meter_period(int kind, traffic_meter_conf &conf, int64_t now, const ToLocal &to_local,
		  const ToUtc &to_utc, int64_t period[10]);

// The warning text for conf, or "" when its state asks for none.
std::string meter_warning(const traffic_meter_conf &conf);

// The two date forms of the meter's pages, from a broken-down local time.
std::string meter_date_long(const struct tm &tm);
std::string meter_date_short(const struct tm &tm, bool german);

} // namespace zelt::time
