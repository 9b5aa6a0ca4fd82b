// ISP VLAN profiles: rule 0 tags the Internet service on the WAN; every
// later rule gets a bridge of its WAN VLAN interface and its LAN ports.
#include "core/c_boundary.hpp"
#include "core/diag.hpp"
#include "uci/netgen.hpp"
#include "zelt/exec.h"
#include "zelt/netuci.h"
#include "zelt/uciwrap.h"
#include "zelt/vlan.h"
#include "zelt_nvram.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace zelt::uci {
namespace {

constexpr int kWan = 19, kLan1 = 20;
constexpr int kMaxRules = 10;

// A VLAN ID names a UCI section and enters firewall rules: only a decimal
// number 1-4094 is taken.
bool valid_vlan_id(const char *id)
{
	std::string_view s(id);
	if (s.empty() || s.size() > 4)
		return false;
	int v = 0;
	auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
	return ec == std::errc() && end == s.data() + s.size() && v >= 1 && v <= 4094;
}

// The port mask text ("0x%04X"): bits 0-3 are LAN ports 1-4; 0 when it does
// not read.
unsigned port_mask(const char *ports)
{
	unsigned v = 0;
	if (std::sscanf(ports, "0x%04X", &v) != 1)
		return 0;
	return v;
}

void iptables_accept(const std::string &bridge, bool dhcp)
{
	std::vector<const char *> argv = {"iptables", "-w", "-I", "FORWARD", "-i", bridge.c_str(), "-o", bridge.c_str()};
	if (dhcp)
		argv.insert(argv.end(), {"-p", "udp", "-m", "udp", "--dport", "67:68"});
	else
		argv.insert(argv.end(), {"-m", "pkttype", "--pkt-type", "multicast"});
	argv.insert(argv.end(), {"-j", "ACCEPT", nullptr});
	std::string line;
	for (const char *a : argv)
		if (a)
			line += (line.empty() ? "" : " ") + std::string(a);
	console_printf("%s:%d %s\n", "config_switch_vlan", __LINE__, line.c_str());
	_eval(const_cast<char *const *>(argv.data()), nullptr, 0, nullptr);
}

int switch_vlan()
{
	char names[kMaxRules][128] = {};
	int count = getVlanname(names);
	if (count > kMaxRules)
		count = kMaxRules;
	vlan_rule rules[kMaxRules] = {};
	getVlanRule(rules);

	const std::string wan = param(kWan);
	const int lan_ports = model_is("KXA326") ? 3 : 4;
	for (int i = 0; i < count; i++) {
		const vlan_rule &r = rules[i];
		if (!valid_vlan_id(r.id)) {
			ZELT_DIAG(stderr, "VLAN rule %d: ID is not 1-4094, left out", i);
			continue;
		}
		const std::string vif = wan + "." + r.id;
		const std::string bridge = std::string("br-") + r.id;
		iptables_accept(bridge, true);
		iptables_accept(bridge, false);
		console_printf("%s(%d)Create vlan interface for vlan ID %s (%s)\n", "config_switch_vlan", __LINE__, r.id,
			       vif.c_str());
		if (i == 0) {
			set("network.wan.ifname", vif);
			zeltNvramConfig_set("wan_ifname", vif.c_str());
			unsigned taken = 0;
			for (int j = 1; j < count; j++)
				if (valid_vlan_id(rules[j].id)) // a rule left out keeps no port
					taken |= port_mask(rules[j].ports);
			BoundedList lan(128);
			for (int p = 0; p < lan_ports; p++)
				if (!(taken & (1u << p)))
					lan.word(param(kLan1 + p));
			set("network.lan.ifname", lan.str());
			continue;
		}
		if (i == 1)
			zeltNvramConfig_set("wan2_ifname", vif.c_str());
		const std::string sec = std::string("network.") + r.id;
		set(sec, "interface");
		const unsigned mask = port_mask(r.ports);
		BoundedList members(128);
		members.raw(vif);
		for (int p = 0; p < lan_ports; p++)
			if (mask & (1u << p))
				members.word(param(kLan1 + p));
		console_printf("%s:%d (%s)\n", "config_switch_vlan", __LINE__, members.str().c_str());
		set(sec + ".ifname", members.str());
		set(sec + ".type", "bridge");
		set(sec + ".vlan_tagged", "1");
	}
	zeltUciConfig_commit();
	return 0;
}

} // namespace
} // namespace zelt::uci

extern "C" ZELT_API int config_switch_vlan(void)
{
	return c_boundary(0, [] { return zelt::uci::switch_vlan(); });
}
