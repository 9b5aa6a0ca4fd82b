// Device names: the per-process device tables, names from the DHCP leases,
// the DHCP sniffer and the access-control list, and the whole refresh.
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/read_file.hpp"
#include "devices/dev_util.hpp"
#include "devices/leases.hpp"
#include "zelt/devices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

extern "C" {
ZELT_API attached_dev devices[512];
ZELT_API char deviceName[256][64];
ZELT_API sta_dev devices_sta[256];
ZELT_API int g_numDevices;
}

namespace zelt::devices {
namespace {

constexpr int kMaxNamed = 256;

// The stored network-order address read as a little-endian number: last
// octet first. Address 0 sorts last.
uint32_t sort_key(const attached_dev &d)
{
	const auto *b = reinterpret_cast<const unsigned char *>(&d.ip);
	return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void sort_devices(attached_dev *dev, int n)
{
	std::stable_sort(dev, dev + n, [](const attached_dev &a, const attached_dev &b) {
		if (!a.ip || !b.ip)
			return a.ip && !b.ip;
		return sort_key(a) < sort_key(b);
	});
}

std::optional<std::vector<Lease>> sniffer_table()
{
	auto data = read_file(kSnifferTable, 4 << 20);
	if (!data) {
		std::fprintf(stderr, "Unable to open '%s' for reading", kSnifferTable);
		return std::nullopt;
	}
	return parse_leases(*data);
}

} // namespace
} // namespace zelt::devices

using namespace zelt;
using namespace zelt::devices;

extern "C" {

ZELT_API void getDevNameFromDhcpd(attached_dev *dev, char (*names)[64], int count)
{
	if (!dev || !names || count <= 0)
		return;
	c_boundary(0, [&] {
		for (const Lease &l : read_leases(kLeaseFile)) {
			if (l.name.empty())
				continue;
			for (int i = 0; i < count; i++)
				if (std::memcmp(dev[i].mac, l.mac.data(), 6) == 0) {
					bounded_copy(names[i], 64, l.name);
					break;
				}
		}
		return 0;
	});
}

ZELT_API void update_wlan_devname(int count)
{
	c_boundary(0, [&] {
		auto table = sniffer_table();
		if (!table)
			return 0;
		int n = std::min(count, kMaxNamed);
		for (const Lease &r : *table)
			for (int i = 0; i < n; i++)
				if (std::memcmp(::devices[i].mac, r.mac.data(), 6) == 0)
					bounded_copy(deviceName[i], sizeof deviceName[i], r.name);
		return 0;
	});
}

ZELT_API void getDevNameFromDHCPSniffer(const unsigned char *mac, char *out, int size)
{
	if (!mac || !out || size <= 0)
		return;
	c_boundary(0, [&] {
		auto table = sniffer_table();
		if (!table)
			return 0;
		for (const Lease &r : *table)
			if (std::memcmp(mac, r.mac.data(), 6) == 0)
				bounded_copy(out, static_cast<size_t>(size), r.name);
		return 0;
	});
}

ZELT_API int GetDeviceInfo(int *num_devices, int *num_sta, attached_dev *dev, char (*names)[64],
			   sta_dev *sta, int module_only)
{
	if (!num_devices || !num_sta || !dev || !names || !sta)
		return -1;
	return c_boundary(-1, [&] {
		int n = module_only ? get_bdg_dev2(dev, 512, 1) : get_bdg_dev(dev, 512);
		*num_devices = n;
		if (n == 0)
			return 0;
		n = std::min(n, kMaxNamed);
		*num_devices = n;
		sort_devices(dev, n);
		for (int i = 0; i < n; i++)
			bounded_copy(names[i], 64, "--");
		if (soap_getDeviceName(dev, names, n) != 0)
			std::fprintf(stderr, "soap_getDeviceName() error\n");
		getDevNameFromDhcpd(dev, names, n);
		*num_sta = get_sta_dev(sta, 256);
		update_wlan_devname(n);
		return 0;
	});
}

} // extern "C"
