// LAN, guest and DHCP sections per platform row and model, the access-point
// and router steps, on a router configuration under /etc/config.
#include "net_fixture.hpp"

#include <string>

using namespace zelt::test;
using namespace zelt::test::netuci;

namespace {

using LanSections = NetUciTest;

struct PortMacCase {
	int row;
	const char *model;
	// "ethN=lanportM" pairs expected, and interfaces that must keep no MAC.
	std::vector<std::pair<const char *, int>> macs;
	std::vector<const char *> untouched;
};

TEST_F(LanSections, GuestNetworkPerRowAndModel)
{
	const PortMacCase cases[] = {
		// Five-port row, ports counted from eth0 on this model.
		{0, "KXDZ13", {{"eth0", 1}, {"eth1", 2}, {"eth2", 3}, {"eth3", 4}, {"eth4", 5}}, {"eth5"}},
		// Other models count from eth1: port 5 would land on the WAN (eth5).
		{0, "KXA326", {{"eth1", 1}, {"eth2", 2}, {"eth3", 3}, {"eth4", 4}}, {"eth5", "eth0"}},
		{4, "KXD513", {{"eth0", 1}, {"eth1", 2}, {"eth2", 3}, {"eth3", 4}, {"eth4", 5}}, {"eth5"}},
		// One-port rows: eth0 is the WAN.
		{1, "KXA326", {{"eth1", 1}, {"eth2", 2}, {"eth3", 3}}, {"eth0"}},
		{1, "KXD513", {{"eth1", 2}, {"eth2", 3}}, {"eth0"}},
		{2, "KXD143", {{"eth1", 1}}, {"eth0", "eth2"}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string("row ") + std::to_string(c.row) + " " + c.model);
		put_net_packages();
		pick_platform(c.row, c.model);
		EXPECT_EQ(config_lan_param2uci(), 0);

		EXPECT_EQ(read_text("/etc/config/network"), kNetworkPkg) << "nothing is committed";
		EXPECT_EQ(got("network.lan.ipaddr"), "192.168.1.1");
		EXPECT_EQ(got("network.lan.proto"), "static");
		EXPECT_EQ(got("network.lan.force_link"), "1");
		EXPECT_EQ(got("network.lan.ifname"), "") << "router mode removes it at the end";
		EXPECT_EQ(got("network.guest.ipaddr"), "192.168.2.1");
		EXPECT_EQ(got("network.guest.netmask"), "255.255.255.0");
		EXPECT_EQ(got("network.guest.ip6assign"), "60");
		EXPECT_EQ(got("network.guest.proto"), "static");
		for (const auto &[ifname, port] : c.macs)
			EXPECT_EQ(got(std::string("network.") + ifname + ".macaddr"),
				  "02:00:00:00:01:0" + std::to_string(port))
				<< ifname;
		for (const char *ifname : c.untouched)
			EXPECT_EQ(got(std::string("network.") + ifname + ".macaddr"), "") << ifname;
	}
}

TEST_F(LanSections, DeviceSectionsOnNewerPlatforms)
{
	pick_platform(4, "KXD513");
	EXPECT_EQ(config_lan_param2uci(), 0);
	EXPECT_EQ(shown("network.@device[0].ports"), "'eth4 eth3 eth2 eth1 eth0' 'mld0.4092'");
	EXPECT_EQ(shown("network.@device[1].ports"), "'mld0.4091' 'eth4.3890 eth3.3890 eth2.3890 eth1.3890 eth0.3890'");
	EXPECT_EQ(got("network.@device[0].macaddr"), "02:00:00:00:00:01");
	EXPECT_EQ(got("network.lan.macaddr"), "") << "the device section carries it";
	EXPECT_EQ(got("network.guest.ifname"), "");
	EXPECT_EQ(got("network.guest.ieee1905managed"), "");

	// Older models describe members in the interface sections.
	put_net_packages();
	pick_platform(1, "KXA326");
	EXPECT_EQ(config_lan_param2uci(), 0);
	EXPECT_EQ(shown("network.@device[0].ports"), "'old0'");
	EXPECT_EQ(got("network.guest.ifname"), "eth1.4091");
	EXPECT_EQ(got("network.guest.ieee1905managed"), "1");
	EXPECT_EQ(got("network.lan.macaddr"), "02:00:00:00:00:01");
	EXPECT_EQ(got("network.eth1.macaddr"), "02:00:00:00:01:01");

	// One interface for WAN and LAN: one MAC address for it.
	put_net_packages();
	pick_platform(1, "KXD413");
	EXPECT_EQ(config_lan_param2uci(), 0);
	EXPECT_EQ(got("network.eth1.macaddr"), "02:00:00:00:00:0f");
	EXPECT_EQ(got("network.eth2.macaddr"), "");
	EXPECT_EQ(shown("network.@device[0].ports"), "'eth1' 'mld0.4092'");
}

TEST_F(LanSections, BondedWanKeepsMembers)
{
	nv("bond_wan", "1");
	pick_platform(4, "KXD513");
	EXPECT_EQ(config_lan_param2uci(), 0);
	EXPECT_EQ(shown("network.@device[0].ports"), "'old0'");
	EXPECT_EQ(shown("network.@device[1].ports"), "'old1'");
	EXPECT_EQ(got("network.@device[0].macaddr"), "");
	EXPECT_EQ(got("network.guest.ipaddr"), "192.168.2.1");

	put_net_packages();
	pick_platform(1, "KXA326");
	nv("enable_ap_mode", "0");
	EXPECT_EQ(config_lan_param2uci(), 0);
	EXPECT_EQ(got("network.guest.ifname"), "") << "not written while bonded";
	EXPECT_EQ(got("network.lan.macaddr"), "02:00:00:00:00:01");
}

TEST_F(LanSections, DhcpLimits)
{
	const struct {
		const char *start, *end, *limit;
	} cases[] = {
		{"192.168.1.2", "192.168.1.254", "253"},
		{"10.0.0.100", "10.0.0.100", "1"},
		{"10.0.0.1", "10.0.0.51", "51"},
		// Pools that cannot be measured keep the limit.
		{"192.168.1.200", "192.168.1.100", "150"},
		{"192.168.1", "192.168.1.254", "150"},
		{"192.168.1.x", "192.168.1.254", "150"},
		{"", "", "150"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.start) + " - " + c.end);
		put_net_packages();
		nv("dhcp_start", c.start);
		nv("dhcp_end", c.end);
		EXPECT_EQ(config_lan_param2uci(), 0);
		EXPECT_EQ(got("dhcp.lan.start"), c.start);
		EXPECT_EQ(got("dhcp.lan.limit"), c.limit);
		EXPECT_EQ(got("dhcp.lan.leasetime"), "24h");
	}
	EXPECT_EQ(got("dhcp.guest.start"), "2");
	EXPECT_EQ(got("dhcp.guest.limit"), "253");
	EXPECT_EQ(got("dhcp.guest.leasetime"), "30m");
	EXPECT_EQ(got("repacd.MAPConfig.dhcpSettingsNwOne"), "start=2 limit=253 leasetime=30m");
	EXPECT_EQ(got("repacd.MAPConfig.BridgeIPAddressNwOne"), "192.168.2.1");
}

TEST_F(LanSections, NoGuestNetwork)
{
	for (const char *sep : {"0", "", "2", "yes"}) {
		SCOPED_TRACE(std::string("separation '") + sep + "'");
		put_net_packages();
		nv("guest_traffic_separation", sep);
		EXPECT_EQ(config_lan_param2uci(), 0);
		EXPECT_EQ(got("network.lan.type"), "bridge");
		EXPECT_EQ(got("network.lan.macaddr"), "02:00:00:00:00:01");
		EXPECT_EQ(got("network.lan.netmask"), "255.255.255.0");
		EXPECT_EQ(show("network.guest"), "") << "the guest network is removed";
		EXPECT_EQ(got("dhcp.lan.limit"), "150") << "pools belong to the guest setup";
		EXPECT_EQ(got("network.eth1.macaddr"), "");
		EXPECT_EQ(got("network.lan.ifname"), "");
	}
}

TEST_F(LanSections, TestModeWritesTheTestLanOnly)
{
	nv("te_test_mode", "1");
	nv("enable_ap_mode", "1");
	for (const char *sep : {"0", "1"}) {
		SCOPED_TRACE(sep);
		put_net_packages();
		nv("guest_traffic_separation", sep);
		EXPECT_EQ(config_lan_param2uci(), 0);
		EXPECT_EQ(got("network.lan.ifname"), "eth4 eth3 eth2 eth1 eth0 eth5");
		EXPECT_EQ(got("network.lan.ieee1905managed"), "0");
		EXPECT_EQ(got("network.lan.macaddr"), "02:00:00:00:00:01");
		EXPECT_EQ(got("network.lan.proto"), "static");
		EXPECT_EQ(got("network.wan.proto"), "pppoe") << "no access-point step";
		EXPECT_EQ(got("network.guest.proto"), "static") << "guest left as it was";
		EXPECT_EQ(read_text("/etc/config/network"), kNetworkPkg);
	}
}

TEST_F(LanSections, CableRouterModeEnablesMeshDaemons)
{
	nv("is_cable", "1");
	EXPECT_EQ(config_lan_param2uci(), 0);
	EXPECT_EQ(got("hyd.config.Enable"), "1");
	EXPECT_EQ(got("repacd.repacd.Enable"), "1");
	EXPECT_EQ(got("network.lan.ifname"), "");

	put_net_packages();
	nv("is_cable", "0");
	EXPECT_EQ(config_lan_param2uci(), 0);
	EXPECT_EQ(got("hyd.config.Enable"), "0");
}

TEST_F(LanSections, AccessPointMembers)
{
	const struct {
		const char *sep, *cable;
		const char *lan, *guest;
		bool guest_section;
	} cases[] = {
		{"1", "0", "eth5 eth4 eth3 eth2 eth1 eth0", "eth5.4091 eth4.4091 eth3.4091 eth2.4091 eth1.4091 eth0.4091",
		 true},
		// The LAN step removed the guest network already.
		{"0", "0", "eth5 eth4 eth3 eth2 eth1", "", false},
		{"", "0", "eth5 eth4 eth3 eth2 eth1", "", false},
		{"1", "1", "eth5 eth4 eth3 eth2 eth1", "", false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string("separation ") + c.sep + " cable " + c.cable);
		put_net_packages();
		nv("guest_traffic_separation", c.sep);
		nv("is_cable", c.cable);
		nv("enable_ap_mode", "1");
		EXPECT_EQ(config_lan_param2uci(), 0);
		// The access-point step commits the network package.
		EXPECT_EQ(pending("network"), "");
		EXPECT_EQ(committed_value("network.lan.ifname"), c.lan);
		EXPECT_EQ(committed_value("network.guest.ifname"), c.guest);
		EXPECT_EQ(committed_value("network.guest") != "", c.guest_section);
		EXPECT_EQ(committed_value("network.wan"), "");
		EXPECT_EQ(committed_value("network.wan6"), "");
		EXPECT_EQ(got("hyd.config.Enable"), "0");
		if (std::string(c.cable) == "1") {
			EXPECT_EQ(got("repacd.repacd.Enable"), "0");
		}
	}
}

TEST_F(LanSections, AccessPointStepAlone)
{
	nv("guest_traffic_separation", "0");
	ASSERT_EQ(zeltUciConfig_set("network.guest.ifname", "eth9"), 0);
	EXPECT_EQ(config_ap_mode(), 0);
	EXPECT_EQ(committed_value("network.lan.ifname"), "eth5 eth4 eth3 eth2 eth1");
	EXPECT_EQ(committed_value("network.guest.proto"), "static");
	EXPECT_EQ(committed_value("network.guest.ifname"), "") << "an empty list removes it";
	EXPECT_EQ(committed_value("network.wan.metric"), "");
	EXPECT_EQ(got("hyd.config.Enable"), "0");
}

TEST_F(LanSections, GoesOnPastAMissingPackage)
{
	remove_path("/etc/config/dhcp");
	remove_path("/etc/config/repacd");
	EXPECT_EQ(config_lan_param2uci(), 0);
	EXPECT_FALSE(file_exists("/etc/config/dhcp")) << "a missing package is not created";
	EXPECT_EQ(got("network.eth4.macaddr"), "02:00:00:00:01:05");
	EXPECT_EQ(got("network.guest.ip6assign"), "60");
}

TEST_F(LanSections, HostileValuesReadBackIntact)
{
	const std::string odd = "it's \"x\" $(reboot)\n`id`; \\ y";
	nv("lan_hwaddr", odd);
	nv("lan_ipaddr2", "a'b\"c d");
	clear_logs();
	EXPECT_EQ(config_lan_param2uci(), 0);
	EXPECT_TRUE(command_log().empty()) << "spawned a shell";
	EXPECT_TRUE(fake_log().empty());
	EXPECT_EQ(got("network.lan.macaddr"), odd);
	EXPECT_EQ(got("network.guest.ipaddr"), "a'b\"c d");
	EXPECT_EQ(got("repacd.MAPConfig.BridgeIPAddressNwOne"), "a'b\"c d");
	ASSERT_EQ(zeltUciConfig_commit(), 0);
	EXPECT_EQ(committed_value("network.lan.macaddr"), odd);
}

} // namespace
