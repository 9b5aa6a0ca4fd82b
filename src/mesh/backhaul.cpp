// The backhaul links of a satellite and the configuration timestamp.
#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "time/timezone.hpp"
#include "zelt/devices.h"
#include "zelt/satellite.h"
#include "zelt/wireless_util.h"
#include "zelt_nvram.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace zelt::mesh {
namespace {

// The backhaul station role of get_wlan_ifname.
constexpr int kBackhaulRole = 2;
constexpr const char *kStaInfo = "/tmp/sta_info";
constexpr int kRateEntries = 2;

const char *bssid_key(int band)
{
	return band == 1 ? "bh2g_mac" : band == 2 ? "bh5g_mac" : nullptr;
}

int connected(int band)
{
	const char *key = bssid_key(band);
	if (!key)
		return 0;
	std::string ifname = get_wlan_ifname(band, kBackhaulRole);
	if (ifname.empty())
		return 0;
	unsigned char m[6] = {};
	if (wlan_cli_get_conn_status(ifname.c_str(), reinterpret_cast<char *>(m), sizeof m) != 0)
		return 0;
	if ((m[0] | m[1] | m[2] | m[3] | m[4] | m[5]) == 0)
		return 0;
	char text[18];
	std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
	zeltNvramConfig_set(key, text);
	return 1;
}

// The station list of a band's backhaul interface through /tmp/sta_info.
int backhaul_stations(int band, const char *band_text, sta_dev *sta, int max)
{
	::unlink(kStaInfo);
	std::string ifname = get_wlan_ifname(band, kBackhaulRole);
	if (!ifname.empty())
		run_whole(Command("wlanconfig ").quoted(ifname).text(" list sta > ").text(kStaInfo));
	return get_sta_dev_by_band(sta, max, band_text);
}

int data_rate()
{
	sta_dev sta[kRateEntries] = {};
	int n = backhaul_stations(1, "2g", sta, kRateEntries);
	return backhaul_stations(2, "5g", sta + n, kRateEntries - n);
}

} // namespace
} // namespace zelt::mesh

using namespace zelt;

extern "C" {

ZELT_API int check_backhaul_wifi_connected(int band)
{
	return c_boundary(0, [&] { return mesh::connected(band); });
}

ZELT_API int backhaul_alive(void)
{
	return check_backhaul_wifi_connected(1) || check_backhaul_wifi_connected(2) ? 1 : 0;
}

ZELT_API int get_satellits_data_rate(void)
{
	return c_boundary(0, [] { return mesh::data_rate(); });
}

ZELT_API void GenerateConfigurationTimestamp(void)
{
	c_boundary(0, [] {
		std::string text = std::to_string(static_cast<int>(time::stamp_now()));
		zeltNvramConfig_set("soapc_newest_timestamp", text.c_str());
		zeltNvramConfig_save();
		return 0;
	});
}

} // extern "C"
