// Markers of a running Wi-Fi reconfiguration, the backhaul restart status,
// the configuration daemon's signals, the process check, and the main and
// guest interfaces' on/off state.
#include "wireless/wlan_status.hpp"

#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/read_file.hpp"
#include "core/run.hpp"
#include "zelt/exec.h"
#include "zelt/wireless_restart.h"
#include "zelt_nvram.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace zelt::wireless {
namespace {

constexpr const char *kBackhaulStatus = "/tmp/log/backhaul_restart_status";
constexpr const char *kDaemonPid = "/var/run/wlanconfigd.pid";

bool bypassed() { return zeltNvramConfig_match("config_wifi_in_progress_bypass", "1") != 0; }

// A pid file's process: a whole decimal (a line end may follow) above 1; 0,
// -1 or 1 would signal the process group, every process or init.
std::optional<pid_t> daemon_pid()
{
	auto text = read_file(kDaemonPid, 64);
	if (!text)
		return std::nullopt;
	std::string_view s = *text;
	while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
		s.remove_suffix(1);
	if (s.empty() || s.size() > 10)
		return std::nullopt;
	long long v = 0;
	for (char c : s) {
		if (c < '0' || c > '9')
			return std::nullopt;
		v = v * 10 + (c - '0');
	}
	if (v <= 1 || v > INT_MAX)
		return std::nullopt;
	return static_cast<pid_t>(v);
}

void set_iface(const std::string &ifname, bool up)
{
	if (ifname.empty())
		return;
	Command line("ifconfig ");
	line.quoted(ifname).text(up ? " up" : " down");
	run_whole(line);
}

// The main interface on or off with the band's state; its guest interface
// on only when both the band and the guest network are on.
void band_on_off(const char *state_key, int main_param, const char *guest_key, int guest_param)
{
	const bool guest = zeltNvramConfig_match(guest_key, "1") != 0;
	if (zeltNvramConfig_match(state_key, "Disable")) {
		set_iface(platform_text(main_param), false);
		if (guest)
			set_iface(platform_text(guest_param), false);
		return;
	}
	set_iface(platform_text(main_param), true);
	set_iface(platform_text(guest_param), guest);
}

} // namespace
} // namespace zelt::wireless

using namespace zelt;
using namespace zelt::wireless;

extern "C" {

ZELT_API int check_qca_wifi_process(void)
{
	return c_boundary(0, [] {
		auto out = run_capture("ps | grep -sw '/sbin/wifi' | grep -v grep", 256 * 1024);
		if (!out)
			return 0;
		for (std::string_view line : fgets_lines(out->text, 256))
			if (line.find("/sbin/wifi") != std::string_view::npos ||
			    line.find("/etc/init.d/repacd") != std::string_view::npos)
				return 1;
		return 0;
	});
}

ZELT_API int start_of_wifi_config(int stop_hyd)
{
	if (bypassed())
		return 0;
	zeltNvramConfig_set("config_wifi_in_progress", "1");
	if (stop_hyd) {
		console_printf("%s(%d): killall hyd\n", __func__, __LINE__);
		shell("killall hyd");
		::sleep(3);
	}
	return 0;
}

ZELT_API int end_of_wifi_config(int restart_hyd)
{
	if (bypassed())
		return 0;
	if (restart_hyd) {
		console_printf("%s(%d): hyd restart\n", __func__, __LINE__);
		shell("/etc/init.d/hyd restart");
	}
	zeltNvramConfig_set("config_wifi_in_progress", "0");
	return 0;
}

ZELT_API int is_wifi_under_config(void) { return zeltNvramConfig_match("config_wifi_in_progress", "1") ? 1 : 0; }

ZELT_API int set_backhaul_restart_status(int n)
{
	return doSystem("echo %d > %s", n, kBackhaulStatus);
}

ZELT_API int get_backhaul_restart_status(void)
{
	return c_boundary(-1, [] {
		if (::access(kBackhaulStatus, F_OK) != 0) {
			set_backhaul_restart_status(0);
			return 0;
		}
		auto line = read_first_line(kBackhaulStatus, 255);
		if (!line || line->empty())
			return -1;
		return decimal(line->c_str());
	});
}

ZELT_API int reconfig_wlan(int kind)
{
	int sig = kind == 1 ? SIGHUP : kind == 2 ? SIGUSR1 : kind == 3 ? SIGUSR2 : 0;
	if (!sig)
		return 0;
	return c_boundary(0, [&] {
		if (auto pid = daemon_pid())
			::kill(*pid, sig);
		return 0;
	});
}

ZELT_API int setup_wifi_on_off_state(void)
{
	return c_boundary(0, [] {
		band_on_off("wla_wlanstate", 33, "wla_sec_profile_enable_3", 36);
		band_on_off("wlh_wlanstate", 34, "wlh_sec_profile_enable_2", 37);
		return 0;
	});
}

ZELT_API int checkHydUseProcd(void)
{
	return c_boundary(1, [] {
		auto out = run_capture("grep -ri 'USE_PROCD' /etc/init.d/hyd", 64 * 1024);
		if (!out)
			return 1;
		return out->text.empty() ? 0 : 1;
	});
}

} // extern "C"
