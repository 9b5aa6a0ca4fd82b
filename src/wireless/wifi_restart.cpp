// The restart after a Wi-Fi change: regeneration, commit and the mesh
// daemon the change concerns; the optional (guest) networks switched on and
// off in the package and on the interfaces.
#include "wireless/wlan_status.hpp"

#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "zelt/uciwrap.h"
#include "zelt/wireless_dialect.h"
#include "zelt/wireless_gen.h"
#include "zelt/wireless_restart.h"
#include "zelt_nvram.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace zelt::wireless {
namespace {

constexpr const char *kWsplcdAfterChange = "/etc/init.d/wsplcd restart_after_config_change";

void ifconfig(const std::string &ifname, const char *how)
{
	if (ifname.empty())
		return;
	Command line("ifconfig ");
	line.quoted(ifname).text(" ").text(how);
	run_whole(line);
}

// The ifdown option of the interface's wifi-iface section; a name that
// names no section is skipped (index -1 would be the last section).
void set_ifdown(int index, const char *value)
{
	if (index < 0)
		return;
	std::string tuple = "wireless.@wifi-iface[" + std::to_string(index) + "].ifdown";
	zeltUciConfig_set(tuple.c_str(), value);
}

int section_of(const std::string &ifname) { return ifname.empty() ? -1 : getIfaceIndexByIfname(ifname.c_str()); }

} // namespace
} // namespace zelt::wireless

using namespace zelt;
using namespace zelt::wireless;

extern "C" {

ZELT_API int configGuestNeworkCloning(int code)
{
	return c_boundary(0, [&] {
		const std::string g24 = platform_text(36), g5 = platform_text(37);
		const int i = section_of(g24), j = section_of(g5);
		const bool on = zeltNvramConfig_match("wla_sec_profile_enable_3", "1") != 0;
		set_ifdown(i, on ? "0" : "1");
		set_ifdown(j, on ? "0" : "1");
		zeltUciConfig_commit();
		ifconfig(g5, "down");
		ifconfig(g24, "down");
		if (on) {
			ifconfig(g5, "up");
			ifconfig(g24, "up");
		}
		if (code == 1002)
			shell(kWsplcdAfterChange);
		else if (code == 1052)
			shell("/etc/init.d/wsplcd restart");
		return 0;
	});
}

ZELT_API int checkGuestNetworkInterfaceExistAndTurnOff(void)
{
	if (zeltNvramConfig_match("guest_traffic_separation", "1"))
		return -1;
	return c_boundary(-1, [] {
		const std::string g24 = platform_text(36), g5 = platform_text(37);
		if (get_interface_flags(g24.c_str()) == 1 || get_interface_flags(g5.c_str()) == 1)
			return -1;
		const struct {
			const std::string &ifname;
			const char *key;
		} guests[] = {{g24, "wla_sec_profile_enable_3"}, {g5, "wlh_sec_profile_enable_2"}};
		for (const auto &g : guests) {
			const bool off = zeltNvramConfig_match(g.key, "0") != 0;
			ifconfig(g.ifname, off ? "down" : "up");
			set_ifdown(section_of(g.ifname), off ? "1" : "0");
		}
		console_printf("### hyd restart for gui guest network on-off\n");
		shell("/etc/init.d/hyd restart");
		return 0;
	});
}

ZELT_API int qca_restartWiFi(void)
{
	return c_boundary(-1, [] {
		if (check_qca_wifi_process() == 1)
			::usleep(30 * 1000 * 1000);
		convert_wlan_params();
		zeltNvramConfig_save();
		zeltUciConfig_commit();
		const int code = decimal(zeltNvramConfig_get("Gui_wifi_fire"));
		if (code == 1002 || code == 1052) {
			console_printf("%s(%d)============ Start do Guest Network cloning ==========\r\n\r\n", __func__,
				       __LINE__);
			configGuestNeworkCloning(code);
		} else if (code == 1001 || code == 1006) {
			if (zeltNvramConfig_match("doWIFIReset", "1")) {
				console_printf("%s(%d)============ Start do Advanced Wireless Setting repacd restart  "
					       "==========\r\n\r\n",
					       __func__, __LINE__);
				shell("/etc/init.d/repacd restart");
			}
			zeltNvramConfig_set("doWIFIReset", "0");
		} else {
			console_printf("%s(%d)============ Start do wsplcd restart ==========\r\n\r\n", __func__, __LINE__);
			shell(kWsplcdAfterChange);
		}
		end_of_wifi_config(0);
		return set_backhaul_restart_status(0);
	});
}

} // extern "C"
