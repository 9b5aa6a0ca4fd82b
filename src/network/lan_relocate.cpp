// Relocating the main LAN or the guest network to a free private subnet
// after an address conflict: what to avoid, which candidates, which wins.
#include "core/addr.hpp"
#include "core/c_boundary.hpp"
#include "core/list.hpp"
#include "network/lan_select.hpp"
#include "network/fw_fields.hpp"

#include "zelt/exec.h"
#include "zelt/lan.h"
#include "zelt/platform.h"
#include "zelt_nvram.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace zelt::network {
namespace {

constexpr uint32_t kAllOnes = 0xffffffffu;

uint32_t addr(const char *text) { return core::ipv4_or_all_ones(text); }
uint32_t nv(const char *key) { return addr(zeltNvramConfig_get(key)); }
// "0 when it does not parse": an entry of address 0 never matches.
uint32_t nv_or_zero(const char *key)
{
	uint32_t a = nv(key);
	return a == kAllOnes ? 0 : a;
}
uint32_t quad(int a, int b, int c, int d)
{
	return htonl(static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 |
		     static_cast<uint32_t>(c) << 8 | static_cast<uint32_t>(d));
}

bool is(const char *key, const char *text) { return std::strcmp(zeltNvramConfig_get(key), text) == 0; }

struct TunnelKeys {
	const char *user_ip, *user_mask, *server;
};

std::optional<TunnelKeys> tunnel()
{
	if (is("wan_proto", "pptp"))
		return TunnelKeys{"pptp_user_ip", "pptp_user_netmask", "pptp_serv_ip"};
	if (is("wan_proto", "pppoe"))
		return TunnelKeys{"pppoe_user_ip", "pppoe_localnetmask", "wan_ipaddr"};
	if (is("wan_proto", "l2tp"))
		return TunnelKeys{"l2tp_user_ip", "l2tp_user_netmask", "l2tp_serv_ip"};
	return std::nullopt;
}

Avoid tunnel_user()
{
	auto t = tunnel();
	if (!t)
		return {0, 0};
	std::string mask(std::string_view(zeltNvramConfig_get(t->user_mask)).substr(0, 15));
	// An unset mask shows as "..." on some units: the default too.
	if (mask.empty() || mask == "...")
		mask = "255.0.0.0";
	return {nv_or_zero(t->user_ip), addr(mask.c_str())};
}

Avoid tunnel_server()
{
	auto t = tunnel();
	return {t ? nv_or_zero(t->server) : 0, kAllOnes};
}

// The first three space-separated servers of a list, each a single host.
void add_dns(std::vector<Avoid> &out, const char *key)
{
	auto tokens = core::tokenize(zeltNvramConfig_get(key), " ");
	for (size_t i = 0; i < 3; i++) {
		uint32_t a = 0;
		if (i < tokens.size()) {
			a = addr(std::string(tokens[i]).c_str());
			if (a == kAllOnes)
				a = 0;
		}
		out.push_back({a, kAllOnes});
	}
}

void add_wan_dns(std::vector<Avoid> &out)
{
	if (is("wan_dns_sel", "0"))
		add_dns(out, "wan_dns");
	else
		out.insert(out.end(), 3, Avoid{0, kAllOnes});
}

Avoid gateway(uint32_t mask)
{
	const char *key = nullptr;
	if (is("wan_proto", "dhcp") || is("wan_proto", "static"))
		key = "wan_gateway";
	else if (is("wan_proto", "pptp"))
		key = "pptp_gateway";
	else if (is("wan_proto", "l2tp"))
		key = "l2tp_gateway_ip";
	return key ? Avoid{nv(key), mask} : Avoid{0, kAllOnes};
}

enum class Variant { Lan, GuestWan, GuestLan, GuestLanAp };

std::vector<Avoid> avoid_list(Variant v)
{
	std::vector<Avoid> out;
	uint32_t lan_mask = nv("lan_netmask");
	switch (v) {
	case Variant::Lan:
	case Variant::GuestWan:
		out.push_back({nv_or_zero("wan_ipaddr"), nv("wan_netmask")});
		out.push_back(tunnel_user());
		out.push_back(tunnel_server());
		add_wan_dns(out);
		out.push_back(gateway(quad(255, 255, 255, 0)));
		break;
	case Variant::GuestLan:
		out.push_back({nv("wan_ipaddr"), nv("wan_netmask")});
		out.push_back({nv_or_zero("lan_ipaddr"), lan_mask});
		out.push_back(tunnel_user());
		out.push_back(tunnel_server());
		add_wan_dns(out);
		out.push_back(gateway(lan_mask));
		break;
	case Variant::GuestLanAp:
		out.push_back({nv_or_zero("lan_ipaddr"), lan_mask});
		add_dns(out, "apmode_dns1");
		out.push_back({nv("apmode_gateway"), lan_mask});
		break;
	}
	return out;
}

// Generated candidates a.b.N.1, N from lo to hi.
struct Family {
	int a, b, lo, hi;
};

struct VariantPlan {
	std::array<uint32_t, 3> fixed;
	Family family[3]; // families 1, 2, 3
	bool new_rule;     // the new plan's family rule
};

VariantPlan plan_for(Variant v, bool new_plan)
{
	switch (v) {
	case Variant::Lan:
		if (new_plan)
			return {{quad(10, 168, 168, 1), quad(172, 19, 168, 1), quad(192, 168, 218, 1)},
				{{10, 168, 169, 174}, {172, 19, 169, 174}, {192, 168, 219, 224}}, true};
		return {{quad(192, 168, 1, 1), quad(10, 0, 0, 1), quad(172, 16, 0, 1)},
			{{192, 168, 3, 8}, {10, 0, 2, 7}, {172, 16, 2, 7}}, false};
	case Variant::GuestWan:
		if (new_plan)
			return {{quad(10, 177, 177, 1), quad(172, 19, 177, 1), quad(192, 168, 228, 1)},
				{{10, 177, 178, 184}, {172, 19, 178, 184}, {192, 168, 229, 235}}, true};
		return {{quad(192, 168, 2, 1), quad(10, 0, 1, 1), quad(172, 16, 1, 1)},
			{{192, 168, 4, 10}, {10, 0, 3, 9}, {172, 16, 3, 9}}, false};
	case Variant::GuestLan:
	case Variant::GuestLanAp:
		break;
	}
	// The guest network after a LAN conflict keeps the old plan on every unit.
	return {{quad(192, 168, 2, 1), quad(10, 0, 1, 1), quad(172, 16, 1, 1)},
		{{192, 168, 4, 11}, {10, 0, 3, 10}, {172, 16, 3, 10}}, false};
}

bool begins(std::string_view text, std::string_view prefix) { return text.substr(0, 3) == prefix; }

// Which family (0-2) the generated candidates come from, by the texts of the
// addresses the conflict came from.
int family_of(std::span<const std::string> texts, bool new_rule)
{
	auto any = [&](std::string_view p) {
		for (const auto &t : texts)
			if (begins(t, p))
				return true;
		return false;
	};
	if (new_rule)
		return !any("10.") ? 0 : any("172") ? 2 : 1;
	return !any("192") ? 0 : any("10.") ? 2 : 1;
}

std::vector<std::string> family_texts(Variant v)
{
	if (v == Variant::GuestLanAp)
		return {zeltNvramConfig_get("lan_ipaddr")};
	std::string user;
	if (is("wan_proto", "pptp"))
		user = zeltNvramConfig_get("pptp_user_ip");
	else if (is("wan_proto", "l2tp"))
		user = zeltNvramConfig_get("l2tp_user_ip");
	return {zeltNvramConfig_get("wan_ipaddr"), user};
}

void relocate(Variant v, const char *ip)
{
	if (v != Variant::GuestLanAp)
		doSystem("rm -f /opt/cache/system/fdhcpd/udhcpd*");
	uint32_t current = ip ? addr(ip) : kAllOnes;
	if (current == kAllOnes) {
		std::printf("Invalid input lan_ip\n");
		return;
	}
	bool guest_lan = v == Variant::GuestLan || v == Variant::GuestLanAp;
	uint32_t base = guest_lan ? nv("lan_netmask2") : quad(255, 255, 255, 0);
	auto plan = plan_for(v, !guest_lan && isNewDefaultIP());
	const Family &f = plan.family[family_of(family_texts(v), plan.new_rule)];
	Candidates c{plan.fixed, {}};
	for (int n = f.lo; n <= f.hi; n++)
		c.generated.push_back(quad(f.a, f.b, n, 1));
	auto avoid = avoid_list(v);
	if (auto chosen = choose_subnet(current, base, c, avoid)) {
		std::string text = dotted(*chosen);
		if (v == Variant::Lan)
			qzLanIpWkaroundChange(text.c_str());
		else
			qzLanIpWkaroundChange2(text.c_str());
	}
	doSystem("rm -f /opt/cache/system/fdhcpd/dhcp.leases");
}

} // namespace
} // namespace zelt::network

using zelt::network::Variant;

extern "C" {

ZELT_API void qzLanIpWorkaround(const char *ip)
{
	c_boundary(0, [&] { zelt::network::relocate(Variant::Lan, ip); return 0; });
}

ZELT_API void qzLanIpWorkaround2(const char *ip)
{
	c_boundary(0, [&] { zelt::network::relocate(Variant::GuestWan, ip); return 0; });
}

ZELT_API void qzLanIpWorkaround3(const char *ip)
{
	c_boundary(0, [&] { zelt::network::relocate(Variant::GuestLan, ip); return 0; });
}

ZELT_API void qzLanIpWorkaround3_AP_mode(const char *ip)
{
	c_boundary(0, [&] { zelt::network::relocate(Variant::GuestLanAp, ip); return 0; });
}

} // extern "C"
