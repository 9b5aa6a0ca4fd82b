// LAN, guest and DHCP sections, and the access-point (bridge) members.
#include "core/c_boundary.hpp"
#include "core/diag.hpp"
#include "core/list.hpp"
#include "uci/netgen.hpp"
#include "zelt/netuci.h"
#include "zelt/platform.h"
#include "zelt/uciwrap.h"

#include <charconv>
#include <optional>
#include <string>

namespace zelt::uci {
namespace {

// Platform parameters (see zelt/platform.h).
constexpr int kLanMembers = 0, kGuestLanVlans = 2, kGuestWanVlan = 4, kLanNetMembers = 5, kWan = 19,
	      kLan1 = 20, kMldVlan4092 = 49, kMldVlan4091 = 50;
constexpr int kLanMacCount = 17; // port index

bool guest_network() { return nv_is("guest_traffic_separation", "1"); }
bool test_mode() { return nv_is("te_test_mode", "1"); }
bool bonded() { return nv_is("bond_wan", "1"); }

void lan_address()
{
	set_nv("network.lan.ipaddr", "lan_ipaddr");
	set_nv("network.lan.netmask", "lan_netmask");
	set("network.lan.proto", "static");
	set("network.lan.force_link", "1");
}

// The manufacturing test LAN: every port and the WAN port in one bridge.
void test_lan()
{
	set("network.lan.ifname", BoundedList(127).word(param(kLanNetMembers)).word(param(kWan)).str());
	set("network.lan.ieee1905managed", "0");
	set_nv("network.lan.macaddr", "lan_hwaddr");
	lan_address();
}

// The last of the four dot-separated fields of a dotted address, or nullopt
// when the text is no such address.
std::optional<int> last_octet(const std::string &addr)
{
	auto f = core::tokenize(addr, ".");
	if (f.size() != 4)
		return std::nullopt;
	int v = -1;
	auto [end, ec] = std::from_chars(f[3].data(), f[3].data() + f[3].size(), v);
	if (ec != std::errc() || end != f[3].data() + f[3].size() || v < 0 || v > 255)
		return std::nullopt;
	return v;
}

void dhcp_pools()
{
	std::string start = nv("dhcp_start");
	set("dhcp.lan.start", start);
	auto first = last_octet(start), last = last_octet(nv("dhcp_end"));
	// A pool that cannot be measured keeps the limit it has.
	if (first && last && *last >= *first)
		set("dhcp.lan.limit", std::to_string(*last - *first + 1));
	else
		ZELT_DIAG(stderr, "DHCP pool %s-%s not usable, limit kept", start.c_str(), nv("dhcp_end").c_str());
	set("dhcp.lan.leasetime", "24h");
	set("dhcp.guest.start", "2");
	set("dhcp.guest.limit", "253");
	set("dhcp.guest.leasetime", "30m");
	set("repacd.MAPConfig.dhcpSettingsNwOne", "start=2 limit=253 leasetime=30m");
	set_nv("repacd.MAPConfig.BridgeIPAddressNwOne", "lan_ipaddr2");
}

void port_macs()
{
	if (isSharedPortWANLAN()) {
		set_nv("network.eth1.macaddr", "lan_macaddr");
		return;
	}
	const bool from_zero = model_is("KXD513") || model_is("KXDZ13");
	const std::string wan = param(kWan);
	const int count = get_platform_port_index(kLanMacCount);
	for (int n = 1; n <= count; n++) {
		std::string ifname = "eth" + std::to_string(from_zero ? n - 1 : n);
		// The WAN interface keeps its own address.
		if (ifname == wan)
			continue;
		std::string key = "lanport" + std::to_string(n) + "_macaddr";
		set_nv("network." + ifname + ".macaddr", key.c_str());
	}
}

// Without a guest network. False when the test LAN was written instead.
bool lan_only()
{
	set("network.lan.type", "bridge");
	if (test_mode()) {
		test_lan();
		return false;
	}
	if (!bonded()) {
		set("network.lan.ifname", param(kLanNetMembers));
		console_printf("%s:%d\n", "config_lan_param2uci", __LINE__);
	}
	set_nv("network.lan.macaddr", "lan_hwaddr");
	lan_address();
	del("network.guest");
	return true;
}

bool lan_and_guest()
{
	if (test_mode()) {
		test_lan();
		return false;
	}
	const bool device_sections = isSPF125Above();
	if (device_sections) {
		if (!bonded()) {
			set_nv("network.@device[0].macaddr", "lan_hwaddr");
			del("network.@device[0].ports");
			add_list("network.@device[0].ports", param(kLanMembers));
			add_list("network.@device[0].ports", param(kMldVlan4092));
		}
	} else {
		if (!bonded())
			set("network.lan.ifname", param(kLanMembers));
		set_nv("network.lan.macaddr", "lan_hwaddr");
	}
	lan_address();

	set("network.guest", "interface");
	if (device_sections) {
		if (!bonded()) {
			del("network.@device[1].ports");
			add_list("network.@device[1].ports", param(kMldVlan4091));
			add_list("network.@device[1].ports", param(kGuestLanVlans));
		}
	} else {
		if (!bonded())
			set("network.guest.ifname", param(kGuestLanVlans));
		set("network.guest.ieee1905managed", "1");
	}
	set_nv("network.guest.ipaddr", "lan_ipaddr2");
	set_nv("network.guest.netmask", "lan_netmask2");
	set("network.guest.proto", "static");
	set("network.guest.force_link", "1");
	set("network.guest.ip6assign", "60");

	dhcp_pools();
	port_macs();
	return true;
}

int lan_param2uci()
{
	if (!(guest_network() ? lan_and_guest() : lan_only()))
		return 0;
	if (nv_is("enable_ap_mode", "1")) {
		config_ap_mode();
		return 0;
	}
	if (nv_is("is_cable", "1")) {
		set("hyd.config.Enable", "1");
		set("repacd.repacd.Enable", "1");
		console_printf("[router mode] hyd, repacd set Enable to 1\n");
	}
	del("network.lan.ifname");
	return 0;
}

int ap_mode()
{
	const bool cable = nv_is("is_cable", "1");
	BoundedList lan(256), guest(256);
	if (!guest_network() || cable) {
		for (int i = kWan; i <= kLan1 + 3; i++)
			lan.word(param(i));
	} else {
		lan.word(param(kWan)).word(param(kLanMembers));
		guest.word(param(kGuestWanVlan)).word(param(kGuestLanVlans));
	}
	console_printf("%s:%d lan (%s)\n", "config_ap_mode", __LINE__, lan.str().c_str());
	console_printf("%s:%d guest (%s)\n", "config_ap_mode", __LINE__, guest.str().c_str());
	set("network.lan.ifname", lan.str());
	if (cable) {
		console_printf("%s:%d cable case\n", "config_ap_mode", __LINE__);
		del("network.guest");
		console_printf("%s:%d delete guest network\n", "config_ap_mode", __LINE__);
		set("hyd.config.Enable", "0");
		set("repacd.repacd.Enable", "0");
		console_printf("[bridge  mode] hyd, repacd set Enable to 0\n");
	} else {
		set("network.guest.ifname", guest.str());
	}
	del("network.wan");
	del("network.wan6");
	zeltUciConfig_commitbytuple("network");
	return 0;
}

} // namespace
} // namespace zelt::uci

extern "C" {

ZELT_API int config_lan_param2uci(void) { return c_boundary(0, [] { return zelt::uci::lan_param2uci(); }); }

ZELT_API int config_ap_mode(void) { return c_boundary(0, [] { return zelt::uci::ap_mode(); }); }

} // extern "C"
