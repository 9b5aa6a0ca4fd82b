// Applying a new LAN or guest address: the address, mask and pool, and every
// setting that names a host of the old subnet.
#include "core/addr.hpp"
#include "core/c_boundary.hpp"
#include "core/list.hpp"
#include "network/fw_fields.hpp"

#include "nat_rule.h"
#include "zelt/firewall.h"
#include "zelt/lan.h"
#include "zelt_nvram.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace zelt::network {
namespace {

constexpr uint32_t kAllOnes = 0xffffffffu;

struct Setting {
	uint32_t ip, mask;
};

// Address and mask texts as the LAN settings take them: both must parse and
// be neither 0.0.0.0 nor all ones.
std::optional<Setting> parse_setting(const char *ip, const char *mask)
{
	if (!ip || !mask)
		return std::nullopt;
	uint32_t a = core::ipv4_or_all_ones(ip), m = core::ipv4_or_all_ones(mask);
	if (a == 0 || a == kAllOnes || m == 0 || m == kAllOnes)
		return std::nullopt;
	return Setting{a, m};
}

uint32_t nv(const char *key) { return core::ipv4_or_all_ones(zeltNvramConfig_get(key)); }

// Drops the static routes whose gateway was on the old LAN and is not on the
// new one; the rest are written back whole, in order.
void prune_routes(Setting now, Setting old)
{
	auto entries = core::tokenize(zeltNvramConfig_get("static_route"), " ");
	if (entries.empty())
		return;
	std::string kept;
	int removed = 0;
	for (auto e : entries) {
		auto fields = core::tokenize(e, ":");
		if (fields.size() >= 3) {
			uint32_t gw = core::ipv4_or_all_ones(std::string(fields[2]).c_str());
			if (core::same_subnet(gw, old.ip, old.mask) && !core::same_subnet(gw, now.ip, now.mask)) {
				removed++;
				continue;
			}
		}
		if (!kept.empty())
			kept += ' ';
		kept.append(e);
	}
	zeltNvramConfig_set("static_route", kept.c_str());
	if (removed)
		zeltNvramConfig_save();
}

void set_pool(const char *start_key, const char *end_key, const char *start, const char *end)
{
	if (std::strcmp(zeltNvramConfig_get(start_key), start) != 0 ||
	    std::strcmp(zeltNvramConfig_get(end_key), end) != 0) {
		zeltNvramConfig_set(start_key, start);
		zeltNvramConfig_set(end_key, end);
	}
}

// The subnet shrank: nothing of the old one can be carried over safely.
void clear_lan_dependents(const char *ip, const char *mask, uint32_t old_mask)
{
	zeltNvramConfig_set("fw_dmz_enab", "0");
	zeltNvramConfig_set("fw_dmz_ip4", "0");
	if (*zeltNvramConfig_get("dmz_ipaddr"))
		lanCgiChangeDMZIp(ip, mask, 1, old_mask);
	zeltNvramConfig_set("bs_trustedip_enable", "0");
	zeltNvramConfig_set("bs_trustedip_enable_temp", "0");
	lanCgiChangeTrustedIp(ip, mask, 1, old_mask);
	static constexpr struct {
		const char *key, *value;
	} kCleared[] = {
		{"fwpt", ""}, {"fwpt_count", "0"}, {"fwpt_df", ""}, {"fwpt_df_count", "0"},
		{"port_tr_conf", ""}, {"all_service_tbl", ""}, {"blk_srv_tbl", ""},
		{"inbound_record", ""}, {"pf_services_tbl", ""}, {"inbound_policy_tbl", ""},
		{"filter_rule_tbl", ""},
	};
	for (const auto &c : kCleared)
		zeltNvramConfig_set(c.key, c.value);
	// The installed rules must go with the tables; the flush results tell
	// nothing the caller could act on.
	(void)shared_nat_pf_rule_del_static_pf_rules();
	(void)shared_nat_pt_rule_del_pt_rules();
}

int apply_lan(const char *ip, const char *mask, const char *start, const char *end)
{
	auto now = parse_setting(ip, mask);
	if (!now || !start || !end)
		return -1;
	Setting old{nv("lan_ipaddr"), nv("lan_netmask")};
	int mode;
	if (now->ip == old.ip && now->mask == old.mask)
		mode = 0;
	else if (now->mask != old.mask && (old.mask & now->mask) == old.mask)
		mode = 1; // same or smaller subnet under a longer mask
	else
		mode = 2;
	if (mode) {
		prune_routes(*now, old);
		zeltNvramConfig_set("lan_ipaddr", ip);
		zeltNvramConfig_set("lan_netmask", mask);
		if (mode == 1) {
			zeltNvramConfig_set("dhcp_resrv_mac", "");
			zeltNvramConfig_set("dhcp_resrv_ip", "");
			zeltNvramConfig_set("dhcp_devname", "");
		} else {
			lanCgiChangeReserveIp(now->ip, now->mask, old.mask);
		}
	}
	set_pool("dhcp_start", "dhcp_end", start, end);
	if (mode == 1) {
		clear_lan_dependents(ip, mask, old.mask);
		return 0;
	}
	if (*zeltNvramConfig_get("dmz_ipaddr"))
		lanCgiChangeDMZIp(ip, mask, mode, old.mask);
	lanCgiChangeTrustedIp(ip, mask, mode, old.mask);
	if (mode == 2)
		updateFwRulesByLanSubnet(ip, mask, old.mask);
	return 0;
}

int apply_guest(const char *ip, const char *mask, const char *start, const char *end)
{
	auto now = parse_setting(ip, mask);
	if (!now || !start || !end)
		return -1;
	if (now->ip != nv("lan_ipaddr2") || now->mask != nv("lan_netmask2")) {
		zeltNvramConfig_set("lan_ipaddr2", ip);
		zeltNvramConfig_set("lan_netmask2", mask);
	}
	set_pool("dhcp_start2", "dhcp_end2", start, end);
	return 0;
}

// Router address ip with the pool .2 to .254 of its /24.
int change(const char *ip, const char *start_key, const char *end_key,
	   int (*apply)(const char *, const char *, const char *, const char *))
{
	auto s = parse_setting(ip, "255.255.255.0");
	if (!s)
		return -1;
	uint32_t host = ntohl(s->ip);
	std::string start = dotted(htonl(host + 1)), end = dotted(htonl(host + 253));
	zeltNvramConfig_set(start_key, start.c_str());
	zeltNvramConfig_set(end_key, end.c_str());
	std::printf("lan dhcpserver pool %s %s\n", start.c_str(), end.c_str());
	return apply(ip, "255.255.255.0", start.c_str(), end.c_str());
}

} // namespace
} // namespace zelt::network

using namespace zelt::network;

extern "C" {

ZELT_API int qzApplyLanSetting(const char *ip, const char *mask, const char *start, const char *end)
{
	return c_boundary(-1, [&] { return apply_lan(ip, mask, start, end); });
}

ZELT_API int qzApplyLanSetting2(const char *ip, const char *mask, const char *start, const char *end)
{
	return c_boundary(-1, [&] { return apply_guest(ip, mask, start, end); });
}

ZELT_API int qzLanIpWkaroundChange(const char *ip)
{
	return c_boundary(-1, [&] { return change(ip, "dhcp_start", "dhcp_end", qzApplyLanSetting); });
}

ZELT_API int qzLanIpWkaroundChange2(const char *ip)
{
	return c_boundary(-1, [&] { return change(ip, "dhcp_start2", "dhcp_end2", qzApplyLanSetting2); });
}

} // extern "C"
