/* Time zones, daylight saving and local time without a zone database. */
#ifndef ZELT_TIMEZONE_H
#define ZELT_TIMEZONE_H

#include <stddef.h>
#include <time.h>

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/*
 * Zone code: NVRAM "time_zone", the offset from UTC, east positive. 101 is
 * +10:00; -19..19 are whole hours; any other value counts tenths of an hour
 * (-35 = -3:30, 55 = +5:30, 95 = +9:30, and 100 = +10:00 here).
 *
 * Daylight saving: with "schedule_daylightadjust" "1", local time follows
 * the user's "dst_range" ("Mm.w.d/hh:mm:ss,Mm.w.d/hh:mm:ss", month 0-based,
 * week 5 = last, a week outside 1-5 is the day itself; or the date form
 * "Mm.d/hh:mm:ss,Mm.d/hh:mm:ss"), else a built-in rule chosen by the offset:
 *   +10:00..+12:00          last Sunday of October .. last Sunday of March
 *   -10:00..-4:00 (excl.),
 *   and -3:30               second Sunday of March .. first Sunday of November
 *                           (none when "timezone_index" is 9)
 *   -3:00..+2:00            last Sunday of March .. last Sunday of October
 * Both points are 02:00 local standard time; exactly at a point is standard
 * time. The C library, given the TZ string of getTimeZoneString, reads the
 * end point as 02:00 daylight time, one hour earlier, and starts daylight
 * time exactly at the start point. It also differs for the zones whose TZ
 * string has other rules or none: codes 10, 11, 12 (the TZ string starts in
 * October or September and ends in April), 100 (TZ string of +1:00), 101
 * (TZ string without DST), -35 (TZ rules at 00:01), -11, -12 and -13..-19,
 * 14..19 (TZ string with the March-October rule, local time without DST).
 * Years count every fourth year as leap: valid for 1970-2099.
 */

/* Seconds since 1970 of tm read as UTC (year, month 0-11, day, h:m:s), in
 * 32-bit unsigned arithmetic; no normalisation (a month past 11 adds the
 * twelve months only). NULL gives 0. */
ZELT_API time_t my_mktime(const struct tm *tm);
/* Local standard time to UTC: my_mktime minus the offset of "time_zone"
 * (DST ignored), in 64-bit arithmetic (may be negative). NULL gives 0. */
ZELT_API time_t my_mktime_bytimezone(const struct tm *tm);
/* a - b of the first unequal field of year, month, day, hour, minute,
 * second (clamped to the int range); 0 when all six agree. A NULL record
 * sorts before any other. */
ZELT_API int tm_compare(const struct tm *a, const struct tm *b);
/* Local time of *t for a zone code and a DST flag (1 = follow the DST rule)
 * into *out, which is cleared first; tm_isdst stays 0. "timezone_index" and
 * "dst_range" come from NVRAM. "dst_range" fields have one or two digits
 * (no sign or blank); text after the second point is ignored; a month
 * outside 0-11 counts 31 days. Nothing on NULL. */
ZELT_API void my_localtimebytz_r(const time_t *t, struct tm *out, int zone, int dst);
/* my_localtimebytz_r with "time_zone" and "schedule_daylightadjust".
 * Returns out, or NULL when t or out is NULL. */
ZELT_API struct tm *my_localtime_r(const time_t *t, struct tm *out);
/* The current local time formatted with strftime into buf; returns
 * strftime's count (0 on NULL arguments). */
ZELT_API size_t getCurrentTimeString(char *buf, size_t size, const char *format);

/* Keeps the kernel's time-zone offset in step with DST, checked once per
 * half hour and process. The kernel's zone is read and set by the system
 * calls themselves (the C library no longer reports it). Needs CAP_SYS_TIME
 * to take effect. */
ZELT_API void set_dst_for_kernel(void);
/* The POSIX TZ string of the zone settings, copied with truncation into buf
 * (NULL or size <= 0: nothing copied); returns the string's full length. */
ZELT_API int getTimeZoneString(char *buf, int size);
/* Exports the TZ string: "/tmp/TZ" and the process's TZ variable. Returns
 * setenv's result. */
ZELT_API int sys_set_timezone(void);
/* Writes the TZ string into "/tmp/TZ" and runs "date -k"; returns its wait
 * status as system() gives it. "/tmp/TZ" (the string and a newline) is
 * written directly, replaced whole, by both exporters. */
ZELT_API int setTimezone(void);
/* 1 when offset (zone-code units) is one of index_mapping_zone, else 0. */
ZELT_API int is_in_timezone_list(float offset);
/* Writes the UI zone-list index of "time_zone" as decimal text into dest
 * (at most 3 bytes); returns dest (NULL stays NULL). */
ZELT_API char *getTimeZoneIndex(char *dest);
/* Normalises the zone text in place (its buffer holds at least 4 bytes; it
 * is written only when the text changes) and stores it in "time_zone" with
 * "timezone_index" and "time_zone_state" "AutoConfigured". A text whose
 * value is in the zone list is stored as given. 1 when "time_zone" changed,
 * else 0 (NULL, empty or NaN: 0). Not committed. */
ZELT_API int set_timezone_to_nvram(char *zone);
/* 1 once network time was obtained ("/tmp/timesync" readable), else 0. */
ZELT_API int ntpTimeUpdated(void);
/* Sets the clock to the library's build date and time with "date"; 0, or 1
 * when the build month is not recognised (or a field is not digits). */
ZELT_API int ntpDateReplace(void);
/* Seconds since boot. */
ZELT_API long sys_uptime(void);
/* Stores the current local-time stamp in "check_fw_timestamp" as "%d" of
 * an int, as its readers expect (not committed). */
ZELT_API void setCurrentTimeStamp(void);

/* Offsets (zone-code units) of the 45 entries of the UI's zone list. */
ZELT_API extern const float index_mapping_zone[45];

ZELT_END_DECLS

#endif
