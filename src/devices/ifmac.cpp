// Interface hardware addresses and the virtual MAC of the repeater mode.
#include "core/c_boundary.hpp"
#include "core/fd.hpp"
#include "devices/dev_util.hpp"
#include "zelt/devices.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace zelt::devices {
namespace {

ifreq request_for(const char *ifname)
{
	ifreq ifr{};
	std::memcpy(ifr.ifr_name, ifname, std::strlen(ifname));
	return ifr;
}

// Keys 0-5 of the alias ring, each parsed; nullopt where a key does not
// give six values.
std::optional<Mac> alias(int i)
{
	char key[32];
	std::snprintf(key, sizeof key, "psr_alias_oui_%d", i);
	return scan_mac(nvram(key).c_str());
}

bool same_oui(const Mac &a, const unsigned char *b) { return std::memcmp(a.data(), b, 3) == 0; }

void virtual_mac(const unsigned char *in, unsigned char *out)
{
	if (nvram("wl0_psr_mrpt") != "1") {
		std::memmove(out, in, 6);
		out[0] |= 0x02;
		return;
	}
	Mac src;
	std::memcpy(src.data(), in, 6);
	Mac oui{};
	if (nvram("psr_alias_oui_0").empty()) {
		auto prefix = scan_mac(nvram("psr_mac_prefix").c_str());
		if (!prefix)
			return;
		oui = *prefix;
		oui[0] |= 0x02;
	} else {
		Mac first{};
		if (auto k0 = alias(0))
			first = *k0;
		oui = first;
		bool after_match = false;
		for (int i = 0; i < 6; i++) {
			auto k = alias(i);
			if (!k)
				continue;
			if (after_match) {
				oui = *k;
				break;
			}
			after_match = same_oui(*k, src.data());
		}
	}
	std::memcpy(out, oui.data(), 3);
	std::memcpy(out + 3, src.data() + 3, 3);
}

} // namespace
} // namespace zelt::devices

using namespace zelt;
using namespace zelt::devices;

extern "C" {

ZELT_API int get_eth_mac(const char *ifname, unsigned char *mac)
{
	if (!ifname || !mac)
		return -1;
	if (!is_ifname(ifname))
		return ENODEV;
	UniqueFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
	if (!fd) {
		int err = errno;
		std::perror("socket");
		return err;
	}
	ifreq ifr = request_for(ifname);
	if (ioctl(fd.get(), SIOCGIFHWADDR, &ifr) < 0) {
		int err = errno;
		std::perror("ioctl get hwaddr");
		return err;
	}
	std::memcpy(mac, ifr.ifr_hwaddr.sa_data, 6);
	return 0;
}

ZELT_API int set_eth_mac(const char *ifname, const unsigned char *mac)
{
	if (!ifname || !mac)
		return -1;
	if (!is_ifname(ifname))
		return ENODEV;
	UniqueFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
	if (!fd) {
		int err = errno;
		std::perror("socket");
		return err;
	}
	ifreq ifr = request_for(ifname);
	if (ioctl(fd.get(), SIOCGIFFLAGS, &ifr) < 0) {
		int err = errno;
		std::perror("ioctl down");
		return err;
	}
	short saved = ifr.ifr_flags;
	ifr.ifr_flags = static_cast<short>(saved & ~IFF_UP);
	if (ioctl(fd.get(), SIOCSIFFLAGS, &ifr) < 0) {
		int err = errno;
		std::perror("ioctl down");
		return err;
	}
	int result = 0;
	ifreq hw = request_for(ifname);
	hw.ifr_hwaddr.sa_family = 1;
	std::memcpy(hw.ifr_hwaddr.sa_data, mac, 6);
	if (ioctl(fd.get(), SIOCSIFHWADDR, &hw) < 0) {
		result = errno;
		std::perror("ioctl set hwaddr");
	}
	// The previous flags come back whether or not the address was taken.
	ifr.ifr_flags = saved;
	if (ioctl(fd.get(), SIOCSIFFLAGS, &ifr) < 0) {
		int err = errno;
		std::perror("ioctl up");
		if (!result)
			result = err;
	}
	return result;
}

ZELT_API int calc_virtual_mac(const unsigned char *in, unsigned char *out)
{
	if (!in || !out)
		return -1;
	return c_boundary(-1, [&] {
		if (nvram("enable_ap_mode") == "1")
			std::memmove(out, in, 6);
		else
			virtual_mac(in, out);
		return 0;
	});
}

} // extern "C"
