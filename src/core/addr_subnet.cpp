// Is an address inside the LAN, guest, VPN or WAN subnet of the settings?
#include "core/addr.hpp"

#include "zelt/addr.h"
#include "zelt_nvram.h"

#include <cstring>

namespace zelt::core {
namespace {

uint32_t nvram_ipv4(const char *key)
{
	return ipv4_or_all_ones(zeltNvramConfig_get(key));
}

struct SessionKeys {
	const char *addr;
	const char *mask;
};

// The session address and mask keys of the WAN protocol, if it has one.
std::optional<SessionKeys> session_keys()
{
	const char *proto = zeltNvramConfig_get("wan_proto");
	if (!std::strcmp(proto, "pppoe"))
		return SessionKeys{"pppoe_user_ip", "pppoe_localnetmask"};
	if (!std::strcmp(proto, "pptp"))
		return SessionKeys{"pptp_user_ip", "pptp_user_netmask"};
	if (!std::strcmp(proto, "l2tp"))
		return SessionKeys{"l2tp_user_ip", "l2tp_user_netmask"};
	return std::nullopt;
}

// Answers 0 when wan_proto is none of the three session protocols. With refuse_zero, a session
// address or mask of zero also gives 0 before any comparison; without it, both values reach
// same_subnet as they were read.
int in_session_subnet(const char *addr, bool refuse_zero)
{
	auto keys = session_keys();
	if (!keys)
		return 0;
	uint32_t net = nvram_ipv4(keys->addr), mask = nvram_ipv4(keys->mask);
	if (refuse_zero && (net == 0 || mask == 0))
		return 0;
	return same_subnet(ipv4_or_all_ones(addr), net, mask) ? 1 : 0;
}

} // namespace
} // namespace zelt::core

using namespace zelt::core;

extern "C" {

ZELT_API int isLanSubnet(const char *addr)
{
	if (!addr)
		return 0;
	return same_subnet(ipv4_or_all_ones(addr), nvram_ipv4("lan_ipaddr"), nvram_ipv4("lan_netmask"));
}

ZELT_API int isLanAndGuestSubnet(const char *addr)
{
	if (!addr)
		return 0;
	uint32_t a = ipv4_or_all_ones(addr), mask = nvram_ipv4("lan_netmask");
	return same_subnet(a, nvram_ipv4("lan_ipaddr"), mask) ||
	       same_subnet(a, nvram_ipv4("lan_ipaddr2"), mask);
}

ZELT_API int isOpenvpnLanSubnet(const char *addr)
{
	// The tunnel settings count only while openvpnActive is "enable"; left-over tunnel values
	// cannot match once it is off.
	if (!addr || !zeltNvramConfig_match("openvpnActive", "enable"))
		return 0;
	return same_subnet(ipv4_or_all_ones(addr), nvram_ipv4("openvpn_tun_ipaddr"),
			   nvram_ipv4("openvpn_tun_netmask"));
}

ZELT_API int isSecWanSubnet(const char *addr)
{
	if (!addr)
		return 0;
	return in_session_subnet(addr, true);
}

ZELT_API int isWanSubnet(const char *addr)
{
	if (!addr)
		return 0;
	uint32_t wan = nvram_ipv4("wan_ipaddr"), mask = nvram_ipv4("wan_netmask");
	// A match on the plain WAN address settles the answer. A zero address, a zero mask or a
	// mismatch falls through to the session keys, so an address in the PPPoE, PPTP or L2TP subnet
	// counts as WAN even when wan_ipaddr is set.
	if (wan && mask && same_subnet(ipv4_or_all_ones(addr), wan, mask))
		return 1;
	return in_session_subnet(addr, false);
}

} // extern "C"
