// ISP VLAN profiles: bridges per rule, the LAN list, the WAN names in NVRAM
// and the firewall rules as argument vectors of the iptables fake.
#include "net_fixture.hpp"

#include <string>
#include <vector>

using namespace zelt::test;
using namespace zelt::test::netuci;

namespace {

class IspVlan : public NetUciTest {
protected:
	void SetUp() override
	{
		NetUciTest::SetUp();
		// Where the router has it (the library's runner does not search PATH).
		place_fake("/usr/sbin/iptables");
		rules("internet iptv voice", "10 20 30", "0x0000 0x0003 0x0008");
	}
	static void rules(const char *names, const char *ids, const char *ports)
	{
		nv("vlan_name", names);
		nv("vlan_id", ids);
		nv("vlan_prio", "0 5 0 0 0 0 0 0 0 0");
		nv("vlan_ports", ports);
		nv("vlan_rule_enable", "0 0 0 0 0 0 0 0 0 0");
		nv("vlan_isp", "isp isp isp isp isp isp isp isp isp isp");
	}
	static std::vector<std::string> accept_rules(const std::string &bridge)
	{
		return {"-w", "-I", "FORWARD", "-i", bridge, "-o", bridge, "-p", "udp", "-m", "udp", "--dport", "67:68",
			"-j", "ACCEPT"};
	}
	static std::vector<std::string> multicast_rules(const std::string &bridge)
	{
		return {"-w", "-I", "FORWARD", "-i", bridge, "-o", bridge, "-m", "pkttype", "--pkt-type", "multicast",
			"-j", "ACCEPT"};
	}
	static std::vector<std::vector<std::string>> firewall_for(std::initializer_list<const char *> ids)
	{
		std::vector<std::vector<std::string>> out;
		for (const char *id : ids) {
			out.push_back(accept_rules(std::string("br-") + id));
			out.push_back(multicast_rules(std::string("br-") + id));
		}
		return out;
	}
	static int interfaces()
	{
		std::string out = show("network");
		int n = 0;
		for (size_t p = 0; (p = out.find("=interface\n", p)) != std::string::npos; p++)
			n++;
		return n;
	}
};

TEST_F(IspVlan, BridgesLanListAndFirewallRules)
{
	// A change another generator left waiting is committed along.
	ASSERT_EQ(zeltUciConfig_set("dhcp.lan.limit", "99"), 0);
	clear_logs();
	EXPECT_EQ(config_switch_vlan(), 0);
	EXPECT_TRUE(command_log().empty()) << "no shell: the rules run as argument vectors";
	EXPECT_EQ(fake_calls("iptables"), firewall_for({"10", "20", "30"}));
	EXPECT_EQ(fake_log().size(), 6u) << "nothing but iptables";

	for (const char *p : kNetPackages)
		EXPECT_EQ(pending(p), "") << p;
	EXPECT_EQ(committed_value("dhcp.lan.limit"), "99");
	EXPECT_EQ(committed_value("network.wan.ifname"), "eth5.10");
	EXPECT_EQ(committed_value("network.lan.ifname"), "eth2") << "ports 1, 2 and 4 belong to later rules";
	EXPECT_STREQ(zeltNvramConfig_get("wan_ifname"), "eth5.10");
	EXPECT_STREQ(zeltNvramConfig_get("wan2_ifname"), "eth5.20");
	EXPECT_EQ(committed_value("network.20"), "interface");
	EXPECT_EQ(committed_value("network.20.ifname"), "eth5.20 eth4 eth3");
	EXPECT_EQ(committed_value("network.20.type"), "bridge");
	EXPECT_EQ(committed_value("network.20.vlan_tagged"), "1");
	EXPECT_EQ(committed_value("network.30.ifname"), "eth5.30 eth1");
	EXPECT_EQ(committed_value("network.10"), "") << "rule 0 gets no bridge section";
	const int sections = interfaces();

	// A second run keeps one section per VLAN and inserts the rules again.
	clear_logs();
	EXPECT_EQ(config_switch_vlan(), 0);
	EXPECT_EQ(interfaces(), sections);
	EXPECT_EQ(fake_calls("iptables"), firewall_for({"10", "20", "30"}));
	EXPECT_EQ(committed_value("network.20.ifname"), "eth5.20 eth4 eth3");
}

TEST_F(IspVlan, ProfilesPerModel)
{
	const struct {
		int row;
		const char *model, *ports;
		const char *lan, *vlan20, *vlan30;
	} cases[] = {
		{0, "KXDZ13", "0x0000 0x0003 0x0008", "eth2", "eth5.20 eth4 eth3", "eth5.30 eth1"},
		// Rule 0's own mask takes no port out.
		{0, "KXDZ13", "0x000F 0x0001 0x0000", "eth3 eth2 eth1", "eth5.20 eth4", "eth5.30"},
		// No port 4 on this model.
		{0, "KXA326", "0x0000 0x0003 0x0008", "eth2", "eth5.20 eth4 eth3", "eth5.30"},
		{0, "KXA326", "0x0000 0x0000 0x000F", "", "eth5.20", "eth5.30 eth4 eth3 eth2"},
		// Masks that do not read take no port.
		{0, "KXDZ13", "x 3 0xZZ", "eth4 eth3 eth2 eth1", "eth5.20", "eth5.30"},
		{4, "KXD513", "0x0000 0x0002 0x0004", "eth4 eth1", "eth5.20 eth3", "eth5.30 eth2"},
		{1, "KXD413", "0x0000 0x0001 0x0000", "eth1 eth1 eth1", "eth0.20 eth1", "eth0.30"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.model) + " " + c.ports);
		put_net_packages();
		pick_platform(c.row, c.model);
		rules("internet iptv voice", "10 20 30", c.ports);
		EXPECT_EQ(config_switch_vlan(), 0);
		EXPECT_EQ(committed_value("network.lan.ifname"), c.lan);
		EXPECT_EQ(committed_value("network.20.ifname"), c.vlan20);
		EXPECT_EQ(committed_value("network.30.ifname"), c.vlan30);
	}
}

TEST_F(IspVlan, HostileOrInvalidIdsAreLeftOut)
{
	rules("internet a b c d e f", "10 2$(reboot) 0 4095 x1 1.2 40", "0x0000 0x0001 0x0001 0x0001 0x0001 0x0001 0x0002");
	clear_logs();
	EXPECT_EQ(config_switch_vlan(), 0);
	EXPECT_TRUE(command_log().empty());
	EXPECT_EQ(fake_calls("iptables"), firewall_for({"10", "40"}));
	EXPECT_EQ(committed_value("network.40.ifname"), "eth5.40 eth3");
	EXPECT_EQ(committed_value("network.lan.ifname"), "eth4 eth2 eth1") << "rules left out keep no port";
	EXPECT_STREQ(zeltNvramConfig_get("wan2_ifname"), "") << "rule 1 was left out";
	for (const char *id : {"0", "4095", "x1"})
		EXPECT_EQ(committed_value(std::string("network.") + id), "") << id;

	// Rule 0 left out: the WAN keeps its name.
	put_net_packages();
	nv("wan_ifname", "eth5");
	rules("internet iptv", "9999 20", "0x0000 0x0001");
	clear_logs();
	EXPECT_EQ(config_switch_vlan(), 0);
	EXPECT_EQ(fake_calls("iptables"), firewall_for({"20"}));
	EXPECT_STREQ(zeltNvramConfig_get("wan_ifname"), "eth5");
	EXPECT_EQ(committed_value("network.wan.ifname"), "");
	EXPECT_EQ(committed_value("network.20.ifname"), "eth5.20 eth4");
}

TEST_F(IspVlan, NoRules)
{
	for (const char *k : {"vlan_name", "vlan_id", "vlan_ports"})
		nv(k, "");
	ASSERT_EQ(zeltUciConfig_set("network.lan.proto", "static"), 0);
	clear_logs();
	EXPECT_EQ(config_switch_vlan(), 0);
	EXPECT_TRUE(fake_log().empty());
	EXPECT_EQ(committed_value("network.lan.proto"), "static") << "still commits";
	EXPECT_EQ(committed_value("network.lan.ifname"), "old0");
}

} // namespace
