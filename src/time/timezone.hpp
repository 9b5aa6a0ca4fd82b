// Time zones and local time: the pure computations behind the C entries of
// zelt/timezone.h. Settings come in as values, so everything here is
// testable without NVRAM or system calls.
#pragma once
#include "core/internal.hpp"

#include "time/tz_tables.hpp"

#include <cstdint>
#include <ctime>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::time {

// The zone settings as stored in NVRAM.
struct ZoneSettings {
	int zone = 0;          // "time_zone"
	int dst = 0;           // "schedule_daylightadjust" as a number
	int index = 0;         // "timezone_index"
	int zone_x = 0;        // "time_zone_x"
	std::string dst_range; // "dst_range", at most kDstRangeMax characters
};
constexpr size_t kDstRangeMax = 255;

// What my_localtime_r reads: "time_zone", "schedule_daylightadjust",
// "timezone_index" and "dst_range" (cut to kDstRangeMax).
struct ZoneKeys {
	int zone = 0, dst = 0, index = 0;
	std::string dst_range;
};
// The current values: read again only when the store changed (always, with
// an NVRAM library that cannot tell). Valid until the next call.
const ZoneKeys &zone_keys();

// atoi without undefined behaviour: leading blanks, a sign, digits; values
// beyond the int range are clamped.
int parse_int(const char *text);

// Offset in seconds of a zone code (101 = +10:00, -19..19 hours, else tenths).
int64_t zone_offset(int code);

// Year (since 1900) leap by the library's rule (every fourth year).
inline bool leap_year(int64_t year) { return year % 4 == 0; }
// Length of month mon (0-11) in year; months outside 0-11 count 31 days.
int month_days(int mon, int64_t year);

// Seconds since 1970 of tm taken as UTC, modulo 2^32.
uint32_t mktime32(const struct tm &tm);
// a - b of the first unequal field (year .. second), clamped to int.
int compare_tm(const struct tm &a, const struct tm &b);

// Broken-down time of u seconds since 1970 (the library's calendar).
struct tm breakdown(uint32_t u);

// "dst_range": the two points with the week still unresolved.
struct DstPoint {
	int mon = 0;
	int week = 0; // weekday form: week 1-5, else the day; date form: the day
	int wday = 0;
	int hour = 0, min = 0, sec = 0;
};
struct DstRange {
	bool weekday_form = false;
	DstPoint start, end;
};
// Parses either form (fields of one or two digits); nullopt when neither.
std::optional<DstRange> parse_dst_range(std::string_view text);

// Day of month of the w-th (5 = last) weekday x of month mon, anchored on
// today's weekday and day of month.
int week_rule_day(int mon, int week, int x, const struct tm &today);

// The DST points of the current year as broken-down local standard times,
// or nullopt when the settings give no DST.
struct DstPoints {
	struct tm start, end;
};
std::optional<DstPoints> dst_points(const struct tm &now, int64_t offset, int index,
				   std::string_view dst_range);
// Whether standard local time now lies strictly between the points.
bool between(const DstPoints &p, const struct tm &now);
// Whether standard local time now lies inside daylight saving.
bool in_dst(const struct tm &now, int64_t offset, int index, std::string_view dst_range);

// Local time of t for a zone code, a DST flag (1 = on), the UI index and
// the "dst_range" text.
struct tm local_time(time_t t, int zone, int dst, int index, std::string_view dst_range);
inline struct tm local_time(time_t t, const ZoneSettings &s)
{
	return local_time(t, s.zone, s.dst, s.index, s.dst_range);
}

// local_time with memory of the last settings and day: same results, but on
// time-ordered instants the DST rule is evaluated once per day. Any change
// of the settings is noticed (they are compared on every call).
class LocalTimeCache {
public:
	struct tm convert(time_t t, int zone, int dst, int index, std::string_view dst_range);

private:
	struct tm day_breakdown(uint32_t u);

	// The transition points depend on the year and on the weekday the month
	// begins with (the week rule anchors on today), so they hold for a whole
	// month: kept per month, as ordered keys of their fields (year, month,
	// day, hour, minute, second), compared as compare_tm compares.
	struct MonthRule {
		int32_t month = -1; // year * 12 + month of the entry; -1 none
		bool any = false;   // the settings give DST points at all
		bool packed = false; // both points fit the key form (else computed per call)
		uint64_t start = 0, end = 0;
	};
	static constexpr size_t kMonths = 128; // ten years and more, direct-mapped
	bool in_dst_now(const struct tm &now, int64_t offset);

	bool key_valid_ = false;
	int zone_ = 0, dst_ = 0, index_ = 0;
	std::string range_;
	std::array<MonthRule, kMonths> months_{};
	bool bd_valid_ = false;
	uint32_t bd_day_ = 0;
	struct tm bd_ = {};
};

// The POSIX TZ string of the settings (at most 99 characters).
constexpr size_t kTzMax = 99;
std::string tz_string(int zone, int index, bool dst, int zone_x);

// Index into the UI's zone list for a zone code.
int zone_index(int code);
// Whether offset equals an entry of index_mapping_zone.
bool in_zone_list(float offset);
// The normalised zone text for "time_zone"; nullopt for a text that is no
// zone (NULL, empty, not a number).
std::optional<std::string> normalise_zone_text(const char *text);

// set_dst_for_kernel: the new minutes west for the kernel, or nullopt when
// it stays. local is my_mktime of the local time of now.
std::optional<int> kernel_minuteswest(int64_t now, int minuteswest, int64_t local);
// The firmware-check stamp of now under the settings.
int64_t current_stamp(time_t now, const ZoneSettings &s);
// current_stamp of now under the NVRAM settings (setCurrentTimeStamp's and
// the mesh configuration timestamp's value).
int64_t stamp_now();
// The "date MMDDhhmmYYYY.ss" line for a build date ("Mmm dd yyyy") and time
// ("hh:mm:ss"); nullopt when the month is not recognised.
std::optional<std::string> build_date_command(const char *date, const char *time);

} // namespace zelt::time
