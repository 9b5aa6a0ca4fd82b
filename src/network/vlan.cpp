// VLAN rule lists read into records, the Orange ISP service type and the
// PPPoE login shared by IPv4 and IPv6.
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/list.hpp"

#include "zelt/firewall.h"
#include "zelt/vlan.h"
#include "zelt_nvram.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::network {
namespace {

constexpr size_t kMaxRules = 10;
constexpr size_t kNameSlot = 128;

bool is(const char *key, const char *value) { return std::strcmp(zeltNvramConfig_get(key), value) == 0; }
bool has(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// Values end up in shell lines the VLAN scripts build: anything that could
// start a shell, a pipe or a listener there is refused.
bool refused_anywhere(std::string_view v) { return has(v, "/bin/sh") || has(v, "mkfifo") || has(v, "nc "); }
bool refused_name(std::string_view v) { return refused_anywhere(v) || has(v, " "); }
bool refused_field(std::string_view v)
{
	return refused_anywhere(v) || v.find_first_of("$`\\\"") != std::string_view::npos;
}

std::vector<std::string_view> entries(const char *key) { return core::tokenize(zeltNvramConfig_get(key), " "); }

std::string_view entry(const std::vector<std::string_view> &list, size_t i) { return i < list.size() ? list[i] : ""; }

// The i-th name restored from its escaped form; a name longer than a slot
// is restored from its first 127 characters, as a slot holds it.
std::string restored_name(std::string_view raw)
{
	char slot[kNameSlot];
	bounded_copy(slot, sizeof slot, raw);
	restore_devname(slot);
	return slot;
}

std::vector<std::string> vlan_names()
{
	std::vector<std::string> out;
	for (auto raw : entries("vlan_name")) {
		if (out.size() == kMaxRules)
			break;
		out.push_back(restored_name(raw));
	}
	return out;
}

void fill_rule(vlan_rule &rule, const std::string &name, size_t i)
{
	if (refused_name(name))
		return;
	bounded_copy(rule.name, sizeof rule.name, name);
	struct Field {
		const char *key;
		char *dst;
		size_t size;
	};
	const Field fields[] = {
		{"vlan_id", rule.id, sizeof rule.id},          {"vlan_prio", rule.prio, sizeof rule.prio},
		{"vlan_ports", rule.ports, sizeof rule.ports}, {"vlan_rule_enable", rule.enable, sizeof rule.enable},
		{"vlan_isp", rule.isp, sizeof rule.isp},
	};
	for (const auto &f : fields) {
		auto value = entry(entries(f.key), i);
		if (refused_field(value))
			return;
		bounded_copy(f.dst, f.size, value);
	}
}

} // namespace
} // namespace zelt::network

using namespace zelt;
using namespace zelt::network;

extern "C" {

ZELT_API int getVlanname(char (*names)[128])
{
	if (!names)
		return 0;
	return c_boundary(0, [&] {
		auto list = vlan_names();
		for (size_t i = 0; i < list.size(); i++)
			bounded_copy(names[i], kNameSlot, list[i]);
		return static_cast<int>(list.size());
	});
}

ZELT_API int getVlanRule(struct vlan_rule *rules)
{
	if (!rules)
		return 0;
	return c_boundary(0, [&] {
		auto names = vlan_names();
		for (size_t i = 0; i < names.size(); i++)
			fill_rule(rules[i], names[i], i);
		return 1;
	});
}

ZELT_API int OrangeISP_getServiceType(const char *prefix, char *out)
{
	if (!prefix || !out)
		return -1;
	const char *suffix = nullptr;
	if (is("orange_isp_enabled", "1")) {
		if (is("orange_wan_type", "dhcp"))
			suffix = "_DHCP";
		else if (is("orange_wan_type", "pppoe"))
			suffix = "_PPPoE";
	}
	if (suffix)
		std::sprintf(out, "%s%s", prefix, suffix);
	else
		std::strcpy(out, "none");
	return 0;
}

ZELT_API int is_single_session_pppoe(void)
{
	if (is("ipv6_proto", "pppoe") && is("single_pppoe_login", "1"))
		return 1;
	if (!is("wan_proto", "pppoe") || !is("ipv6_proto", "pppoe"))
		return 0;
	std::string_view v6(zeltNvramConfig_get("ipv6_pppoe_username"));
	std::string_view v4(zeltNvramConfig_get("pppoe_username"));
	return v6.substr(0, 127) == v4.substr(0, 127) ? 1 : 0;
}

ZELT_API int single_session_pppoe_check(void)
{
	if (!is("wan_proto", "pppoe") && is("ipv6_proto", "pppoe") && is("single_pppoe_login", "1")) {
		zeltNvramConfig_set("ipv6_proto", "disable");
		zeltNvramConfig_set("single_pppoe_login", "0");
	}
	return 0;
}

} // extern "C"
