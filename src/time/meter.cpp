/*
 * Works out the traffic meter's counting periods and produces its warning and date texts for C
 * callers. A period starts from the configured restart time, placed in the local calendar, turned
 * into an instant and moved back one day or month if it is still ahead. meter_period receives both
 * time conversions as arguments, which keeps its calendar steps apart from the zone handling.
 * Texts are built as strings and then copied to the caller's buffer. The period and warning
 * entries do nothing until g_tra_conf is set, and a period call may change the configuration
 * behind it.
 */
#include "time/meter.hpp"

#include "core/c_boundary.hpp"
#include "zelt/timezone.h"
#include "zelt_nvram.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace zelt::time {
namespace {

constexpr int64_t kDay = 86400;

// The day is left alone, so callers must set tm_mday again for the new month.
void previous_month(struct tm &tm)
{
	if (--tm.tm_mon < 0) {
		tm.tm_mon = 11;
		tm.tm_year--;
	}
}

void next_month(struct tm &tm)
{
	if (++tm.tm_mon > 11) {
		tm.tm_mon = 0;
		tm.tm_year++;
	}
}

// The restart day in tm's month: 31 stands for the month's last day. A day
// past the end of a shorter month is left for the linear day count to carry
// into the next month, as the daemon's stored periods expect.
int restart_day_in(const traffic_meter_conf &conf, const struct tm &tm)
{
	return conf.restart_day == 31 ? meter_month_days(tm.tm_mon, tm.tm_year) : conf.restart_day;
}

int restart_hour(const traffic_meter_conf &conf)
{
	// The sum is made in 64 bits so that a huge configured hour cannot overflow before it is
	// capped.
	int64_t h = static_cast<int64_t>(conf.restart_hour) + (conf.restart_pm ? 12 : 0);
	return h > INT_MAX ? INT_MAX : static_cast<int>(h);
}

const char *const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
				 "Thursday", "Friday", "Saturday"};
const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
			       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

// Uses the full Gregorian rule, unlike the library's calendar with every fourth year leap:
// February has 29 days in 2000 but 28 in 2100.
int meter_month_days(int mon, int year)
{
	if (mon < 0 || mon > 11)
		return 31;
	if (mon != 1)
		return daysofmon[mon];
	int64_t y = static_cast<int64_t>(year) + 1900;
	bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
	return leap ? 29 : 28;
}

// Each kind writes only its own start and end, at 2 * kind - 2 and the slot after it; the other
// slots keep their values. Kinds 1 to 3 count in days, 4 is the current month and 5 the one
// before.
bool meter_period(int kind, traffic_meter_conf &conf, int64_t now, const ToLocal &to_local,
		  const ToUtc &to_utc, int64_t period[10])
{
	if (kind < 1 || kind > 5)
		return false;
	struct tm local = to_local(now);
	bool monthly = kind >= 4;
	if (monthly) {
		if (conf.restart_day < 1 || conf.restart_day > 31) {
			std::printf("TM: g_tra_conf->restart_day=%d incorrect!\n", conf.restart_day);
			// This corrects the caller's configuration, not a copy, so later calls see day 1 as
			// well.
			conf.restart_day = 1;
		}
		local.tm_mday = restart_day_in(conf, local);
	}
	local.tm_hour = restart_hour(conf);
	local.tm_min = conf.restart_minute;
	local.tm_sec = 0;
	int64_t t = to_utc(local);
	if (now < t) {
		// The anchor is still ahead: the current period began one period
		// earlier.
		if (monthly) {
			// The day is worked out afresh for the earlier month. With restart day 31 and now in
			// early March, the anchor moves from 31 March to 28 or 29 February.
			previous_month(local);
			local.tm_mday = restart_day_in(conf, local);
		} else if (--local.tm_mday < 1) {
			// Stepping back from the 1st gives day 0, which becomes the last day of the month
			// before.
			previous_month(local);
			local.tm_mday = meter_month_days(local.tm_mon, local.tm_year);
		}
		t = to_utc(local);
	}
	struct tm other = local;
	switch (kind) {
	case 1:
		period[0] = t;
		period[1] = t + kDay;
		break;
	case 2:
		period[2] = t - kDay;
		period[3] = t;
		break;
	case 3:
		// Six days back plus the day now running make seven days.
		period[4] = t - 6 * kDay;
		period[5] = t + kDay;
		break;
	case 4:
		next_month(other);
		other.tm_mday = restart_day_in(conf, other);
		period[6] = t;
		period[7] = to_utc(other);
		break;
	case 5:
		// Here local is the start of the current period, so last month's period ends exactly where
		// the one of kind 4 begins.
		previous_month(other);
		other.tm_mday = restart_day_in(conf, other);
		period[8] = to_utc(other);
		period[9] = t;
		break;
	}
	return true;
}

// States 1 and 2 share one text, as do 3 and 4; another state gives an empty string, meaning no
// warning. limit_kind 1 selects minutes and hours, other values select megabytes.
std::string meter_warning(const traffic_meter_conf &conf)
{
	char text[160];
	bool by_time = conf.limit_kind == 1;
	switch (conf.warning_state) {
	case 1:
	case 2:
		std::snprintf(text, sizeof text,
			      by_time ? "[Traffic Meter] The counter is %lld Minutes before the monthly limit is reached,"
				      : "[Traffic Meter] The counter is %lld MBytes before the monthly limit is reached,",
			      static_cast<long long>(conf.warning_margin));
		return text;
	case 3:
	case 4:
		if (by_time)
			std::snprintf(text, sizeof text,
				      "[Traffic Meter] The monthly limit (%d Hours) has been reached,",
				      conf.time_limit);
		else
			std::snprintf(text, sizeof text,
				      "[Traffic Meter] The monthly limit (%llu MBytes) has been reached,",
				      static_cast<unsigned long long>(conf.volume_limit));
		return text;
	default:
		return {};
	}
}

std::string meter_date_long(const struct tm &tm)
{
	char text[96];
	// A weekday or month out of range prints as nothing instead of reading past the name table.
	const char *wday = tm.tm_wday >= 0 && tm.tm_wday < 7 ? kWeekdays[tm.tm_wday] : "";
	const char *mon = tm.tm_mon >= 0 && tm.tm_mon < 12 ? kMonths[tm.tm_mon] : "";
	std::snprintf(text, sizeof text, "%s, %02d %s %04lld %02d:%02d", wday, tm.tm_mday, mon,
		      static_cast<long long>(tm.tm_year) + 1900, tm.tm_hour, tm.tm_min);
	return text;
}

std::string meter_date_short(const struct tm &tm, bool german)
{
	char text[96];
	long long year = static_cast<long long>(tm.tm_year) + 1900;
	if (german)
		std::snprintf(text, sizeof text, "[%02d:%02d, %02d.%02d.%04lld]", tm.tm_hour, tm.tm_min,
			      tm.tm_mday, tm.tm_mon + 1, year);
	else
		std::snprintf(text, sizeof text, "[%02d:%02d, %02d/%02d/%04lld]", tm.tm_hour, tm.tm_min,
			      tm.tm_mon + 1, tm.tm_mday, year);
	return text;
}

} // namespace zelt::time

using namespace zelt::time;

namespace {

struct tm local_of(int64_t t)
{
	struct tm out {};
	time_t tt = static_cast<time_t>(t);
	my_localtime_r(&tt, &out);
	return out;
}

// The texts are at most 80 bytes; callers' buffers are sized for them.
void copy_out(char *out, const std::string &text)
{
	std::memcpy(out, text.c_str(), text.size() + 1);
}

} // namespace

extern "C" {

// These start out null, and nothing in this code assigns them.
ZELT_API struct traffic_meter_conf *g_tra_conf = nullptr;
ZELT_API void *g_tra_statistics = nullptr;
ZELT_API void *g_tra_statistics_flash = nullptr;
ZELT_API void *g_tra_stop = nullptr;
ZELT_API void *g_today_ram = nullptr;
ZELT_API void *g_today_last_update = nullptr;
ZELT_API void *g_record_info1 = nullptr;
ZELT_API void *g_record_info2 = nullptr;
ZELT_API void *g_curr_conn = nullptr;

// February stands at 28 here; meter_month_days works out that month itself and never reads this
// entry.
const unsigned char daysofmon[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The result of meter_period is dropped, so a caller that passes a kind outside 1 to 5 gets its
// array back unchanged and no error.
ZELT_API void calculate_couting_period(int kind, int64_t *period, int64_t now)
{
	if (!period || !g_tra_conf)
		return;
	c_boundary(false, [&] {
		return meter_period(
			kind, *g_tra_conf, now, local_of,
			[](const struct tm &tm) { return static_cast<int64_t>(my_mktime_bytimezone(&tm)); },
			period);
	});
}

ZELT_API void genWarningMsg(char *out)
{
	if (!out || !g_tra_conf)
		return;
	c_boundary(0, [&] {
		std::string text = meter_warning(*g_tra_conf);
		// Without a warning the buffer is not touched, not even cleared, so the caller has to
		// prepare it beforehand.
		if (!text.empty())
			copy_out(out, text);
		return 0;
	});
}

ZELT_API void cal_time_to_string(int64_t t, char *out)
{
	if (!out)
		return;
	c_boundary(0, [&] {
		copy_out(out, meter_date_long(local_of(t)));
		return 0;
	});
}

ZELT_API void cal_time_to_string2(int64_t t, char *out)
{
	if (!out)
		return;
	c_boundary(0, [&] {
		const char *region = zeltNvramConfig_get("gui_region");
		// Only the exact text German selects the day-first form; a null or different region gets
		// month first.
		copy_out(out, meter_date_short(local_of(t), region && std::strcmp(region, "German") == 0));
		return 0;
	});
}

} // extern "C"
