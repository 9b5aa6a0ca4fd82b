// Exported wireless-extension queries: SSID, access-point address,
// association; and the interface of a band and role.
#include "core/c_boundary.hpp"
#include "wireless/wext.hpp"
#include "zelt/platform.h"
#include "zelt/wireless_util.h"
#include "zelt_nvram.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace zelt::wireless {
namespace {

constexpr int kMacSize = 6;
constexpr int kSsidMax = IW_ESSID_MAX_SIZE; // 32
constexpr size_t kSetSsidBuffer = 128;

char s_no_ifname[1];

// Parameter of (band, role); 0 for none.
int ifname_param(int band, int role)
{
	switch (band) {
	case 1:
		return role == 1 || role == 4 ? 33 : role == 2 || role == 16 ? 30 : 0;
	case 2:
		return role == 1 || role == 4 ? 34 : role == 2 || role == 16 ? 31 : 0;
	case 8:
		return role == 1 ? 36 : 0;
	case 16:
		return role == 1 ? 37 : 0;
	case 48:
		return role == 4 ? 35 : 0;
	default:
		return 0;
	}
}

int get_ssid(const char *ifname, char *buf, int size)
{
	for (int round = 0; round < 2; ++round) {
		iwreq req{};
		req.u.essid.pointer = buf;
		req.u.essid.length = static_cast<__u16>(size - 1 > 0xFFFF ? 0xFFFF : size - 1);
		if (iw_ioctl(ifname, SIOCGIWESSID, req) != 0) {
			buf[0] = '\0';
			return -1;
		}
		int len = req.u.essid.length;
		buf[len < size ? len : size - 1] = '\0';
	}
	return 0;
}

} // namespace
} // namespace zelt::wireless

using namespace zelt::wireless;

extern "C" {

ZELT_API int iwpriv_ioctl(const char *ifname, int request, struct iwreq *req)
{
	if (!ifname || !*ifname || !req)
		return -1;
	return c_boundary(-1, [&] { return iw_ioctl(ifname, static_cast<unsigned>(request), *req); });
}

ZELT_API int wlan_cli_get_ap_ssid(const char *ifname, char *buf, int size)
{
	if (!ifname || !*ifname || !buf || size < 1)
		return -1;
	return c_boundary(-1, [&] { return get_ssid(ifname, buf, size); });
}

ZELT_API int wlan_cli_set_ap_ssid(const char *ifname, const char *ssid, int length)
{
	if (!ifname || !*ifname || !ssid || length < 1 || length > kSsidMax)
		return -1;
	return c_boundary(-1, [&] {
		char essid[kSetSsidBuffer] = {};
		std::memcpy(essid, ssid, ::strnlen(ssid, static_cast<size_t>(length)));
		iwreq req{};
		req.u.essid.pointer = essid;
		req.u.essid.length = static_cast<__u16>(length + 1);
		req.u.essid.flags = 1;
		return iw_ioctl(ifname, SIOCSIWESSID, req) == 0 ? 0 : -1;
	});
}

ZELT_API int wlan_cli_get_ap_bssid(const char *ifname, unsigned char *out, int size)
{
	if (!ifname || !*ifname || !out || size < kMacSize)
		return -1;
	return c_boundary(-1, [&] {
		unsigned char mac[kMacSize];
		if (read_ap_address(ifname, mac) != 0) {
			std::printf("***%s(%d):ioctl failed!!\n", "wlan_cli_get_ap_bssid", __LINE__);
			std::fflush(stdout);
			return -1;
		}
		std::memcpy(out, mac, sizeof mac);
		return 0;
	});
}

ZELT_API int wlan_cli_get_conn_status(const char *ifname, char *out, int size)
{
	if (!ifname || !*ifname || !out || size < kMacSize)
		return -1;
	return c_boundary(-1, [&] {
		unsigned char mac[kMacSize];
		if (read_ap_address(ifname, mac) != 0) {
			if (FILE *con = std::fopen("/dev/console", "we")) {
				std::fprintf(con, "***%s(%d):ioctl failed!!\n", "wlan_cli_get_conn_status",
					     __LINE__);
				std::fclose(con);
			}
			return -1;
		}
		std::memcpy(out, mac, sizeof mac);
		if (zeltNvramConfig_match("DBGP_SHARED", "1"))
			std::fprintf(stderr, "%s(%d):CONN_BSSID(%s):%02X:%02X:%02X:%02X:%02X:%02X\n",
				     "wlan_cli_get_conn_status", __LINE__, ifname, mac[0], mac[1], mac[2],
				     mac[3], mac[4], mac[5]);
		return 0;
	});
}

ZELT_API char *get_wlan_ifname(int band, int role)
{
	s_no_ifname[0] = '\0';
	int param = ifname_param(band, role);
	if (!param)
		return s_no_ifname;
	return c_boundary(s_no_ifname, [&] {
		char *name = get_platform_param(param);
		return name ? name : s_no_ifname;
	});
}

ZELT_API int wlan_cli_is_assoc(int band)
{
	return c_boundary(0, [&] {
		std::string ifname = get_wlan_ifname(band, 16);
		if (ifname.empty())
			return 0;
		char ssid[kSsidMax + 1];
		unsigned char mac[kMacSize];
		if (get_ssid(ifname.c_str(), ssid, sizeof ssid) != 0 || !ssid[0])
			return 0;
		if (read_ap_address(ifname.c_str(), mac) != 0)
			return 0;
		for (unsigned char b : mac)
			if (b)
				return 1;
		return 0;
	});
}

} // extern "C"
