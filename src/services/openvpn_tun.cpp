// The tunnel network of the routed VPN server: one that meets nothing
// upstream (WAN network, gateway, tunnel session, ISP DNS servers).
#include "services/openvpn.hpp"
#include "services/settings.hpp"

#include "core/addr.hpp"
#include "core/c_boundary.hpp"
#include "core/list.hpp"
#include "zelt/services.h"
#include "zelt_nvram.h"

#include <arpa/inet.h>
#include <optional>
#include <vector>

namespace zelt::services {
namespace {

constexpr uint32_t kHost = 0xFFFFFFFFu;

struct Avoid {
	uint32_t addr;
	uint32_t mask;
};

class AvoidList {
public:
	void add(uint32_t addr, uint32_t mask)
	{
		if (addr != 0 && addr != kHost)
			list_.push_back({addr, mask});
	}
	void add(const char *key, uint32_t mask) { add(nv_addr(key), mask); }
	const std::vector<Avoid> &entries() const { return list_; }

private:
	std::vector<Avoid> list_;
};

// The session mask of a tunnel protocol: its first 15 characters,
// 255.0.0.0 when empty.
uint32_t session_mask(const char *key)
{
	std::string m = nv(key, 15);
	return core::ipv4_or_all_ones(m.empty() ? "255.0.0.0" : m.c_str());
}

AvoidList upstream()
{
	AvoidList a;
	std::string proto = nv("wan_proto");
	a.add("wan_ipaddr", nv_addr("wan_netmask"));
	if (proto == "dhcp" || proto == "static")
		a.add("wan_gateway", kHost);
	else if (proto == "pptp")
		a.add("pptp_gateway", kHost);
	else if (proto == "l2tp")
		a.add("l2tp_gateway_ip", kHost);
	if (proto == "pptp") {
		a.add("pptp_user_ip", session_mask("pptp_user_netmask"));
		a.add("pptp_serv_ip", kHost);
	} else if (proto == "pppoe") {
		a.add("pppoe_user_ip", session_mask("pppoe_localnetmask"));
		a.add("wan_ipaddr", kHost);
	} else if (proto == "l2tp") {
		a.add("l2tp_user_ip", session_mask("l2tp_user_netmask"));
		a.add("l2tp_serv_ip", kHost);
	}
	if (nv_is("wan_dns_sel", "0")) {
		std::string dns = nv("wan_dns");
		auto servers = core::tokenize(dns, " ");
		for (size_t i = 0; i < servers.size() && i < 3; i++)
			a.add(core::ipv4_or_all_ones(std::string(servers[i]).c_str()), kHost);
	}
	a.add("lan1_ipaddr", kHost);
	return a;
}

bool collides(uint32_t x, const Avoid &e, uint32_t t)
{
	uint32_t m = e.mask & t;
	return m != 0 && core::same_subnet(x, e.addr, m);
}

bool collides_any(uint32_t x, const AvoidList &a, uint32_t t)
{
	for (const auto &e : a.entries())
		if (collides(x, e, t))
			return true;
	return false;
}

// The LAN address with its third octet raised by 1..255 (mod 256); the
// first that meets nothing upstream.
std::optional<uint32_t> free_candidate(uint32_t lan, const AvoidList &a, uint32_t t)
{
	uint32_t host = ntohl(lan);
	uint32_t third = host >> 8 & 0xFF;
	for (uint32_t k = 1; k <= 255; k++) {
		uint32_t c = htonl((host & 0xFFFF00FFu) | ((third + k) & 0xFF) << 8);
		if (!collides_any(c, a, t))
			return c;
	}
	return std::nullopt;
}

int set_lan_ip()
{
	uint32_t t = tun_mask().mask;
	AvoidList a = upstream();
	uint32_t lan = nv_addr("lan_ipaddr");
	Avoid lan_net{lan, nv_addr("lan_netmask")};
	std::string stored = nv("openvpn_tun_ipaddr");
	// A stored address that does not parse is no address: search too.
	in_addr parsed{};
	bool valid = inet_pton(AF_INET, stored.c_str(), &parsed) == 1 && parsed.s_addr != 0 &&
		     parsed.s_addr != kHost;
	if (valid && !collides(parsed.s_addr, lan_net, t) && !collides_any(parsed.s_addr, a, t))
		return 0;
	auto chosen = free_candidate(lan, a, t);
	if (!chosen)
		return 0; // nothing free: keep what is stored
	std::string text = dotted(*chosen);
	if (text == std::string_view(zeltNvramConfig_get("openvpn_tun_ipaddr")))
		return 0;
	if (zeltNvramConfig_set("openvpn_tun_ipaddr", text.c_str()) != 0)
		return 0;
	zeltNvramConfig_save();
	return 1;
}

} // namespace
} // namespace zelt::services

extern "C" {

ZELT_API int openvpn_set_lan_ip(void)
{
	return c_boundary(0, [] { return zelt::services::set_lan_ip(); });
}

} // extern "C"
