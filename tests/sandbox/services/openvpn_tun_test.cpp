// The routed VPN server's tunnel network: kept while it meets nothing, else
// the first free neighbour of the LAN.
#include "services_support.hpp"

#include "zelt/services.h"

#include <string>
#include <utility>
#include <vector>

using namespace zelt::test;

namespace {

class OpenvpnTun : public SandboxTest {
protected:
	void base()
	{
		SandboxTest::SetUp();
		nv_set({{"lan_ipaddr", "192.168.1.1"},
			{"lan_netmask", "255.255.255.0"},
			{"openvpn_tun_netmask", "255.255.255.0"},
			{"openvpn_tun_ipaddr", "0.0.0.0"},
			{"wan_proto", "dhcp"},
			{"wan_dns_sel", "1"}});
	}
	void SetUp() override { base(); }
};

using Settings = std::vector<std::pair<const char *, std::string>>;

TEST_F(OpenvpnTun, SearchAvoidsEveryUpstreamAddress)
{
	struct Case {
		const char *what;
		Settings set;
		const char *chosen; // nullptr: nothing free, the stored address stays
	} cases[] = {
		{"nothing upstream", {}, "192.168.2.1"},
		{"WAN network", {{"wan_ipaddr", "192.168.2.5"}, {"wan_netmask", "255.255.255.0"}}, "192.168.3.1"},
		{"WAN /16 under a /24 tunnel",
		 {{"lan_ipaddr", "10.1.1.1"}, {"wan_ipaddr", "10.2.9.9"}, {"wan_netmask", "255.255.0.0"}}, "10.1.2.1"},
		{"DHCP gateway", {{"wan_gateway", "192.168.2.254"}}, "192.168.3.1"},
		{"static gateway", {{"wan_proto", "static"}, {"wan_gateway", "192.168.2.254"}}, "192.168.3.1"},
		{"PPPoE has no gateway entry", {{"wan_proto", "pppoe"}, {"wan_gateway", "192.168.2.254"}}, "192.168.2.1"},
		{"PPTP gateway, session and server",
		 {{"wan_proto", "pptp"},
		  {"pptp_gateway", "192.168.2.1"},
		  {"pptp_user_ip", "192.168.3.7"},
		  {"pptp_user_netmask", "255.255.255.0"},
		  {"pptp_serv_ip", "192.168.4.4"}},
		 "192.168.5.1"},
		{"L2TP gateway, session and server",
		 {{"wan_proto", "l2tp"},
		  {"l2tp_gateway_ip", "192.168.2.1"},
		  {"l2tp_user_ip", "192.168.3.7"},
		  {"l2tp_user_netmask", "255.255.255.0"},
		  {"l2tp_serv_ip", "192.168.4.4"}},
		 "192.168.5.1"},
		{"PPPoE session and WAN address as server",
		 {{"wan_proto", "pppoe"},
		  {"pppoe_user_ip", "192.168.2.7"},
		  {"pppoe_localnetmask", "255.255.255.0"},
		  {"wan_ipaddr", "192.168.3.3"},
		  {"wan_netmask", "255.255.255.255"}},
		 "192.168.4.1"},
		{"session mask cut to 15 characters",
		 {{"wan_proto", "pptp"}, {"pptp_user_ip", "192.168.2.7"}, {"pptp_user_netmask", "255.255.255.0xxxx"}},
		 "192.168.3.1"},
		{"empty session mask is 255.0.0.0: everything collides",
		 {{"wan_proto", "pptp"}, {"pptp_user_ip", "192.168.2.7"}}, nullptr},
		{"ISP DNS: the first three only",
		 {{"wan_dns_sel", "0"}, {"wan_dns", " 192.168.2.1  192.168.3.1 192.168.4.1 192.168.5.1"}},
		 "192.168.5.1"},
		{"user DNS is not avoided", {{"wan_dns_sel", "1"}, {"wan_dns", "192.168.2.1"}}, "192.168.2.1"},
		{"lan1_ipaddr", {{"lan1_ipaddr", "192.168.2.1"}}, "192.168.3.1"},
		{"the first candidate is tested when the LAN itself collides",
		 {{"lan1_ipaddr", "192.168.1.1"}, {"wan_gateway", "192.168.2.1"}}, "192.168.3.1"},
		{"third octet wraps past 255",
		 {{"lan_ipaddr", "192.168.254.1"}, {"wan_ipaddr", "192.168.255.9"}, {"wan_netmask", "255.255.255.0"}},
		 "192.168.0.1"},
		{"0.0.0.0 and all-ones entries are ignored",
		 {{"wan_ipaddr", "0.0.0.0"}, {"wan_netmask", "0.0.0.0"}, {"wan_gateway", "255.255.255.255"}},
		 "192.168.2.1"},
		{"empty tunnel mask reads as /24",
		 {{"openvpn_tun_netmask", ""}, {"wan_ipaddr", "192.168.2.5"}, {"wan_netmask", "255.255.255.0"}},
		 "192.168.3.1"},
		{"broken tunnel mask reads as /24",
		 {{"openvpn_tun_netmask", "junk"}, {"wan_gateway", "192.168.2.1"}}, "192.168.3.1"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		base();
		for (const auto &[k, v] : c.set)
			zeltNvramConfig_set(k, v.c_str());
		if (!c.chosen) {
			EXPECT_EQ(openvpn_set_lan_ip(), 0);
			EXPECT_EQ(nv_get("openvpn_tun_ipaddr"), "0.0.0.0") << "stored address kept";
			continue;
		}
		EXPECT_EQ(openvpn_set_lan_ip(), 1);
		EXPECT_EQ(nv_get("openvpn_tun_ipaddr"), c.chosen);
		EXPECT_TRUE(committed("openvpn_tun_ipaddr", c.chosen));
		EXPECT_EQ(openvpn_set_lan_ip(), 0) << "a second call keeps it";
		EXPECT_EQ(nv_get("openvpn_tun_ipaddr"), c.chosen);
	}
}

TEST_F(OpenvpnTun, StoredAddressKeptOrReplaced)
{
	struct Case {
		const char *stored;
		Settings set;
		int result;
		const char *after;
	} cases[] = {
		{"10.8.0.1", {}, 0, "10.8.0.1"},
		{"192.168.1.1", {}, 1, "192.168.2.1"},      // the LAN network itself
		{"192.168.1.200", {}, 1, "192.168.2.1"},    // inside the LAN network
		{"192.168.2.1", {{"wan_ipaddr", "192.168.2.5"}, {"wan_netmask", "255.255.255.0"}}, 1, "192.168.3.1"},
		{"192.168.3.1", {{"wan_ipaddr", "192.168.2.5"}, {"wan_netmask", "255.255.255.0"}}, 0, "192.168.3.1"},
		{"10.8.0.1", {{"wan_dns_sel", "0"}, {"wan_dns", "10.8.0.53"}}, 1, "192.168.2.1"},
		{"", {}, 1, "192.168.2.1"},                 // unset: no tunnel network yet
		{"not an address", {}, 1, "192.168.2.1"},
		{"192.168.2.1", {}, 0, "192.168.2.1"},      // search result equals the stored text
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.stored);
		base();
		zeltNvramConfig_set("openvpn_tun_ipaddr", c.stored);
		for (const auto &[k, v] : c.set)
			zeltNvramConfig_set(k, v.c_str());
		std::string before = committed_image();
		EXPECT_EQ(openvpn_set_lan_ip(), c.result);
		EXPECT_EQ(nv_get("openvpn_tun_ipaddr"), c.after);
		if (c.result == 0) {
			EXPECT_EQ(committed_image(), before) << "nothing committed";
		}
	}
}

} // namespace
