// Relocating the LAN or the guest network after an address conflict.
#include "sandbox.hpp"

#include "zelt_shared.h"
#include "zelt_nvram.h"

#include <string>
#include <utility>
#include <vector>

using namespace zelt::test;

namespace {

constexpr const char *kOldPlan = "KXD513";
constexpr const char *kNewPlan = "KXD143";
constexpr const char *kCache = "/opt/cache/system/fdhcpd/";

using Settings = std::vector<std::pair<const char *, const char *>>;

class Relocate : public SandboxTest {
protected:
	static void apply(const Settings &s)
	{
		for (auto &[k, v] : s)
			zeltNvramConfig_set(k, v);
	}
	static std::string get(const char *k) { return zeltNvramConfig_get(k); }
	// Runs fn with stdout captured and keeps the text in out_ for the test to check. fn must not
	// start a capture itself, because gtest allows only one at a time.
	template <typename F>
	void quiet(F fn)
	{
		testing::internal::CaptureStdout();
		fn();
		out_ = testing::internal::GetCapturedStdout();
	}
	std::string out_;
};

struct Case {
	const char *name;
	const char *hwver;
	// One of four entry points: the main LAN, the guest network, the guest network after the LAN
	// has moved, and the same in access point mode.
	void (*fn)(const char *);
	// Both stored in nvram and passed as the argument, so the two agree in each row.
	const char *current;
	Settings settings;
	const char *want; // the new router address; the current one when nothing was free
};

TEST_F(Relocate, ChoosesByPlanVariantAndConflict)
{
	const Settings lan = {{"lan_netmask", "255.255.255.0"}};
	const Case cases[] = {
		{"old: WAN inside the LAN", kOldPlan, qzLanIpWorkaround, "192.168.1.1",
		 {{"wan_proto", "static"}, {"wan_ipaddr", "192.168.1.20"}, {"wan_netmask", "255.255.255.0"}}, "10.0.0.1"},
		{"old: on F1, F0 free, F1 taken, F2 free: F2", kOldPlan, qzLanIpWorkaround, "10.0.0.1",
		 {{"wan_proto", "dhcp"}, {"wan_ipaddr", "10.0.0.9"}, {"wan_netmask", "255.0.0.0"}}, "172.16.0.1"},
		{"old: fixed taken, WAN text 192: family 2", kOldPlan, qzLanIpWorkaround, "192.168.1.1",
		 {{"wan_proto", "static"}, {"wan_ipaddr", "192.168.1.20"}, {"wan_netmask", "255.255.255.0"},
		  {"wan_dns_sel", "0"}, {"wan_dns", "10.0.0.53 172.16.0.53 10.0.2.9"}}, "10.0.3.1"},
		{"old: fixed taken, no 192 text: family 1", kOldPlan, qzLanIpWorkaround, "192.168.1.1",
		 {{"wan_proto", "static"}, {"wan_ipaddr", "172.16.0.20"}, {"wan_netmask", "255.255.255.0"},
		  {"wan_dns_sel", "0"}, {"wan_dns", "192.168.1.53 10.0.0.53"}}, "192.168.3.1"},
		{"old: PPTP user text 10.: family 3", kOldPlan, qzLanIpWorkaround, "192.168.1.1",
		 {{"wan_proto", "pptp"}, {"wan_ipaddr", "192.168.1.20"}, {"wan_netmask", "255.255.255.0"},
		  {"pptp_user_ip", "10.0.0.7"}, {"pptp_user_netmask", "255.255.255.0"}, {"pptp_serv_ip", "172.16.0.1"}},
		 "172.16.2.1"},
		{"old: DNS ignored unless chosen by hand", kOldPlan, qzLanIpWorkaround, "192.168.1.1",
		 {{"wan_proto", "static"}, {"wan_ipaddr", "192.168.1.20"}, {"wan_netmask", "255.255.255.0"},
		  {"wan_dns_sel", "1"}, {"wan_dns", "10.0.0.53"}}, "10.0.0.1"},
		{"old: DHCP gateway takes its /24", kOldPlan, qzLanIpWorkaround, "192.168.1.1",
		 {{"wan_proto", "dhcp"}, {"wan_ipaddr", "192.168.1.20"}, {"wan_netmask", "255.255.255.0"},
		  {"wan_gateway", "10.0.0.254"}}, "172.16.0.1"},
		{"old: PPPoE mask '...' is 255.0.0.0: nothing free", kOldPlan, qzLanIpWorkaround, "192.168.50.1",
		 {{"wan_proto", "pppoe"}, {"wan_ipaddr", "192.168.1.3"}, {"wan_netmask", "255.255.255.255"},
		  {"pppoe_user_ip", "10.0.0.7"}, {"pppoe_localnetmask", "..."}, {"wan_dns_sel", "0"}, {"wan_dns", "172.16.0.9"}},
		 "192.168.50.1"},
		{"old: PPPoE empty mask is 255.0.0.0", kOldPlan, qzLanIpWorkaround, "192.168.50.1",
		 {{"wan_proto", "pppoe"}, {"wan_ipaddr", "192.168.1.3"}, {"wan_netmask", "255.255.255.255"},
		  {"pppoe_user_ip", "10.0.0.7"}, {"wan_dns_sel", "0"}, {"wan_dns", "172.16.0.9"}}, "192.168.50.1"},
		{"old: PPPoE /24 mask leaves 10.0.2.1", kOldPlan, qzLanIpWorkaround, "192.168.50.1",
		 {{"wan_proto", "pppoe"}, {"wan_ipaddr", "192.168.1.3"}, {"wan_netmask", "255.255.255.255"},
		  {"pppoe_user_ip", "10.0.0.7"}, {"pppoe_localnetmask", "255.255.255.0"}, {"wan_dns_sel", "0"},
		  {"wan_dns", "172.16.0.9"}}, "10.0.2.1"},
		{"new: on F0 under a /16 WAN", kNewPlan, qzLanIpWorkaround, "10.168.168.1",
		 {{"wan_proto", "static"}, {"wan_ipaddr", "10.168.168.7"}, {"wan_netmask", "255.255.0.0"}}, "172.19.168.1"},
		{"new: a /8 WAN takes every 10.x, family 2", kNewPlan, qzLanIpWorkaround, "192.168.218.1",
		 {{"wan_proto", "static"}, {"wan_ipaddr", "10.1.2.3"}, {"wan_netmask", "255.0.0.0"},
		  {"wan_dns_sel", "0"}, {"wan_dns", "172.19.168.9 192.168.218.9"}}, "172.19.169.1"},
		{"new: L2TP user text 172: family 3", kNewPlan, qzLanIpWorkaround, "10.168.168.1",
		 {{"wan_proto", "l2tp"}, {"wan_ipaddr", "10.1.2.3"}, {"wan_netmask", "255.0.0.0"},
		  {"l2tp_user_ip", "172.19.168.5"}, {"l2tp_user_netmask", "255.255.0.0"}, {"wan_dns_sel", "0"},
		  {"wan_dns", "192.168.218.9"}}, "192.168.219.1"},
		{"new: no 10. text: family 1", kNewPlan, qzLanIpWorkaround, "172.19.168.1",
		 {{"wan_proto", "static"}, {"wan_ipaddr", "172.19.168.7"}, {"wan_netmask", "255.255.0.0"},
		  {"wan_dns_sel", "0"}, {"wan_dns", "10.168.168.9 192.168.218.9"}}, "10.168.169.1"},
		{"guest old: WAN inside the guest", kOldPlan, qzLanIpWorkaround2, "192.168.2.1",
		 {{"wan_proto", "static"}, {"wan_ipaddr", "192.168.2.50"}, {"wan_netmask", "255.255.255.0"}}, "10.0.1.1"},
		{"guest new: on F0", kNewPlan, qzLanIpWorkaround2, "10.177.177.1",
		 {{"wan_proto", "static"}, {"wan_ipaddr", "10.177.177.5"}, {"wan_netmask", "255.255.0.0"}}, "172.19.177.1"},
		{"guest new: fixed taken, family 2", kNewPlan, qzLanIpWorkaround2, "10.177.177.1",
		 {{"wan_proto", "static"}, {"wan_ipaddr", "10.1.1.1"}, {"wan_netmask", "255.0.0.0"},
		  {"wan_dns_sel", "0"}, {"wan_dns", "172.19.177.9 192.168.228.9"}}, "172.19.178.1"},
		{"guest after LAN conflict: old list on a new-plan unit", kNewPlan, qzLanIpWorkaround3, "192.168.2.1",
		 {{"lan_ipaddr", "192.168.2.5"}, {"lan_netmask2", "255.255.255.0"}}, "10.0.1.1"},
		{"guest after LAN conflict: base mask from lan_netmask2", kOldPlan, qzLanIpWorkaround3, "192.168.2.1",
		 {{"lan_ipaddr", "10.0.5.1"}, {"lan_netmask2", "255.255.0.0"}}, "172.16.1.1"},
		{"guest after LAN conflict: gateway under lan_netmask, family 1", kOldPlan, qzLanIpWorkaround3,
		 "192.168.2.1",
		 {{"lan_ipaddr", "192.168.2.9"}, {"lan_netmask2", "255.255.255.0"}, {"wan_proto", "dhcp"},
		  {"wan_ipaddr", "10.0.1.5"}, {"wan_netmask", "255.255.255.0"}, {"wan_gateway", "172.16.1.254"}},
		 "192.168.4.1"},
		{"access point: LAN and DNS taken", kOldPlan, qzLanIpWorkaround3_AP_mode, "192.168.2.1",
		 {{"lan_ipaddr", "192.168.2.10"}, {"lan_netmask2", "255.255.255.0"}, {"apmode_dns1", "10.0.1.1"}},
		 "172.16.1.1"},
		{"access point: generated by the LAN text", kNewPlan, qzLanIpWorkaround3_AP_mode, "192.168.2.1",
		 {{"lan_ipaddr", "192.168.2.10"}, {"lan_netmask2", "255.255.255.0"}, {"apmode_dns1", "10.0.1.1 172.16.1.1"},
		  {"apmode_gateway", "10.0.3.1"}}, "10.0.4.1"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		reset_nvram();
		zeltNvramConfig_set("hwver", c.hwver);
		apply(lan);
		// Only qzLanIpWorkaround works on the main LAN. The other three change lan_ipaddr2 and may
		// read lan_ipaddr as an address to avoid.
		bool main_lan = c.fn == qzLanIpWorkaround;
		zeltNvramConfig_set(main_lan ? "lan_ipaddr" : "lan_ipaddr2", c.current);
		apply(c.settings);
		quiet([&] { c.fn(c.current); });
		EXPECT_EQ(get(main_lan ? "lan_ipaddr" : "lan_ipaddr2"), c.want);
	}
}

TEST_F(Relocate, MainLanGetsMaskPoolAndAnEmptyLeaseCache)
{
	put_file(std::string(kCache) + "udhcpd.leases", "x");
	put_file(std::string(kCache) + "udhcpd.state", "x");
	put_file(std::string(kCache) + "dhcp.leases", "x");
	// Matches neither of the two removal patterns, so it shows that the directory itself is not
	// emptied.
	put_file(std::string(kCache) + "keep", "x");
	apply({{"hwver", kOldPlan}, {"lan_ipaddr", "192.168.1.1"}, {"lan_netmask", "255.255.255.0"},
	       {"wan_proto", "static"}, {"wan_ipaddr", "192.168.1.20"}, {"wan_netmask", "255.255.255.0"},
	       {"dhcp_start", "192.168.1.2"}, {"dhcp_end", "192.168.1.254"}});
	// Drops what the setup logged, because the command list below is compared as a whole.
	clear_logs();
	quiet([] { qzLanIpWorkaround("192.168.1.1"); });
	EXPECT_EQ(get("lan_ipaddr"), "10.0.0.1");
	EXPECT_EQ(get("lan_netmask"), "255.255.255.0");
	EXPECT_EQ(get("dhcp_start"), "10.0.0.2");
	EXPECT_EQ(get("dhcp_end"), "10.0.0.254");
	EXPECT_NE(out_.find("lan dhcpserver pool 10.0.0.2 10.0.0.254\n"), std::string::npos) << out_;
	// The order is part of the check. The udhcpd files go at the start, before the argument is
	// even looked at, and dhcp.leases goes after the search for an address.
	EXPECT_EQ(command_log(), (std::vector<std::string>{"rm -f /opt/cache/system/fdhcpd/udhcpd*",
							   "rm -f /opt/cache/system/fdhcpd/dhcp.leases"}));
	EXPECT_FALSE(file_exists(std::string(kCache) + "udhcpd.leases"));
	EXPECT_FALSE(file_exists(std::string(kCache) + "udhcpd.state"));
	EXPECT_FALSE(file_exists(std::string(kCache) + "dhcp.leases"));
	EXPECT_TRUE(file_exists(std::string(kCache) + "keep"));
}

TEST_F(Relocate, GuestGetsMaskAndPool)
{
	apply({{"hwver", kOldPlan}, {"lan_ipaddr2", "192.168.2.1"}, {"lan_netmask2", "255.255.255.0"},
	       {"wan_proto", "static"}, {"wan_ipaddr", "192.168.2.50"}, {"wan_netmask", "255.255.255.0"},
	       {"lan_ipaddr", "192.168.1.1"}});
	quiet([] { qzLanIpWorkaround2("192.168.2.1"); });
	EXPECT_EQ(get("lan_ipaddr2"), "10.0.1.1");
	EXPECT_EQ(get("lan_netmask2"), "255.255.255.0");
	EXPECT_EQ(get("dhcp_start2"), "10.0.1.2");
	EXPECT_EQ(get("dhcp_end2"), "10.0.1.254");
	EXPECT_EQ(get("lan_ipaddr"), "192.168.1.1");
}

TEST_F(Relocate, InvalidArgumentAndNothingFree)
{
	put_file(std::string(kCache) + "dhcp.leases", "x");
	const char *bad[] = {nullptr, "", "lan", "$(reboot)", "255.255.255.255"};
	for (const char *arg : bad) {
		SCOPED_TRACE(arg ? arg : "NULL");
		clear_logs();
		quiet([&] { qzLanIpWorkaround(arg); });
		EXPECT_EQ(out_, "Invalid input lan_ip\n");
		// The main LAN variant removes the udhcpd files even for a bad argument, while the access
		// point variant below returns without running a command.
		EXPECT_EQ(command_log(), std::vector<std::string>{"rm -f /opt/cache/system/fdhcpd/udhcpd*"});
		clear_logs();
		quiet([&] { qzLanIpWorkaround3_AP_mode(arg); });
		EXPECT_EQ(out_, "Invalid input lan_ip\n");
		EXPECT_TRUE(command_log().empty());
	}
	// None of the refused calls gets as far as removing this file.
	EXPECT_TRUE(file_exists(std::string(kCache) + "dhcp.leases"));
	EXPECT_TRUE(fake_calls("reboot").empty());

	// Everything taken: no change, but the lease file still goes.
	apply({{"hwver", kOldPlan}, {"lan_ipaddr2", "192.168.2.1"}, {"lan_netmask2", "255.255.0.0"},
	       {"lan_ipaddr", "172.16.9.1"}, {"lan_netmask", "255.255.0.0"}, {"apmode_dns1", "192.168.9.9 10.0.9.9"},
	       {"apmode_gateway", "1.1.1.1"}});
	zeltNvramConfig_set("lan_netmask", "255.0.0.0");
	zeltNvramConfig_set("lan_ipaddr", "10.9.9.9");
	zeltNvramConfig_set("apmode_dns1", "192.168.9.9 172.16.9.9");
	clear_logs();
	quiet([] { qzLanIpWorkaround3_AP_mode("192.168.2.1"); });
	EXPECT_EQ(get("lan_ipaddr2"), "192.168.2.1");
	// With no free address the pool is not written either, so the guest network keeps a matching
	// address and pool.
	EXPECT_FALSE(zeltNvramConfig_exist("dhcp_start2"));
	EXPECT_EQ(command_log(), std::vector<std::string>{"rm -f /opt/cache/system/fdhcpd/dhcp.leases"});
	EXPECT_FALSE(file_exists(std::string(kCache) + "dhcp.leases"));
}

} // namespace
