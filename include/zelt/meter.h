/* Traffic-meter accounting periods, warning texts, date formats and the
 * meter's storage file. The daemon owns the counters and the configuration;
 * it points the g_ variables below at its own records. */
#ifndef ZELT_METER_H
#define ZELT_METER_H

#include <stdint.h>

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/*
 * The configuration record as this library reads and writes it: these
 * fields, in this order, at their given widths, with the C compiler's
 * natural alignment (no packing: 4 bytes of padding after limit_type and
 * after restart_day, 56 bytes in all on the router's 64-bit and 32-bit ARM
 * ABIs). Only these fields are declared; the daemon's record starts with
 * them.
 */
struct traffic_meter_conf {
	int32_t limit_type;          /* 1: connection-time limit, else volume */
	uint64_t monthly_limit_mb;   /* volume limit, MBytes */
	int32_t monthly_limit_hours; /* time limit, hours */
	int32_t restart_hour;        /* restart time: hour (+12 with restart_pm) */
	int32_t restart_min;         /* restart time: minute */
	int32_t restart_pm;          /* non-zero: add 12 to restart_hour */
	int32_t restart_day;         /* 1-30, or 31 for the last day of a month */
	int64_t warning_margin;      /* warn this far before the limit (MBytes or minutes) */
	int32_t warning_state;       /* 1, 2: limit approaching; 3, 4: reached */
};

/* Process-wide pointers the daemon sets to its own records. Only
 * g_tra_conf is read here (NULL: the functions below do nothing); the
 * layout of the others is the daemon's. */
ZELT_API extern struct traffic_meter_conf *g_tra_conf;
ZELT_API extern void *g_tra_statistics;
ZELT_API extern void *g_tra_statistics_flash;
ZELT_API extern void *g_tra_stop;
ZELT_API extern void *g_today_ram;
ZELT_API extern void *g_today_last_update;
ZELT_API extern void *g_record_info1;
ZELT_API extern void *g_record_info2;
ZELT_API extern void *g_curr_conn;

/* Month lengths, January to December, February as 28. */
ZELT_API extern const unsigned char daysofmon[12];

/* Period kinds, and the slots of the period table (ten UTC times in
 * seconds: start and end of each kind, kind k at 2k-2 and 2k-1). */
enum {
	TM_PERIOD_TODAY = 1,
	TM_PERIOD_YESTERDAY = 2,
	TM_PERIOD_THIS_WEEK = 3,
	TM_PERIOD_THIS_MONTH = 4,
	TM_PERIOD_LAST_MONTH = 5
};
#define TM_PERIOD_SLOTS 10

/*
 * Fills the start and end of period kind (1-5) in table, for the instant
 * now, anchored on the restart time of g_tra_conf: days begin at the
 * restart time, months at the restart time on the restart day (a day past
 * the month's end counts as its last day). Local time comes from
 * my_localtime_r; the anchor is read as local standard time
 * (my_mktime_bytimezone), so while daylight saving is on the boundaries
 * fall one hour later on the clock. For kinds 4 and 5 a restart day
 * outside 1-31 is reported on standard output and set to 1 in *g_tra_conf.
 * A kind outside 1-5, a NULL table or a NULL g_tra_conf changes nothing.
 */
ZELT_API void calculate_couting_period(int kind, int64_t *table, int64_t now);

/* Bytes the texts below need at most, the terminating NUL included. */
#define TM_WARNING_MSG_MAX 96
#define TM_TIME_STRING_MAX 32
#define TM_TIME_STRING2_MAX 20

/* The warning for g_tra_conf's warning state into out (at least
 * TM_WARNING_MSG_MAX bytes); out is left untouched when the state gives no
 * warning, or out or g_tra_conf is NULL. */
ZELT_API void genWarningMsg(char *out);
/* Local time of t as "Weekday, DD Mon YYYY hh:mm" into out (at least
 * TM_TIME_STRING_MAX bytes). Nothing on NULL. */
ZELT_API void cal_time_to_string(int64_t t, char *out);
/* Local time of t as "[hh:mm, DD.MM.YYYY]" when NVRAM "gui_region" is
 * "German", else "[hh:mm, MM/DD/YYYY]", into out (at least
 * TM_TIME_STRING2_MAX bytes). Nothing on NULL. */
ZELT_API void cal_time_to_string2(int64_t t, char *out);

/* Size of the meter file; a new file reads 0xFF throughout. */
#define TM_FILE_SIZE 0x30000

/*
 * Writes len bytes of data at offset into the meter file at path and forces
 * them to storage. A missing file is created (mode 0644) and filled with
 * 0xFF first; an existing shorter file is filled up with 0xFF to the full
 * size; an existing file is never truncated. A write that would not lie
 * wholly inside the file (negative offset or length, offset + len past
 * TM_FILE_SIZE) is refused before the file is opened: nothing is written.
 * 0 on success, -1 on failure (reported on standard output, the size check
 * on standard error); a partly filled new file stays.
 */
ZELT_API int tm_write(const char *path, int offset, const void *data, int len);
/* Fills the whole meter file at path with 0xFF through tm_write. 0 on
 * success; on failure prints "TM: erase tm <path> sector failed." and
 * returns that message's length (never 0). */
ZELT_API int sysFlashSectorErase(const char *path);

ZELT_END_DECLS

#endif
