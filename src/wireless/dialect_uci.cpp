// Between the wireless package and NVRAM: credentials copied back, interface
// sections found by name, the ifdown options of the two optional networks,
// and the background Wi-Fi restart requested by the mesh daemons.
#include "core/c_boundary.hpp"
#include "uci/batch.hpp"
#include "zelt/exec.h"
#include "zelt/platform.h"
#include "zelt/uciwrap.h"
#include "zelt/wireless_dialect.h"
#include "zelt_nvram.h"

#include <cstring>
#include <string>

namespace zelt::wireless {
namespace {

constexpr int kMaxIface = 10;

std::string uci_get(const std::string &tuple) { return zeltUciConfig_get(tuple.c_str()); }
std::string iface_tuple(int i, const char *option)
{
	return "wireless.@wifi-iface[" + std::to_string(i) + "]." + option;
}

// Values are copied as they are; an option the package lacks leaves its key
// alone (copying "" would erase a stored SSID or passphrase).
void copy_option(uci::Batch &b, const std::string &tuple, const char *nvram_key)
{
	if (auto v = b.find(tuple))
		zeltNvramConfig_set(nvram_key, v->c_str());
}

void copy_credentials(uci::Batch &b, int iface, const char *ssid, const char *key, const char *secu)
{
	copy_option(b, iface_tuple(iface, "ssid"), ssid);
	copy_option(b, iface_tuple(iface, "key"), key);
	const std::string enc = b.get(iface_tuple(iface, "encryption"));
	const char *type = enc == "none"		  ? "None"
			   : enc == "psk2+ccmp"		  ? "WPA2-PSK"
			   : enc == "mixed-psk+tkip+ccmp" ? "WPA-AUTO-PSK"
							  : nullptr;
	if (type)
		zeltNvramConfig_set(secu, type);
}

// Channel and mode of a radio; the 2.4 GHz radio knows 11ng modes, the
// 5 GHz radios 11ac ones.
void copy_radio(uci::Batch &b, const char *radio, const char *channel_key, const char *mode_key, bool two_g)
{
	const std::string base = std::string("wireless.") + radio;
	if (auto channel = b.find(base + ".channel"))
		zeltNvramConfig_set(channel_key, *channel == "auto" ? "0" : channel->c_str());
	const std::string ht = b.get(base + ".htmode");
	const std::string hw = b.get(base + ".hwmode");
	const char *mode = nullptr;
	if (two_g && hw == "11ng")
		mode = ht == "HT20" ? "145Mbps" : (ht == "HT40" || ht == "HT40-") ? "300Mbps" : nullptr;
	else if (!two_g && hw == "11ac")
		mode = ht == "HT20" ? "145Mbps" : ht == "HT40" ? "300Mbps" : ht == "HT80" ? "HT80" : nullptr;
	if (mode)
		zeltNvramConfig_set(mode_key, mode);
}

int index_of(const char *name)
{
	if (!name || !*name)
		return -1;
	for (int i = 0; i <= kMaxIface; ++i)
		if (uci_get(iface_tuple(i, "ifname")) == name)
			return i;
	return -1;
}

int set_ifdown(int index, const char *enable_key)
{
	return zeltUciConfig_set(iface_tuple(index, "ifdown").c_str(),
				 zeltNvramConfig_match(enable_key, "0") ? "1" : "0");
}

} // namespace
} // namespace zelt::wireless

using namespace zelt::wireless;

extern "C" {

ZELT_API int uci2nvram_credentails_wireless(void)
{
	const char *func = __func__;
	return c_boundary(0, [&] {
		{
			// One context for every read; nothing is changed in it.
			zelt::uci::Batch b(func, "wireless");
			copy_credentials(b, 0, "wla_ssid", "wla_passphrase", "wla_secu_type");
			copy_radio(b, "wifi0", "wla_channel", "wla_mode", true);
			copy_credentials(b, 1, "wla_ssid_2", "wla_passphrase_2", "wla_secu_type_2");
			copy_credentials(b, 2, "wlg_ssid", "wlg_passphrase", "wlg_secu_type");
			copy_radio(b, "wifi1", "wlg_channel", "wlg_mode", false);
			copy_credentials(b, 3, "wlh_ssid", "wlh_passphrase", "wlh_secu_type");
			copy_radio(b, "wifi2", "wlh_channel", "wlh_mode", false);
		}
		zeltNvramConfig_save();
		return 0;
	});
}

ZELT_API int getIfaceIndexByIfname(const char *name)
{
	return c_boundary(-1, [&] { return index_of(name); });
}

ZELT_API int shared_update_uci_gui_ifname_disabled(void)
{
	return c_boundary(-1, [] {
		// get_platform_param's text lives until its next call.
		const std::string first = get_platform_param(36);
		const std::string second = get_platform_param(37);
		if (int i = index_of(first.c_str()); i >= 0)
			set_ifdown(i, "wla_sec_profile_enable_3");
		int j = index_of(second.c_str());
		if (j < 0)
			return -1;
		return set_ifdown(j, "wlh_sec_profile_enable_2");
	});
}

ZELT_API int applyWiFiSettingByWifiSON(int value)
{
	return c_boundary(-1, [&] {
		zeltNvramConfig_set("Gui_wifi_fire", std::to_string(value).c_str());
		return doSystem("zelt_service restart_qca_wlan &");
	});
}

} // extern "C"
