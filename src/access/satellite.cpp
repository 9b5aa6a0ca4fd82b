// The mesh satellite table, the allow decision for a device and the list of
// devices by status.
#include "access/acl.hpp"

#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "zelt/access.h"
#include "zelt_nvram.h"

#include <cstdio>
#include <cstring>
#include <net/if.h>
#include <string>
#include <sys/ioctl.h>

extern "C" {
struct ac_satelite_mac ac_satelite_mac_list[C_MAX_NUM_AC_SATELLITES];
}

namespace zelt::access {

namespace {

void clear_satellites(int flag)
{
	std::memset(ac_satelite_mac_list, 0, sizeof ac_satelite_mac_list);
	for (auto &s : ac_satelite_mac_list)
		s.flag = flag;
}

bool parse_sat_mac(const char *text, unsigned char *mac)
{
	unsigned char m[6];
	if (std::sscanf(text, "%2hhx:%2hhx:%2hhx:%2hhx:%2hhx:%2hhx", &m[0], &m[1], &m[2], &m[3], &m[4],
			&m[5]) != 6)
		return false;
	std::memcpy(mac, m, 6);
	return true;
}

std::string sat_key(int i, const char *field) { return "soapc_sat_" + std::to_string(i) + field; }

bool policy_blocks_new() {
	return zeltNvramConfig_match("access_control_mode", "1") &&
	       zeltNvramConfig_match("access_all_new_devices", "0");
}

} // namespace

} // namespace zelt::access

using namespace zelt::access;

extern "C" {

ZELT_API int initSatelliteTable(void)
{
	return c_boundary(0, [] {
		clear_satellites(0);
		std::string stored = zeltNvramConfig_get("store_satellite_mac");
		if (stored.empty())
			return 0;
		int i = 0;
		size_t pos = 0;
		while (i < C_MAX_NUM_AC_SATELLITES && pos < stored.size()) {
			size_t end = stored.find('@', pos);
			if (end == std::string::npos)
				end = stored.size();
			std::string item = stored.substr(pos, std::min<size_t>(end - pos, 31));
			pos = end + 1;
			if (item.empty())
				continue;
			parse_sat_mac(item.c_str(), ac_satelite_mac_list[i].mac);
			i++;
		}
		send_satellites(ac_satelite_mac_list);
		return 0;
	});
}

ZELT_API int init_ac_satelite_mac_list(void)
{
	return c_boundary(0, [] {
		clear_satellites(-1);
		for (int i = 0; i < C_MAX_NUM_AC_SATELLITES; i++) {
			const char *mac = zeltNvramConfig_get(sat_key(i, "_mac").c_str());
			if (!*mac)
				continue;
			ac_satelite_mac &s = ac_satelite_mac_list[i];
			parse_sat_mac(mac, s.mac);
			s.flag = 1;
			zelt::bounded_copy(s.name, sizeof s.name,
				     zeltNvramConfig_get(sat_key(i, "_DeviceInfo_GetInfo_DeviceName").c_str()));
		}
		return 0;
	});
}

ZELT_API int setSatelliteTable(void)
{
	return c_boundary(0, [] {
		clear_satellites(0);
		for (int i = 0; i < C_MAX_NUM_AC_SATELLITES; i++) {
			const char *mac = zeltNvramConfig_get(sat_key(i, "_mac").c_str());
			if (!*mac)
				continue;
			parse_sat_mac(mac, ac_satelite_mac_list[i].mac);
			ac_satelite_mac_list[i].flag = 1;
		}
		send_satellites(ac_satelite_mac_list);
		return 0;
	});
}

ZELT_API int check_is_ac_satelite_mac(unsigned char *mac)
{
	if (!mac || is_zero_mac(mac) || !policy_blocks_new())
		return 0;
	for (auto &s : ac_satelite_mac_list)
		if (same_mac(s.mac, mac))
			return 1;
	return 0;
}

ZELT_API int accessCtrl_isAllowedDevice(int fd)
{
	std::printf("accessCtrl_isAllowedDevice\n");
	if (!zeltNvramConfig_match("access_control_mode", "1"))
		return 1;
	load_ac_mac_list();
	struct ifreq req;
	std::memset(&req, 0, sizeof req);
	if (::ioctl(fd, SIOCGIFHWADDR, &req) < 0) {
		std::perror("accessCtrl_isAllowedDevice: SIOCGIFHWADDR");
		return zeltNvramConfig_match("access_all_new_devices", "0") ? 0 : 1;
	}
	unsigned char mac[6];
	std::memcpy(mac, req.ifr_hwaddr.sa_data, 6);
	std::printf("device mac: %02X:%02X:%02X:%02X:%02X:%02X\n", mac[0], mac[1], mac[2], mac[3], mac[4],
		    mac[5]);
	return get_mac_status(mac);
}

ZELT_API int soap_getDeviceListByMode(int *counter, char *text, int value)
{
	if (!counter || !text)
		return -1;
	size_t len = std::strlen(text);
	int n = in_use();
	for (int i = 0; i < n; i++) {
		const ac_mac_entry &e = ac_mac_list[i];
		if (e.status == value || e.status == -1)
			continue;
		++*counter;
		const unsigned char *m = e.mac;
		len += static_cast<size_t>(std::sprintf(text + len, "%d;%02X%02X%02X%02X%02X%02X@", *counter,
							m[0], m[1], m[2], m[3], m[4], m[5]));
	}
	return 0;
}

} // extern "C"
