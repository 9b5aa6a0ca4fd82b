// Interface flags and addresses, IPv4 routes: the kernel's interface and
// routing ioctls on an IPv4 socket.
#include "core/fd.hpp"

#include "zelt/netif.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

// A dotted quad in network order; nullopt for a text that is none.
std::optional<in_addr_t> parse_quad(const char *text)
{
	in_addr a;
	if (!text || inet_pton(AF_INET, text, &a) != 1)
		return std::nullopt;
	return a.s_addr;
}

void put_addr(sockaddr *sa, in_addr_t addr)
{
	sockaddr_in sin{};
	sin.sin_family = AF_INET;
	sin.sin_addr.s_addr = addr;
	std::memcpy(sa, &sin, sizeof sin);
}

bool fits_ifname(const char *name) { return name && *name && std::strlen(name) < IFNAMSIZ; }

int set_if(int fd, unsigned long request, ifreq &ifr, const char *name)
{
	if (ioctl(fd, request, &ifr) == 0)
		return 0;
	int err = errno;
	std::perror(name);
	return err;
}

const char *text_or_zero(const char *text) { return text ? text : "0.0.0.0"; }

int route_ioctl(unsigned long request, const char *verb, const char *name, int metric,
		const char *dst, const char *gw, const char *mask)
{
	auto d = dst ? parse_quad(dst) : std::optional<in_addr_t>(0);
	auto g = gw ? parse_quad(gw) : std::optional<in_addr_t>(0);
	auto m = mask ? parse_quad(mask) : std::optional<in_addr_t>(0);
	int err = EINVAL;
	// The device name is handed to the kernel by pointer; a copy keeps the
	// caller's text const and bounded.
	char dev[IFNAMSIZ] = {};
	bool name_ok = !name || fits_ifname(name);
	if (d && g && m && name_ok) {
		rtentry rt{};
		put_addr(&rt.rt_dst, *d);
		put_addr(&rt.rt_gateway, *g);
		put_addr(&rt.rt_genmask, *m);
		rt.rt_flags = RTF_UP;
		if (*g != 0)
			rt.rt_flags |= RTF_GATEWAY;
		if (*m == INADDR_BROADCAST)
			rt.rt_flags |= RTF_HOST;
		if (name) {
			std::memcpy(dev, name, std::strlen(name));
			rt.rt_dev = dev;
		}
		// The ioctl's metric field is one more than the route's metric.
		rt.rt_metric = static_cast<short>(metric + 1);
		zelt::UniqueFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
		if (!fd)
			err = errno;
		else if (ioctl(fd.get(), request, &rt) == 0)
			err = 0;
		else
			err = errno;
	}
	if (err == 0) {
		std::printf("%s route %s %s mask %s gw %s metric %d\n", verb, name ? name : "",
			    text_or_zero(dst), text_or_zero(mask), text_or_zero(gw), metric);
		return 0;
	}
	std::printf("interface: %s, errno: %d, errstr: %s\n", name ? name : "", err, std::strerror(err));
	return err;
}

} // namespace

extern "C" {

ZELT_API int ifconfig(const char *name, int flags, const char *addr, const char *netmask)
{
	auto a = addr ? parse_quad(addr) : std::optional<in_addr_t>(0);
	auto m = netmask ? parse_quad(netmask) : std::optional<in_addr_t>(0);
	if (!fits_ifname(name) || !a || !m) {
		errno = EINVAL;
		std::perror(name ? name : "ifconfig");
		return EINVAL;
	}
	zelt::UniqueFd fd(socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_RAW));
	if (!fd) {
		int err = errno;
		std::perror(name);
		return err;
	}
	ifreq ifr{};
	std::memcpy(ifr.ifr_name, name, std::strlen(name));
	ifr.ifr_flags = static_cast<short>(flags);
	if (int err = set_if(fd.get(), SIOCSIFFLAGS, ifr, name))
		return err;
	if (addr) {
		put_addr(&ifr.ifr_addr, *a);
		if (int err = set_if(fd.get(), SIOCSIFADDR, ifr, name))
			return err;
	}
	if (netmask) {
		put_addr(&ifr.ifr_netmask, *m);
		if (int err = set_if(fd.get(), SIOCSIFNETMASK, ifr, name))
			return err;
		put_addr(&ifr.ifr_broadaddr, *a | ~*m);
		if (int err = set_if(fd.get(), SIOCSIFBRDADDR, ifr, name))
			return err;
	}
	return 0;
}

ZELT_API int route_add(const char *name, int metric, const char *dst, const char *gw, const char *mask)
{
	return route_ioctl(SIOCADDRT, "add", name, metric, dst, gw, mask);
}

ZELT_API int route_del(const char *name, int metric, const char *dst, const char *gw, const char *mask)
{
	return route_ioctl(SIOCDELRT, "del", name, metric, dst, gw, mask);
}

ZELT_API void config_loopback(void)
{
	ifconfig("lo", IFF_UP | IFF_BROADCAST | IFF_RUNNING | IFF_MULTICAST, "127.0.0.1", "255.0.0.0");
	route_add("lo", 0, "127.0.0.0", "0.0.0.0", "255.0.0.0");
}

} // extern "C"
