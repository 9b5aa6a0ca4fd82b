// The user's static routes from NVRAM "static_route", the WAN default
// route and the PPPoE link's addresses.
#include "core/addr.hpp"
#include "core/fd.hpp"
#include "core/list.hpp"

#include "zelt/netif.h"
#include "zelt_nvram.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using zelt::core::ipv4_or_all_ones;
using zelt::core::same_subnet;

constexpr size_t kMaxEntries = 32;
constexpr size_t kAddEntryMax = 127;
constexpr size_t kDelEntryMax = 79;

struct Route {
	std::string dst, mask, gw;
	int metric = 0;
	std::optional<int> active;
};

std::optional<int> parse_int(const std::string &s)
{
	if (s.empty())
		return std::nullopt;
	char *end = nullptr;
	errno = 0;
	long v = std::strtol(s.c_str(), &end, 10);
	if (*end || errno || v < -32768 || v > 32767)
		return std::nullopt;
	return static_cast<int>(v);
}

// The entries of "static_route", each cut to cut characters; nullopt for
// an entry with fewer than four fields or a metric that is no number.
std::vector<std::optional<Route>> static_routes(size_t cut)
{
	std::vector<std::optional<Route>> out;
	for (auto entry : zelt::core::tokenize(zeltNvramConfig_get("static_route"), " ")) {
		if (out.size() == kMaxEntries)
			break;
		std::string e(entry.substr(0, cut));
		std::vector<std::string> f;
		size_t start = 0;
		for (;;) {
			size_t colon = e.find(':', start);
			f.push_back(e.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
			if (colon == std::string::npos)
				break;
			start = colon + 1;
		}
		auto metric = f.size() >= 4 ? parse_int(f[3]) : std::nullopt;
		if (!metric) {
			out.emplace_back();
			continue;
		}
		Route r{f[0], f[1], f[2], *metric, std::nullopt};
		if (f.size() >= 5)
			r.active = parse_int(f[4]);
		out.push_back(std::move(r));
	}
	return out;
}

struct Own {
	const char *addr_key, *mask_key;
};

// The NVRAM keys of the interface's own address, for the interfaces that
// carry static routes.
std::optional<Own> own_keys(const char *name)
{
	if (!std::strcmp(name, "ppp0"))
		return Own{"wan_ipaddr", "wan_netmask"};
	if (zeltNvramConfig_match("lan_ifname", name))
		return Own{"lan_ipaddr", "lan_netmask"};
	if (zeltNvramConfig_match("wan_ifname", name)) {
		const char *proto = zeltNvramConfig_get("wan_proto");
		if (!std::strcmp(proto, "pppoe"))
			return Own{"pppoe_user_ip", "pppoe_localnetmask"};
		if (!std::strcmp(proto, "pptp"))
			return Own{"pptp_user_ip", "pptp_user_netmask"};
		if (!std::strcmp(proto, "l2tp"))
			return Own{"l2tp_user_ip", "l2tp_user_netmask"};
		return Own{"wan_ipaddr", "wan_netmask"};
	}
	return std::nullopt;
}

std::optional<std::string> if_addr(int fd, unsigned long request, const char *name)
{
	ifreq ifr{};
	std::memcpy(ifr.ifr_name, name, std::strlen(name));
	if (ioctl(fd, request, &ifr) != 0) {
		std::perror(name);
		return std::nullopt;
	}
	sockaddr_in sin;
	std::memcpy(&sin, &ifr.ifr_addr, sizeof sin);
	char text[INET_ADDRSTRLEN];
	if (!inet_ntop(AF_INET, &sin.sin_addr, text, sizeof text))
		return std::nullopt;
	return std::string(text);
}

} // namespace

extern "C" {

ZELT_API int add_routes(const char *name)
{
	auto routes = static_routes(kAddEntryMax);
	if (routes.empty())
		return 1;
	if (!name)
		return 0;
	auto keys = own_keys(name);
	if (!keys)
		return 0;
	uint32_t own = ipv4_or_all_ones(zeltNvramConfig_get(keys->addr_key));
	uint32_t mask = ipv4_or_all_ones(zeltNvramConfig_get(keys->mask_key));
	if (own == 0 || mask == 0)
		return 0;
	for (auto &r : routes) {
		if (!r || !r->active || *r->active == 0)
			continue;
		uint32_t gw = ipv4_or_all_ones(r->gw.c_str());
		if (gw == 0 || same_subnet(gw, own, mask))
			route_add(name, r->metric, r->dst.c_str(), r->gw.c_str(), r->mask.c_str());
	}
	return 0;
}

ZELT_API int del_routes(const char *name)
{
	for (auto &r : static_routes(kDelEntryMax))
		if (r)
			route_del(name, r->metric, r->dst.c_str(), r->gw.c_str(), r->mask.c_str());
	return 0;
}

ZELT_API int preset_wan_routes(const char *name)
{
	route_add(name, 0, "0.0.0.0", "0.0.0.0", "0.0.0.0");
	add_routes(name);
	return 0;
}

ZELT_API int pppoe_add_wan_default_route(void)
{
	const char *ppp = "ppp0";
	for (int tries = 1;; tries++) {
		if (ifconfig(ppp, IFF_UP | IFF_BROADCAST | IFF_RUNNING | IFF_MULTICAST, nullptr, nullptr) == 0 ||
		    tries == 6)
			break;
		sleep(1);
	}
	zelt::UniqueFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
	if (fd) {
		if (auto local = if_addr(fd.get(), SIOCGIFADDR, ppp)) {
			zeltNvramConfig_set("wan_ipaddr", local->c_str());
			zeltNvramConfig_set("wan_netmask", "255.255.255.255");
		}
		if (auto peer = if_addr(fd.get(), SIOCGIFDSTADDR, ppp))
			zeltNvramConfig_set("wan_gateway", peer->c_str());
	} else {
		std::perror(ppp);
	}
	return preset_wan_routes(ppp);
}

} // extern "C"
