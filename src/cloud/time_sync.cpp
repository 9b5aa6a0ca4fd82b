// Time and time zone from the cloud's syncTime answer, and the time-sync log.
#include "core/c_boundary.hpp"
#include "core/diag.hpp"
#include "core/fd.hpp"
#include "core/read_file.hpp"
#include "zelt/cloud.h"
#include "zelt/exec.h"
#include "zelt/timezone.h"
#include "zelt_nvram.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace zelt::cloud {

namespace {

constexpr const char *kAtdLog = "/tmp/atd.log";
constexpr const char *kSyncFile = "/tmp/nimbus_syncTime";
constexpr const char *kTimesync = "/tmp/timesync";
constexpr long kAtdLogMax = 10L * 1024 * 1024;

std::string atd_line()
{
	time_t now = std::time(nullptr);
	struct tm tm {};
	char when[64] = "";
	if (my_localtime_r(&now, &tm) && !asctime_r(&tm, when))
		when[0] = '\0';
	return std::string(when) + " trigger atd to do time sync \n";
}

void send_atd_log()
{
	std::string line = atd_line();
	struct stat st;
	if (::stat(kAtdLog, &st) != 0) {
		FilePtr f = open_file(kAtdLog, "a");
		if (!f) {
			std::perror("Can't open log file");
			return;
		}
		zeltNvramConfig_unset("atd_log_offset");
		std::fputs(line.c_str(), f.get());
		return;
	}
	if (st.st_size <= kAtdLogMax) {
		if (FilePtr f = open_file(kAtdLog, "a"))
			std::fputs(line.c_str(), f.get());
		return;
	}
	// Past the limit the log wraps: the line goes over the oldest ones.
	long offset = std::strtol(zeltNvramConfig_get("atd_log_offset"), nullptr, 10);
	if (offset < 0 || offset > kAtdLogMax)
		offset = 0;
	FilePtr f = open_file(kAtdLog, "r+");
	if (!f) {
		std::perror("Can't open log file");
		return;
	}
	if (std::fseek(f.get(), offset, SEEK_SET) == 0)
		std::fputs(line.c_str(), f.get());
	zeltNvramConfig_set("atd_log_offset",
			    std::to_string(offset + static_cast<long>(line.size()) + 1).c_str());
}

// The zone text of an offset in seconds: whole hours toward zero, "+N" from
// one hour east on.
std::string zone_text(int32_t offset)
{
	int hours = offset / 3600;
	return (offset >= 3600 ? "+" : "") + std::to_string(hours);
}

void set_clock(int32_t timestamp)
{
	struct timeval tv {};
	tv.tv_sec = timestamp;
	tv.tv_usec = 0;
	int rc = ::settimeofday(&tv, nullptr);
	int err = errno;
	doSystem("date");
	if (rc != 0) {
		// The clock stays unset: time_state and /tmp/timesync keep saying so.
		console_printf("set the time from cloud failed: %s\n", std::strerror(err));
		std::fprintf(stderr, "settimeofday: %s\n", std::strerror(err));
		return;
	}
	::unlink(kTimesync);
	console_printf("time is sync from cloud\n\n");
	zeltNvramConfig_set("time_state", "Cloud");
	write_file_atomic(kTimesync, "OK");
}

void apply_zone(int32_t offset)
{
	char zone[16];
	std::snprintf(zone, sizeof zone, "%s", zone_text(offset).c_str());
	if (set_timezone_to_nvram(zone)) {
		setTimezone();
		console_printf("active auto timezone take effect!! new timezone=%s!\n", zone);
	}
}

int auto_detect(int wan_up)
{
	send_atd_log();
	bool time_yes = zeltNvramConfig_match("time_state", "Yes");
	if (zeltNvramConfig_match("time_zone_state", "ManualConfigured") && time_yes)
		return 1;
	::unlink(kSyncFile);
	nimbus_get_wan_info(kSyncFile);
	nimbus_sync_info info {};
	if (!nimbus_parsesyncTimeInformation(&info, kSyncFile)) {
		::unlink(kSyncFile);
		return 2;
	}
	console_printf("sync_info.zoneOffset=%d!\n", info.zoneOffset);
	console_printf("sync_info.timestamp=%d\n", info.timestamp);
	bool zone_only;
	if (time_yes) {
		if (!wan_up)
			return 1;
		zone_only = true;
	} else {
		zone_only = !zeltNvramConfig_match("time_state", "Cloud") && wan_up;
	}
	if (zone_only)
		console_printf("nimbusTimeSync on wan up, update timezone only\n");
	else
		set_clock(info.timestamp);
	apply_zone(info.zoneOffset);
	return 3;
}

} // namespace

} // namespace zelt::cloud

extern "C" {

ZELT_API void sendATDLog(void)
{
	c_boundary(0, [] {
		zelt::cloud::send_atd_log();
		return 0;
	});
}

ZELT_API int start_active_autoTimeZone_detect(int wan_up)
{
	return c_boundary(2, [&] { return zelt::cloud::auto_detect(wan_up); });
}

} // extern "C"
