// C entries of the time subsystem: read the zone settings from NVRAM, run
// the pure computations, and make the few system calls.
#include "time/timezone.hpp"

#include "core/c_boundary.hpp"
#include "core/bounded_copy.hpp"
#include "core/fd.hpp"
#include "core/read_file.hpp"
#include "zelt/exec.h"
#include "zelt/timezone.h"
#include "zelt_nvram.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <sys/time.h>
#include <unistd.h>

namespace zelt::time {

namespace {

// Both setters below write this file: sys_set_timezone before it changes the environment,
// setTimezone before it runs "date -k".
constexpr const char *kTzFile = "/tmp/TZ";
constexpr const char *kTimesyncFile = "/tmp/timesync";

int nvram_int(const char *key)
{
	return parse_int(zeltNvramConfig_get(key));
}

// The value stays valid until the key changes, which nothing here does
// while the view is in use.
std::string_view dst_range_setting()
{
	// substr limits the count to what is there, so a shorter setting comes back whole and a longer
	// one is cut to 255 characters without an error.
	return std::string_view(zeltNvramConfig_get("dst_range")).substr(0, kDstRangeMax);
}

ZoneSettings read_settings()
{
	ZoneSettings s;
	s.zone = nvram_int("time_zone");
	s.dst = nvram_int("schedule_daylightadjust");
	s.index = nvram_int("timezone_index");
	s.zone_x = nvram_int("time_zone_x");
	s.dst_range = dst_range_setting();
	return s;
}

std::string current_tz_string()
{
	return tz_string(nvram_int("time_zone"), nvram_int("timezone_index"),
			 zeltNvramConfig_match("schedule_daylightadjust", "1") != 0,
			 nvram_int("time_zone_x"));
}

// Shell lines built here hold only fixed text and integers.
int run_command(const std::string &line)
{
	return doSystem("%s", line.c_str());
}

int write_tz_file(const std::string &tz)
{
	// The line break belongs to the file only; callers pass the same text without it to setenv and
	// to their messages.
	return write_file_atomic(kTzFile, tz + "\n", 0644);
}

void console_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void console_printf(const char *fmt, ...)
{
	FilePtr con = open_file("/dev/console", "w");
	// If the console cannot be opened the message is dropped and the caller carries on.
	if (!con)
		return;
	va_list ap;
	va_start(ap, fmt);
	std::vfprintf(con.get(), fmt, ap);
	va_end(ap);
}

struct tm local_time_of(time_t t, int zone, int dst, const ZoneKeys &keys)
{
	// One converter per thread: callers run one thread, but nothing breaks
	// if they do not.
	thread_local LocalTimeCache cache;
	// Unless dst is exactly 1 the range goes in empty. The cache compares its settings on every
	// call, so an edit of the unused text then does not count as a change.
	std::string_view range = dst == 1 ? std::string_view(keys.dst_range) : std::string_view();
	return cache.convert(t, zone, dst, keys.index, range);
}

// The half-hour slot set_dst_for_kernel last looked at.
int64_t g_dst_slot = 0;

} // namespace

int64_t stamp_now() { return current_stamp(::time(nullptr), read_settings()); }

} // namespace zelt::time

using namespace zelt::time;

extern "C" {

time_t my_mktime(const struct tm *tm)
{
	return tm ? static_cast<time_t>(mktime32(*tm)) : 0;
}

time_t my_mktime_bytimezone(const struct tm *tm)
{
	if (!tm)
		return 0;
	// Only the zone's standard offset is taken off, not daylight saving. With "time_zone" 8 the
	// offset is 28800, so 08:00 on the first day of 1970 gives 0. The subtraction is done in 64
	// bits, so an earlier local time gives a negative number instead of wrapping.
	return static_cast<time_t>(mktime32(*tm) - zone_offset(nvram_int("time_zone")));
}

int tm_compare(const struct tm *a, const struct tm *b)
{
	// A null pointer sorts before a time, and two null pointers are equal.
	if (!a || !b)
		return a ? 1 : b ? -1 : 0;
	return compare_tm(*a, *b);
}

// The caller chooses the zone and the DST flag, but the UI index and the DST range still come from
// the stored settings.
void my_localtimebytz_r(const time_t *t, struct tm *out, int zone, int dst)
{
	if (!t || !out)
		return;
	c_boundary(0, [&] {
		*out = local_time_of(*t, zone, dst, zone_keys());
		return 0;
	});
}

struct tm *my_localtime_r(const time_t *t, struct tm *out)
{
	if (!t || !out)
		return nullptr;
	c_boundary(0, [&] {
		const ZoneKeys &keys = zone_keys();
		*out = local_time_of(*t, keys.zone, keys.dst, keys);
		return 0;
	});
	return out;
}

size_t getCurrentTimeString(char *buf, size_t size, const char *format)
{
	if (!buf || size == 0 || !format)
		return 0;
	time_t now = ::time(nullptr);
	struct tm l;
	my_localtime_r(&now, &l);
	// strftime returns 0 when the text and its terminator do not fit; the contents of buf must not
	// be used then.
	return std::strftime(buf, size, format, &l);
}

void set_dst_for_kernel(void)
{
	// The C library no longer reports the kernel's zone: ask the kernel.
	struct timeval tv;
	struct timezone tz;
	if (syscall(SYS_gettimeofday, &tv, &tz) != 0)
		return;
	// Calls within one half hour share a slot and return early: 5400 and 7199 both give 3, while
	// 7200 gives 4.
	int64_t slot = static_cast<int64_t>(tv.tv_sec) / 1800;
	if (slot == g_dst_slot)
		return;
	// The slot is noted before the DST setting is checked, so switching DST on is picked up in the
	// next half hour, not in the current one.
	g_dst_slot = slot;
	if (!zeltNvramConfig_match("schedule_daylightadjust", "1"))
		return;
	time_t now = tv.tv_sec;
	struct tm l;
	my_localtime_r(&now, &l);
	// The kernel's offset moves only when local time is exactly one hour away from it. At -60
	// minutes west the kernel's local time is now + 3600; if DST makes it now + 7200, the result
	// is -120.
	auto west = kernel_minuteswest(now, tz.tz_minuteswest, static_cast<int64_t>(my_mktime(&l)));
	if (!west)
		return;
	tz.tz_minuteswest = *west;
	// The other field of tz goes back as it was read, since the call sets the whole structure.
	syscall(SYS_settimeofday, nullptr, &tz);
}

int getTimeZoneString(char *buf, int size)
{
	return c_boundary(0, [&] {
		std::string tz = current_tz_string();
		if (buf && size > 0)
			zelt::bounded_copy(buf, static_cast<size_t>(size), tz);
		// This is the length of the whole string, whatever buf could hold, so a call with a null
		// buf or a size of 0 just measures. A result of size or more means that buf was too small.
		return static_cast<int>(tz.size());
	});
}

int sys_set_timezone(void)
{
	return c_boundary(-1, [&] {
		std::string tz = current_tz_string();
		std::printf("%s(%d), TZ='%s'\n", "sys_set_timezone", __LINE__, tz.c_str());
		std::fflush(stdout);
		write_tz_file(tz);
		// The result is that of setenv alone; a failed write of the file does not show in it. The
		// new TZ holds for this process and the children it starts later.
		return setenv("TZ", tz.c_str(), 1);
	});
}

// Unlike sys_set_timezone this leaves the process environment alone, and it returns the result of
// the "date -k" command.
int setTimezone(void)
{
	return c_boundary(-1, [&] {
		std::string tz = current_tz_string();
		console_printf("%s(%d), TZ='%s' into /tmp/TZ \n", "setTimezone", __LINE__, tz.c_str());
		write_tz_file(tz);
		return run_command("date -k");
	});
}

int is_in_timezone_list(float offset)
{
	return in_zone_list(offset) ? 1 : 0;
}

char *getTimeZoneIndex(char *dest)
{
	if (!dest)
		return dest;
	// dest needs 3 bytes: the indices in the table go up to 44, so two digits and the terminator
	// fit.
	std::snprintf(dest, 3, "%d", zone_index(nvram_int("time_zone")));
	return dest;
}

// zone is both input and output: it is overwritten with the normalised text. The result is 1 only
// when the settings were written, and 0 for a text that is no zone or a zone already stored.
int set_timezone_to_nvram(char *zone)
{
	return c_boundary(0, [&] {
		auto text = normalise_zone_text(zone);
		if (!text)
			return 0;
		// The caller's buffer holds 4 bytes; leave it alone when unchanged.
		if (*text != zone)
			std::memcpy(zone, text->c_str(), text->size() + 1);
		console_printf("set_timezone_to_nvram: time_zone=%s \n", zone);
		if (zeltNvramConfig_match("time_zone", zone))
			return 0;
		zeltNvramConfig_set("time_zone", zone);
		zeltNvramConfig_set("time_zone_state", "AutoConfigured");
		char index[4];
		// getTimeZoneIndex reads "time_zone" back from NVRAM, so the new zone must be stored
		// first. Zone 8, for example, gives index 33.
		zeltNvramConfig_set("timezone_index", getTimeZoneIndex(index));
		return 1;
	});
}

int ntpTimeUpdated(void)
{
	// The file's content does not matter, only that it can be opened for reading.
	zelt::UniqueFd fd(::open(kTimesyncFile, O_RDONLY | O_CLOEXEC));
	return fd ? 1 : 0;
}

int ntpDateReplace(void)
{
	return c_boundary(1, [&] {
		// The macros give the time this source file was compiled. A one-digit day is padded with a
		// second blank, which the splitting skips, and comes out as two digits, 5 as 05.
		auto line = build_date_command(__DATE__, __TIME__);
		if (!line)
			return 1;
		run_command(*line);
		// 0 means that a command was built and run, whatever the command itself returned.
		return 0;
	});
}

long sys_uptime(void)
{
	struct sysinfo si;
	if (sysinfo(&si) != 0)
		return 0;
	return si.uptime;
}

void setCurrentTimeStamp(void)
{
	c_boundary(0, [&] {
		int64_t v = stamp_now();
		char text[24];
		std::snprintf(text, sizeof text, "%d", static_cast<int>(v));
		zeltNvramConfig_set("check_fw_timestamp", text);
		return 0;
	});
}

} // extern "C"
