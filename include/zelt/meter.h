/* Traffic-meter accounting periods, warning texts, dates and the meter's
 * storage file.
 *
 * Times are UTC seconds; local time is that of NVRAM "time_zone" (and its
 * DST setting) as my_localtime_r gives it.
 */
#ifndef ZELT_METER_H
#define ZELT_METER_H

#include <stdint.h>

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* The fields of the daemon's configuration record this library reads (and,
 * for an invalid restart day, repairs), in record order. */
struct traffic_meter_conf {
	int32_t limit_kind;      /* 1: connection-time limit, other: volume */
	uint64_t volume_limit;   /* MBytes a month */
	int32_t time_limit;      /* hours a month */
	int32_t restart_hour;    /* 12 is added when restart_pm is set */
	int32_t restart_minute;
	int32_t restart_pm;
	int32_t restart_day;     /* 1-30, or 31: the last day of each month */
	int64_t warning_margin;  /* MBytes or minutes before the limit */
	int32_t warning_state;   /* 1, 2: limit approaching; 3, 4: reached */
};

/* Set by the traffic-meter daemon to its own records; only g_tra_conf is
 * read here (nothing is done while it is NULL). */
ZELT_API extern struct traffic_meter_conf *g_tra_conf;
ZELT_API extern void *g_tra_statistics;
ZELT_API extern void *g_tra_statistics_flash;
ZELT_API extern void *g_tra_stop;
ZELT_API extern void *g_today_ram;
ZELT_API extern void *g_today_last_update;
ZELT_API extern void *g_record_info1;
ZELT_API extern void *g_record_info2;
ZELT_API extern void *g_curr_conn;

/* Month lengths of a common year. */
ZELT_API extern const unsigned char daysofmon[12];

/* Period kinds and the entries of the ten-entry period table they fill:
 * 1 today [0],[1]; 2 yesterday [2],[3]; 3 this week [4],[5]; 4 this month
 * [6],[7]; 5 last month [8],[9] (start, end). Other kinds change nothing.
 * A restart day outside 1-31 is set to 1 in g_tra_conf, with a message. */
ZELT_API void calculate_couting_period(int kind, int64_t *period, int64_t now);
/* The warning text of g_tra_conf's warning state into out (at least 128
 * bytes); out untouched when there is no warning (or no configuration). */
ZELT_API void genWarningMsg(char *out);
/* "Sunday, 05 Jan 2025 08:30" (local time) into out (at least 64 bytes). */
ZELT_API void cal_time_to_string(int64_t t, char *out);
/* "[08:30, 01/05/2025]" (month/day), or "[08:30, 05.01.2025]" when NVRAM
 * "gui_region" is "German", into out (at least 64 bytes). */
ZELT_API void cal_time_to_string2(int64_t t, char *out);

/* Writes length bytes at offset into the 0x30000-byte meter file at path
 * (created filled with 0xFF when missing), then syncs it. 0, or -1 when the
 * range passes the end of the file or a step fails. */
ZELT_API int tm_write(const char *path, int offset, const void *data, int length);
/* Fills the meter file with 0xFF. 0; after a failure, the length of the
 * message printed (non-zero). */
ZELT_API int sysFlashSectorErase(const char *path);

ZELT_END_DECLS

#endif
