// Attached-device lists: the tracking module's table, the probe candidates
// (ARP table, DHCP leases, tracking table) and the merged list.
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/read_file.hpp"
#include "devices/arp.hpp"
#include "devices/dev_util.hpp"
#include "devices/leases.hpp"
#include "zelt/devices.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>

namespace zelt::devices {
namespace {

constexpr const char *kAttadev = "/proc/net/attadev";
constexpr const char *kDelatta = "/proc/net/delatta";
constexpr const char *kArp = "/proc/net/arp";
constexpr size_t kTableLimit = 1 << 20;
constexpr int kMaxStations = 512;

std::optional<std::string> read_table(const char *path)
{
	auto t = read_file(path, kTableLimit);
	if (!t)
		std::perror(path);
	return t;
}

bool listed(const attached_dev *dev, int n, uint32_t ip)
{
	for (int i = 0; i < n; i++)
		if (dev[i].ip == ip)
			return true;
	return false;
}

void put(attached_dev &d, uint32_t ip, const unsigned char *mac)
{
	std::memset(&d, 0, sizeof d);
	d.ip = ip;
	std::memcpy(d.mac, mac, 6);
}

int arp_candidates(attached_dev *dev, int n, int max)
{
	auto table = read_table(kArp);
	if (!table)
		return n;
	std::string lan = nvram("lan_ifname");
	auto lines = split_lines(*table);
	for (size_t i = 1; i < lines.size() && n < max; i++) {
		std::string l(lines[i]);
		char f[6][32];
		if (std::sscanf(l.c_str(), "%31s %31s %31s %31s %31s %31s", f[0], f[1], f[2], f[3], f[4],
				f[5]) != 6 ||
		    lan != f[5])
			continue;
		in_addr a{};
		auto mac = scan_mac(f[3]);
		if (inet_pton(AF_INET, f[0], &a) != 1 || !mac)
			continue;
		put(dev[n++], a.s_addr, mac->data());
	}
	return n;
}

int lease_candidates(attached_dev *dev, int n, int max)
{
	for (const Lease &l : read_leases(kLeaseFile))
		if (n < max && l.expires != 0 && !listed(dev, n, l.ip))
			put(dev[n++], l.ip, l.mac.data());
	return n;
}

int module_candidates(attached_dev *dev, int n, int max)
{
	auto table = read_table(kAttadev);
	if (!table)
		return n;
	for (auto line : split_lines(*table)) {
		if (n >= max)
			break;
		std::string l(line);
		unsigned ip;
		char mac[32];
		if (std::sscanf(l.c_str(), "%08X %31s", &ip, mac) != 2)
			continue;
		auto m = scan_mac(mac);
		if (!m || listed(dev, n, htonl(ip)))
			continue;
		put(dev[n++], htonl(ip), m->data());
	}
	return n;
}

int candidates(attached_dev *dev, int max, bool module_only)
{
	int n = 0;
	if (!module_only) {
		n = arp_candidates(dev, n, max);
		n = lease_candidates(dev, n, max);
	}
	return module_candidates(dev, n, max);
}

int merged(attached_dev *dev, int max, bool module_only)
{
	std::vector<attached_dev> cand(static_cast<size_t>(max));
	int nc = candidates(cand.data(), max, module_only);

	Mac own{};
	if (auto m = scan_mac(nvram("lan_hwaddr").c_str()))
		own = *m;
	(void)read_file(kDelatta, kTableLimit);

	in_addr ip{}, mask{};
	inet_pton(AF_INET, nvram("lan_ipaddr").c_str(), &ip);
	inet_pton(AF_INET, nvram("lan_netmask").c_str(), &mask);
	std::string ifname = nvram("lan_ifname");
	std::vector<uint32_t> targets;
	for (int i = 0; i < nc; i++)
		targets.push_back(cand[i].ip);
	for (int pass = 0; pass < 3; pass++)
		probe_pass(ifname.c_str(), own.data(), ip.s_addr, mask.s_addr, targets);

	int n = get_attach_dev(dev, max);
	std::vector<sta_dev> sta(kMaxStations);
	int ns = get_wlanconfig_dev(sta.data(), kMaxStations);
	for (int s = 0; s < ns; s++) {
		const unsigned char *m = sta[s].mac;
		bool found = false;
		for (int i = 0; i < n && !found; i++)
			found = std::memcmp(dev[i].mac, m, 6) == 0;
		if (found) {
			std::printf("found dev %02x:%02x:%02x:%02x:%02x:%02x\n", m[0], m[1], m[2], m[3], m[4],
				    m[5]);
			continue;
		}
		if (n >= max)
			continue;
		attached_dev &d = dev[n++];
		put(d, 0, m);
		bounded_copy(d.ifname, sizeof d.ifname, sta[s].ifname);
		for (int c = 0; c < nc; c++)
			if (std::memcmp(cand[c].mac, m, 6) == 0) {
				d.ip = cand[c].ip;
				std::printf("add dev %02x:%02x:%02x:%02x:%02x:%02x\n", m[0], m[1], m[2], m[3],
					    m[4], m[5]);
				break;
			}
	}
	return n;
}

} // namespace
} // namespace zelt::devices

using namespace zelt;
using namespace zelt::devices;

extern "C" {

ZELT_API int get_attach_dev(attached_dev *dev, int max)
{
	if (!dev || max <= 0)
		return 0;
	return c_boundary(0, [&] {
		auto table = read_table(kAttadev);
		if (!table)
			return 0;
		int n = 0;
		for (auto line : split_lines(*table)) {
			if (n >= max)
				break;
			std::string l(line);
			unsigned ip;
			char mac[32], ifname[32];
			if (std::sscanf(l.c_str(), "%08X %31s %31s", &ip, mac, ifname) != 3)
				continue;
			auto m = scan_mac(mac);
			if (!m)
				continue;
			attached_dev &d = dev[n++];
			put(d, htonl(ip), m->data());
			d.wired = is_wired_ifname(ifname) ? 1 : 0;
			bounded_copy(d.ifname, sizeof d.ifname, ifname);
		}
		return n;
	});
}

ZELT_API int get_arp_dev2(attached_dev *dev, int max, int module_only)
{
	if (!dev || max <= 0)
		return 0;
	return c_boundary(0, [&] { return candidates(dev, max, module_only != 0); });
}

ZELT_API int get_arp_dev(attached_dev *dev, int max) { return get_arp_dev2(dev, max, 0); }

ZELT_API int get_bdg_dev2(attached_dev *dev, int max, int module_only)
{
	if (!dev || max <= 0)
		return 0;
	return c_boundary(0, [&] { return merged(dev, max, module_only != 0); });
}

ZELT_API int get_bdg_dev(attached_dev *dev, int max) { return get_bdg_dev2(dev, max, 0); }

} // extern "C"
