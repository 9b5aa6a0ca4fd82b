// Operating-mode and access-point-mode switches in NVRAM; WPS reset and stop;
// the radio access list over both bands.
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "zelt/wireless_util.h"
#include "zelt_nvram.h"

#include <cstdio>
#include <string>

namespace zelt::wireless {
namespace {

constexpr const char *kWpsStopFormat = "iwpriv %s set WscStop=1 1>/dev/null 2>&1";

// key takes the value of from, which is then removed; an absent from leaves
// key alone (it would otherwise wipe a setting that was never staged).
void take_staged(const char *key, const char *from)
{
	if (!zeltNvramConfig_exist(from))
		return;
	std::string value = zeltNvramConfig_get(from);
	zeltNvramConfig_set(key, value.c_str());
	zeltNvramConfig_unset(from);
}

} // namespace
} // namespace zelt::wireless

using namespace zelt::wireless;

extern "C" {

ZELT_API int setup_opmode(int wired)
{
	std::fputs(wired ? "Switching to Wired Mode...\n" : "Switching to Wireless Mode...\n", stderr);
	zeltNvramConfig_set("wire_mode", wired ? "1" : "0");
	zeltNvramConfig_set("nat_mode", "0");
	if (zeltNvramConfig_match("rpt_default_state", "1"))
		zeltNvramConfig_set("wl_rpt_wlanstate2", wired ? "Enable" : "Disable");
	zeltNvramConfig_set("dhcp_server_mac", "");
	return 0;
}

ZELT_API int apply_ap_mode_settings(int apply)
{
	return c_boundary(0, [&] {
		if (apply) {
			std::string ap_mode = zeltNvramConfig_get("enable_ap_mode");
			if (!zeltNvramConfig_match("wire_mode", ap_mode.c_str()))
				zeltNvramConfig_set("wire_mode", ap_mode == "1" ? "1" : "0");
			preset_ap_mode(1);
			return 0;
		}
		take_staged("enable_ap_mode", "temp_enable_ap_mode");
		if (zeltNvramConfig_match("enable_ap_mode", "1") && zeltNvramConfig_match("wan_proto", "static") &&
		    zeltNvramConfig_match("nat_mode", "0")) {
			static constexpr const char *kLan[][2] = {
				{"lan_proto", "lan_proto_tmp"},     {"lan_ipaddr", "lan_ipaddr_tmp"},
				{"lan_netmask", "lan_netmask_tmp"}, {"lan_gateway", "lan_gateway_tmp"},
				{"lan_dns", "lan_dns_tmp"},
			};
			for (const auto &k : kLan)
				take_staged(k[0], k[1]);
		}
		return 0;
	});
}

ZELT_API void wps_nvram_reset(void)
{
	zeltNvramConfig_set("wps_start", "none");
	zeltNvramConfig_set("wps_status", "0");
	zeltNvramConfig_set("wps_method", "0");
	zeltNvramConfig_set("wps_sta_mac", "");
}

ZELT_API int wps_stop(const char *ifname)
{
	if (!ifname)
		return -1;
	return c_boundary(-1, [&] {
		zelt::Command line("iwpriv ");
		line.quoted(ifname).text(" set WscStop=1 1>/dev/null 2>&1");
		zelt::run_whole(line);
		// The format only: the name may hold anything.
		std::printf("\n[DBG]: cmd:%s\n", kWpsStopFormat);
		std::fflush(stdout);
		return 0;
	});
}

ZELT_API int acl_add_entry(const char *mac)
{
	int a = acl_add_entry_by_band(1, mac);
	int b = acl_add_entry_by_band(2, mac);
	return a < 0 || b < 0 ? -1 : 0;
}

} // extern "C"
