// Traffic meter: the calendar of its periods, its texts and its storage
// file, behind the C entries of zelt/meter.h.
#pragma once
#include "core/internal.hpp"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

struct traffic_meter_conf;

namespace zelt::meter {

// Length of month mon (0-11) of year (since 1900) in the Gregorian
// calendar; a month outside 0-11 counts 31 days.
int days_in_month(int mon, int year);

// The restart time of the configuration: hour with the afternoon flag
// applied, minute, and day of month (1-31; 31 and any day past a month's
// end mean its last day).
struct Restart {
	int hour = 0;
	int minute = 0;
	int day = 1;
};
Restart restart_of(const traffic_meter_conf &conf);

struct Period {
	int64_t start = 0;
	int64_t end = 0;
};
// The period of kind (1-5) that the instant now lies in, in UTC seconds;
// nullopt for another kind. Uses the zone settings in NVRAM.
std::optional<Period> period_of(int kind, int64_t now, const Restart &r);

// The warning text of the configuration's state, nullopt for no warning.
std::optional<std::string> warning_text(const traffic_meter_conf &conf);
// "Weekday, DD Mon YYYY hh:mm" of a broken-down local time.
std::string long_date(const struct tm &l);
// "[hh:mm, DD.MM.YYYY]" (German) or "[hh:mm, MM/DD/YYYY]".
std::string short_date(const struct tm &l, bool german);

// tm_write and sysFlashSectorErase.
int write_meter_file(const char *path, int offset, const void *data, int len);
int erase_meter_file(const char *path);

} // namespace zelt::meter
