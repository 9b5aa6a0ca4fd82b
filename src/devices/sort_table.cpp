// The attached-devices page's table, names from the access-control list, and
// new devices into that list.
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "devices/dev_util.hpp"
#include "zelt/access.h"
#include "zelt/addr.h"
#include "zelt/devices.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zelt::devices {
namespace {

bool among_stations(const unsigned char *mac, const sta_dev *sta, int n)
{
	for (int i = 0; i < n; i++)
		if (std::memcmp(sta[i].mac, mac, 6) == 0)
			return true;
	return false;
}

void put(dev_sort_entry &e, uint32_t ip, const unsigned char *mac, std::string_view name, int type)
{
	e.ip = ip;
	std::memcpy(e.mac, mac, 6);
	bounded_copy(e.name, sizeof e.name, name);
	e.conn_type = type;
}

std::string_view slot(const char *s, size_t span) { return {s, strnlen(s, span)}; }

int sort_table(int nd, int ns, attached_dev *dev, sta_dev *sta, char (*names)[64], dev_sort_entry *out)
{
	int n = 0;
	for (int i = 0; i < nd; i++) {
		attached_dev &d = dev[i];
		if (mac_is_zero(d.mac))
			continue;
		if (!d.ip)
			bounded_copy(names[i], 64, "--");
		bool lan = !d.ip || isLanSubnet(ip_text(d.ip).c_str()) == 1;
		if (lan && d.wired == 1 && !among_stations(d.mac, sta, ns))
			put(out[n++], d.ip, d.mac, slot(names[i], 64), d.wired);
	}
	for (int s = 0; s < ns; s++)
		put(out[n++], 0, sta[s].mac, slot(sta[s].name, sizeof sta[s].name), 0);
	for (int i = 0; i < nd; i++) {
		attached_dev &d = dev[i];
		if (mac_is_zero(d.mac) || d.wired == 1)
			continue;
		dev_sort_entry *hit = nullptr;
		for (int k = 0; k < n && !hit; k++)
			if (std::memcmp(out[k].mac, d.mac, 6) == 0)
				hit = &out[k];
		if (!hit) {
			put(out[n++], d.ip, d.mac, slot(names[i], 64), d.wired);
			continue;
		}
		hit->ip = d.ip;
		if (names[i][0])
			bounded_copy(hit->name, sizeof hit->name, slot(names[i], 64));
	}
	return n;
}

} // namespace
} // namespace zelt::devices

using namespace zelt;
using namespace zelt::devices;

extern "C" {

ZELT_API int getDevInfo2SortTable(int num_devices, int num_sta, attached_dev *dev, sta_dev *sta,
				  char (*names)[64], dev_sort_entry *out)
{
	if (!out || (num_devices > 0 && (!dev || !names)) || (num_sta > 0 && !sta))
		return 0;
	return c_boundary(0, [&] {
		return sort_table(std::max(num_devices, 0), std::max(num_sta, 0), dev, sta, names, out);
	});
}

ZELT_API int cgi_getDevNameFromACL(char *out, const char *mac)
{
	if (!out || !mac)
		return 0;
	return c_boundary(0, [&] {
		load_ac_mac_list();
		for (const ac_mac_entry &r : ac_mac_list) {
			if (mac_text(r.mac) != mac || !r.devName[0])
				continue;
			bounded_copy(out, 65, slot(r.devName, 64));
			break;
		}
		return 0;
	});
}

ZELT_API int soap_saveAttachedDevStatus(void)
{
	return c_boundary(0, [&] {
		std::vector<attached_dev> dev(512);
		std::vector<sta_dev> sta(256);
		int nd = std::min(get_bdg_dev(dev.data(), 512), 256);
		int ns = get_sta_dev(sta.data(), 256);
		load_ac_mac_list();
		char unknown[] = "--";
		auto add = [&](const unsigned char *m, int type) {
			unsigned char mac[6];
			std::memcpy(mac, m, 6);
			if (check_duplicate_mac(mac) != 0)
				return;
			set_mac_status(mac, 1);
			set_mac_devName(mac, unknown);
			set_mac_connType(mac, type);
		};
		for (int i = 0; i < nd; i++)
			add(dev[i].mac, dev[i].wired);
		for (int s = 0; s < ns; s++)
			add(sta[s].mac, 0);
		save_ac_mac_list();
		return 0;
	});
}

} // extern "C"
