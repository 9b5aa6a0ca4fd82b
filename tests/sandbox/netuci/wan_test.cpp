// The WAN section, IPTV bridging and the switch learning controls.
#include "net_fixture.hpp"

#include <string>

using namespace zelt::test;
using namespace zelt::test::netuci;

namespace {

using WanSection = NetUciTest;

TEST_F(WanSection, BySetup)
{
	const struct {
		const char *name;
		int row;
		std::vector<std::pair<const char *, const char *>> nvram;
		const char *ifname, *mac, *wan_ifname, *slave1, *slave2;
	} cases[] = {
		{"base", 0, {}, "eth5", "02:00:00:00:02:01", "eth5", "keep", "keep"},
		{"second MAC", 0, {{"wan_hwaddr_sel", "1"}}, "eth5", "02:00:00:00:02:02", "eth5", "keep", "keep"},
		{"unset MAC choice", 0, {{"wan_hwaddr_sel", ""}}, "eth5", "02:00:00:00:02:02", "eth5", "keep", "keep"},
		{"bonding", 0, {{"bond_wan", "1"}}, "eth5", "02:00:00:00:02:01", "bond0", "eth5", "eth4"},
		{"IPTV", 0, {{"iptv_enabled", "1"}}, "eth5", "02:00:00:00:02:01", "keep", "keep", "keep"},
		{"satellite", 0, {{"act_as_base", "0"}}, "eth5", "02:00:00:00:02:01", "keep", "keep", "keep"},
		{"one port", 1, {}, "eth0", "02:00:00:00:02:01", "eth0", "keep", "keep"},
		{"one port bonded", 1, {{"bond_wan", "1"}}, "eth0", "02:00:00:00:02:01", "bond0", "eth0", ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		put_net_packages();
		base_nvram();
		pick_platform(c.row, "KXDZ13");
		for (const char *k : {"wan_ifname", "wan_agg_slave1", "wan_agg_slave2"})
			nv(k, "keep");
		for (const auto &[k, v] : c.nvram)
			nv(k, v);
		EXPECT_EQ(config_wan_param2uci(), 0);
		EXPECT_EQ(read_text("/etc/config/network"), kNetworkPkg) << "nothing is committed";
		EXPECT_EQ(show("network.wan"), std::string("network.wan=interface\n"
							   "network.wan.metric='10'\n"
							   "network.wan.ifname='") +
						       c.ifname + "'\nnetwork.wan.device='" + c.ifname +
						       "'\nnetwork.wan.macaddr='" + c.mac + "'\n");
		EXPECT_EQ(got(std::string("network.") + c.ifname + ".macaddr"), c.mac);
		EXPECT_STREQ(zeltNvramConfig_get("wan_ifname"), c.wan_ifname);
		EXPECT_STREQ(zeltNvramConfig_get("wan_agg_slave1"), c.slave1);
		EXPECT_STREQ(zeltNvramConfig_get("wan_agg_slave2"), c.slave2);
	}
}

TEST_F(WanSection, CreatedWhenMissingRemovedInTestMode)
{
	put_file("/etc/config/network", "config interface 'lan'\n");
	EXPECT_EQ(config_wan_param2uci(), 0);
	EXPECT_EQ(show("network.wan").rfind("network.wan=interface\n", 0), 0u);
	EXPECT_EQ(got("network.wan.ifname"), "eth5");

	put_net_packages();
	nv("te_test_mode", "1");
	EXPECT_EQ(config_wan_param2uci(), 0);
	EXPECT_EQ(show("network.wan"), "");
	EXPECT_EQ(got("network.wan6.proto"), "dhcpv6");
}

using IptvBridge = NetUciTest;

TEST_F(IptvBridge, Masks)
{
	const struct {
		const char *mask, *model;
		int row;
		const char *wan, *lan, *guest;
	} cases[] = {
		{"3", "KXDZ13", 0, "eth5 eth4 eth3", "eth2 eth1", "eth2.4091 eth1.4091"},
		{"0", "KXDZ13", 0, "eth5", "eth4 eth3 eth2 eth1", "eth4.4091 eth3.4091 eth2.4091 eth1.4091"},
		{"0x8", "KXDZ13", 0, "eth5 eth1", "eth4 eth3 eth2", "eth4.4091 eth3.4091 eth2.4091"},
		{"012", "KXDZ13", 0, "eth5 eth3 eth1", "eth4 eth2", "eth4.4091 eth2.4091"},
		// Bits past port 4 name no port.
		{"0x30", "KXDZ13", 0, "eth5", "eth4 eth3 eth2 eth1", "eth4.4091 eth3.4091 eth2.4091 eth1.4091"},
		{"15", "KXDZ13", 0, "eth5 eth4 eth3 eth2 eth1", "", ""},
		{"-1", "KXDZ13", 0, "eth5 eth4 eth3 eth2 eth1", "", ""},
		{"junk", "KXDZ13", 0, "eth5", "eth4 eth3 eth2 eth1", "eth4.4091 eth3.4091 eth2.4091 eth1.4091"},
		// This model has no port 4.
		{"0x8", "KXA326", 0, "eth5", "eth4 eth3 eth2", "eth4.4091 eth3.4091 eth2.4091"},
		{"0xf", "KXA326", 0, "eth5 eth4 eth3 eth2", "", ""},
		// The row's own guest VLAN.
		{"1", "KXD513", 4, "eth5 eth4", "eth3 eth2 eth1", "eth3.3890 eth2.3890 eth1.3890"},
		{"2", "KXD413", 1, "eth0 eth1", "eth1 eth1 eth1", "eth1.4091 eth1.4091 eth1.4091"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.mask) + " on " + c.model);
		put_net_packages();
		pick_platform(c.row, c.model);
		nv("iptv_enabled", "1");
		nv("iptv_interfaces", c.mask);
		EXPECT_EQ(config_vlan_map(), 0);
		EXPECT_EQ(pending("network"), "") << "commits network";
		EXPECT_EQ(committed_value("network.wan.ifname"), c.wan);
		EXPECT_EQ(committed_value("network.wan.type"), "bridge");
		EXPECT_EQ(committed_value("network.lan.ifname"), c.lan);
		EXPECT_EQ(committed_value("network.guest.ifname"), c.guest);
	}
}

TEST_F(IptvBridge, MaskOnlyWhileEnabled)
{
	nv("iptv_interfaces", "0xf");
	for (const auto &[key, value, wan] :
	     {std::tuple{"iptv_enabled", "0", "eth5"}, std::tuple{"enable_vlan", "enable", "eth5 eth4 eth3 eth2 eth1"},
	      std::tuple{"enable_vlan", "1", "eth5"}, std::tuple{"iptv_enabled", "1", "eth5 eth4 eth3 eth2 eth1"}}) {
		SCOPED_TRACE(std::string(key) + "=" + value);
		put_net_packages();
		nv("iptv_enabled", "0");
		nv("enable_vlan", "disable");
		nv(key, value);
		EXPECT_EQ(config_vlan_map(), 0);
		EXPECT_EQ(committed_value("network.wan.ifname"), wan);
	}
}

using SwitchLearning = NetUciTest;

std::string switch_ext(const char *device, const char *port)
{
	return "config switch_ext\n\toption device '" + std::string(device) + "'\n\toption port_id '" + port + "'\n";
}

TEST_F(SwitchLearning, AddsMissingSections)
{
	const int ports[] = {5, 6, 3, 4, 1};
	for (int present : {0, 2, 5, 6}) {
		SCOPED_TRACE(std::to_string(present) + " present");
		std::string pkg = "config interface 'lan'\n";
		for (int k = 0; k < present; k++)
			pkg += switch_ext("sw9", "99");
		put_file("/etc/config/network", pkg);
		remove_path("/tmp/.uci");
		EXPECT_EQ(config_nss_uci(), 0);
		EXPECT_EQ(pending("network"), "") << "commits network";
		const int total = present > 5 ? present : 5;
		EXPECT_EQ(committed_value("network.@switch_ext[" + std::to_string(total) + "]"), "");
		for (int k = 0; k < total; k++) {
			std::string s = "network.@switch_ext[" + std::to_string(k) + "].";
			if (k < present) {
				EXPECT_EQ(committed_value(s + "device"), "sw9") << k;
				EXPECT_EQ(committed_value(s + "port_id"), "99") << k;
				EXPECT_EQ(committed_value(s + "name"), "") << k;
				continue;
			}
			EXPECT_EQ(committed_value(s + "device"), "switch0") << k;
			EXPECT_EQ(committed_value(s + "name"), "FdbPtLearnCtrl") << k;
			EXPECT_EQ(committed_value(s + "port_id"), std::to_string(ports[k])) << k;
			EXPECT_EQ(committed_value(s + "learn_status"), "disable") << k;
			EXPECT_EQ(committed_value(s + "learnaction"), "rdtcpu") << k;
		}
		if (present >= 5) {
			EXPECT_EQ(read_text("/etc/config/network"), pkg) << "nothing to change";
		}
	}
	// Still commits a change waiting in network.
	ASSERT_EQ(zeltUciConfig_set("network.lan.proto", "static"), 0);
	EXPECT_EQ(config_nss_uci(), 0);
	EXPECT_EQ(committed_value("network.lan.proto"), "static");
}

} // namespace
