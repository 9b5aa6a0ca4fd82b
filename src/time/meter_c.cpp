// C entries of the traffic meter and the process-wide pointers its daemon
// sets.
#include "time/meter.hpp"

#include "core/c_boundary.hpp"
#include "zelt/meter.h"
#include "zelt/timezone.h"
#include "zelt_nvram.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace zelt::meter {

namespace {

// Copies a text that the caller's buffer of at least max bytes holds.
void put(char *out, const std::string &text, size_t max)
{
	// A text of max or more characters is cut to max - 1, which leaves room for the terminator:
	// with max 8, ten characters become seven plus the zero byte.
	size_t n = text.size() < max ? text.size() : max - 1;
	std::memcpy(out, text.data(), n);
	out[n] = '\0';
}

struct tm local_of(int64_t t)
{
	time_t tt = static_cast<time_t>(t);
	struct tm l = {};
	my_localtime_r(&tt, &l);
	return l;
}

} // namespace

} // namespace zelt::meter

using namespace zelt::meter;

extern "C" {

// Null until the daemon sets it; calculate_couting_period and genWarningMsg then return and leave
// the caller's output untouched.
struct traffic_meter_conf *g_tra_conf = nullptr;
void *g_tra_statistics = nullptr;
void *g_tra_statistics_flash = nullptr;
void *g_tra_stop = nullptr;
void *g_today_ram = nullptr;
void *g_today_last_update = nullptr;
void *g_record_info1 = nullptr;
void *g_record_info2 = nullptr;
void *g_curr_conn = nullptr;

const unsigned char daysofmon[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

void calculate_couting_period(int kind, int64_t *table, int64_t now)
{
	traffic_meter_conf *conf = g_tra_conf;
	if (!table || !conf || kind < TM_PERIOD_TODAY || kind > TM_PERIOD_LAST_MONTH)
		return;
	// Only the month kinds use the restart day, so the day and week kinds neither test nor repair
	// it. The repair goes into the shared configuration, so later calls see day 1 and print
	// nothing.
	if (kind >= TM_PERIOD_THIS_MONTH && (conf->restart_day < 1 || conf->restart_day > 31)) {
		std::printf("TM: g_tra_conf->restart_day=%d incorrect!\n", conf->restart_day);
		std::fflush(stdout);
		conf->restart_day = 1;
	}
	c_boundary(0, [&] {
		if (auto p = period_of(kind, now, restart_of(*conf))) {
			// Each kind owns a start and end pair in the table: kind 1 fills slots 0 and 1, kind 3
			// fills slots 4 and 5. The other pairs keep their values.
			table[2 * kind - 2] = p->start;
			table[2 * kind - 1] = p->end;
		}
		return 0;
	});
}

void genWarningMsg(char *out)
{
	if (!out || !g_tra_conf)
		return;
	c_boundary(0, [&] {
		if (auto text = warning_text(*g_tra_conf))
			put(out, *text, TM_WARNING_MSG_MAX);
		return 0;
	});
}

void cal_time_to_string(int64_t t, char *out)
{
	if (!out)
		return;
	c_boundary(0, [&] {
		put(out, long_date(local_of(t)), TM_TIME_STRING_MAX);
		return 0;
	});
}

void cal_time_to_string2(int64_t t, char *out)
{
	if (!out)
		return;
	c_boundary(0, [&] {
		bool german = zeltNvramConfig_match("gui_region", "German") != 0;
		put(out, short_date(local_of(t), german), TM_TIME_STRING2_MAX);
		return 0;
	});
}

int tm_write(const char *path, int offset, const void *data, int len)
{
	return c_boundary(-1, [&] { return write_meter_file(path, offset, data, len); });
}

int sysFlashSectorErase(const char *path)
{
	// Compare the result with 0, not for a negative value: a failed erase normally returns the
	// positive character count of its printed message.
	return c_boundary(-1, [&] { return erase_meter_file(path); });
}

} // extern "C"
