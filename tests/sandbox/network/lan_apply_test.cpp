// Applying LAN settings: the modes, route pruning, host moves, defaults.
#include "sandbox.hpp"

#include "zelt_shared.h"
#include "zelt_nvram.h"

#include <arpa/inet.h>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace zelt::test;

namespace {

using Settings = std::vector<std::pair<const char *, std::string>>;

class LanApply : public SandboxTest {
protected:
	// Writes the settings straight to nvram, past the checks of the functions under test, so a
	// test can also store broken values.
	static void apply(const Settings &s)
	{
		for (auto &[k, v] : s)
			zeltNvramConfig_set(k, v.c_str());
	}
	static std::string get(const char *k) { return zeltNvramConfig_get(k); }
	int run(const char *ip, const char *mask, const char *start, const char *end)
	{
		// gtest allows one stdout capture at a time, so run() must not be called while a test
		// holds its own.
		testing::internal::CaptureStdout();
		int rc = qzApplyLanSetting(ip, mask, start, end);
		out_ = testing::internal::GetCapturedStdout();
		return rc;
	}
	// A LAN of 192.168.1.1/24 with a host in every setting that names one.
	static void old_lan()
	{
		apply({{"lan_ipaddr", "192.168.1.1"}, {"lan_netmask", "255.255.255.0"},
		       {"dhcp_start", "192.168.1.2"}, {"dhcp_end", "192.168.1.254"},
		       {"dhcp_resrv_mac", "00:11:22:33:44:55 00:11:22:33:44:66"},
		       {"dhcp_resrv_ip", "192.168.1.10 192.168.1.11"}, {"dhcp_devname", "tv|phone"},
		       {"dmz_ipaddr", "192.168.1.9"}, {"fw_dmz_enab", "1"}, {"fw_dmz_ip4", "1"},
		       {"bs_trustedip", "192.168.1.50"}, {"bs_trustedip_temp", "192.168.1.50"},
		       {"bs_trustedip_enable", "1"}, {"bs_trustedip_enable_temp", "1"},
		       {"fwpt_df_count", "1"}, {"fwpt_df0", "1:web:80:3201a8c0"},
		       {"fwpt_count", "1"}, {"fwpt0", "1:cam:554:3201a8c0:1:2:r"},
		       {"port_tr_conf", "g;192.168.1.20;1@"}, {"all_service_tbl", "1;2;3@"},
		       {"blk_srv_tbl", "1;1;192.168.1.5;192.168.1.6@"}, {"inbound_record", "x@"},
		       {"pf_services_tbl", "web;6;80;80;192.168.1.7@"},
		       {"inbound_policy_tbl", "1;2;3;4;5;192.168.1.8;6;7@"},
		       {"filter_rule_tbl", "1;0;192.168.1.10;192.168.1.20;6;0;0;a;a;2;0;0;0;0;0;0;1@"}});
	}
	std::string out_;
};

// These tables are cleared together when the subnet shrinks. all_service_tbl and inbound_record
// are among them although their rows in old_lan() name no host.
const char *const kTables[] = {"port_tr_conf", "all_service_tbl", "blk_srv_tbl", "inbound_record",
			       "pf_services_tbl", "inbound_policy_tbl", "filter_rule_tbl"};

TEST_F(LanApply, SameAddressAndMaskChangesOnlyThePool)
{
	// The hosts .9, .10, .11 and .50 lie outside the new pool of .100 to .200 and still stay. With
	// address and mask unchanged, hosts are not compared with the pool.
	old_lan();
	EXPECT_EQ(run("192.168.1.1", "255.255.255.0", "192.168.1.100", "192.168.1.200"), 0);
	EXPECT_EQ(get("dhcp_start"), "192.168.1.100");
	EXPECT_EQ(get("dhcp_end"), "192.168.1.200");
	EXPECT_EQ(get("bs_trustedip"), "192.168.1.50");
	EXPECT_EQ(get("dmz_ipaddr"), "192.168.1.9");
	EXPECT_EQ(get("dhcp_resrv_ip"), "192.168.1.10 192.168.1.11");
	EXPECT_EQ(get("fwpt_df0"), "1:web:80:3201a8c0");
	EXPECT_EQ(get("blk_srv_tbl"), "1;1;192.168.1.5;192.168.1.6@");
	EXPECT_TRUE(fake_calls("iptables").empty());
	EXPECT_TRUE(command_log().empty());
}

TEST_F(LanApply, SmallerSubnetClearsWhatCannotMove)
{
	// The hosts in old_lan() would all still fit between .1 and .126, yet their settings are
	// cleared. The longer mask under the same address decides this, not a check of each host.
	old_lan();
	EXPECT_EQ(run("192.168.1.1", "255.255.255.128", "192.168.1.2", "192.168.1.126"), 0);
	EXPECT_EQ(get("lan_netmask"), "255.255.255.128");
	EXPECT_EQ(get("dhcp_end"), "192.168.1.126");
	for (const char *k : {"dhcp_resrv_mac", "dhcp_resrv_ip", "dhcp_devname"})
		EXPECT_EQ(get(k), "") << k;
	EXPECT_EQ(get("fw_dmz_enab"), "0");
	EXPECT_EQ(get("fw_dmz_ip4"), "0");
	EXPECT_EQ(get("dmz_ipaddr"), "192.168.1.0");
	EXPECT_EQ(get("bs_trustedip"), "192.168.1.0");
	EXPECT_EQ(get("bs_trustedip_temp"), "192.168.1.0");
	EXPECT_EQ(get("bs_trustedip_enable"), "0");
	EXPECT_EQ(get("bs_trustedip_enable_temp"), "0");
	EXPECT_EQ(get("fwpt"), "");
	EXPECT_EQ(get("fwpt_count"), "0");
	EXPECT_EQ(get("fwpt_df"), "");
	EXPECT_EQ(get("fwpt_df_count"), "0");
	for (const char *k : kTables)
		EXPECT_EQ(get(k), "") << k;
	// Both installed rule chains are flushed, without a shell.
	using Argv = std::vector<std::string>;
	// -w makes iptables wait for the xtables lock instead of failing while another process holds
	// it. The comparison fixes the argument lists and also their order.
	EXPECT_EQ(fake_calls("iptables"), (std::vector<Argv>{{"-w", "-t", "nat", "-F", "static_pf_rules"},
							     {"-w", "-t", "nat", "-F", "port_trigger_rules"}}));
	EXPECT_TRUE(command_log().empty());
}

TEST_F(LanApply, NewSubnetMovesEverything)
{
	old_lan();
	EXPECT_EQ(run("10.0.0.1", "255.255.255.0", "10.0.0.2", "10.0.0.254"), 0);
	EXPECT_EQ(get("lan_ipaddr"), "10.0.0.1");
	EXPECT_EQ(get("lan_netmask"), "255.255.255.0");
	EXPECT_EQ(get("dhcp_start"), "10.0.0.2");
	EXPECT_EQ(get("dhcp_resrv_ip"), "10.0.0.10 10.0.0.11");
	EXPECT_EQ(get("dhcp_resrv_mac"), "00:11:22:33:44:55 00:11:22:33:44:66");
	EXPECT_EQ(get("dhcp_devname"), "tv|phone");
	EXPECT_EQ(get("dmz_ipaddr"), "10.0.0.9");
	EXPECT_EQ(get("fw_dmz_enab"), "1");
	EXPECT_EQ(get("bs_trustedip"), "10.0.0.50");
	EXPECT_EQ(get("bs_trustedip_temp"), "10.0.0.50");
	EXPECT_EQ(get("bs_trustedip_enable"), "1");
	EXPECT_EQ(get("fwpt_df0"), "1:web:80:3200000a");
	EXPECT_EQ(get("fwpt0"), "1:cam:554:3200000a:1:2:r");
	EXPECT_EQ(get("port_tr_conf"), "g;10.0.0.20;1@");
	// This row and the filter rule each name two hosts, and both have to move.
	EXPECT_EQ(get("blk_srv_tbl"), "1;1;10.0.0.5;10.0.0.6@");
	EXPECT_EQ(get("pf_services_tbl"), "web;6;80;80;10.0.0.7@");
	EXPECT_EQ(get("inbound_policy_tbl"), "1;2;3;4;5;10.0.0.8;6;7@");
	EXPECT_EQ(get("filter_rule_tbl"), "1;0;10.0.0.10;10.0.0.20;6;0;0;a;a;2;0;0;0;0;0;0;1@");
	// A row without a host passes through a move unchanged, while the smaller subnet above empties
	// the same table.
	EXPECT_EQ(get("all_service_tbl"), "1;2;3@");
	EXPECT_TRUE(fake_calls("iptables").empty());
	EXPECT_TRUE(command_log().empty());
}

TEST_F(LanApply, MaskThatLostBitsIsAMove)
{
	old_lan();
	EXPECT_EQ(run("192.168.1.1", "255.255.254.0", "192.168.0.2", "192.168.1.254"), 0);
	EXPECT_EQ(get("lan_netmask"), "255.255.254.0");
	EXPECT_EQ(get("bs_trustedip"), "192.168.1.50");
	EXPECT_EQ(get("dhcp_resrv_ip"), "192.168.1.10 192.168.1.11");
	EXPECT_EQ(get("fwpt_df0"), "1:web:80:3201a8c0");
	EXPECT_TRUE(fake_calls("iptables").empty());
}

TEST_F(LanApply, EmptyOrBrokenHostsStayInAMove)
{
	old_lan();
	apply({{"dmz_ipaddr", ""}, {"bs_trustedip", "not-an-address"}});
	EXPECT_EQ(run("10.0.0.1", "255.255.255.0", "10.0.0.2", "10.0.0.254"), 0);
	EXPECT_EQ(get("dmz_ipaddr"), "");
	EXPECT_EQ(get("bs_trustedip"), "not-an-address");
	// bs_trustedip decides for the pair. Its copy holds a valid old address here and is still left
	// alone, because the main value cannot be parsed.
	EXPECT_EQ(get("bs_trustedip_temp"), "192.168.1.50");

	// Called directly: other modes change nothing, mode 1 takes the /24.
	lanCgiChangeDMZIp("172.16.5.1", "255.255.255.0", 3, inet_addr("255.255.255.0"));
	EXPECT_EQ(get("dmz_ipaddr"), "");
	lanCgiChangeDMZIp("172.16.5.1", nullptr, 1, inet_addr("255.255.255.0"));
	EXPECT_EQ(get("dmz_ipaddr"), "172.16.5.0");
	// A null or unreadable address leaves the stored value as it was, even in mode 1.
	lanCgiChangeTrustedIp(nullptr, nullptr, 1, 0);
	lanCgiChangeTrustedIp("junk", nullptr, 1, 0);
	EXPECT_EQ(get("bs_trustedip"), "not-an-address");
}

TEST_F(LanApply, RefusedSettingsChangeNothing)
{
	old_lan();
	// The pool texts "a" and "b" are not what gets a row refused: the route test below passes "s"
	// and "e" and gets 0. Each row fails on a null argument, or on an address or mask that is
	// unreadable, all zeros or all ones.
	struct Case {
		const char *ip, *mask, *start, *end;
	} cases[] = {
		{nullptr, "255.255.255.0", "a", "b"}, {"10.0.0.1", nullptr, "a", "b"},
		{"10.0.0.1", "255.255.255.0", nullptr, "b"}, {"10.0.0.1", "255.255.255.0", "a", nullptr},
		{"ten", "255.255.255.0", "a", "b"}, {"0.0.0.0", "255.255.255.0", "a", "b"},
		{"255.255.255.255", "255.255.255.0", "a", "b"}, {"10.0.0.1", "0.0.0.0", "a", "b"},
		{"10.0.0.1", "255.255.255.255", "a", "b"}, {"10.0.0.1;reboot", "255.255.255.0", "a", "b"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(run(c.ip, c.mask, c.start, c.end), -1);
		// The guest variant has to refuse the same rows. old_lan() stores no guest address, so a
		// lan_ipaddr2 that exists afterwards would mean that a refused call had written something.
		EXPECT_EQ(qzApplyLanSetting2(c.ip, c.mask, c.start, c.end), -1);
	}
	EXPECT_EQ(get("lan_ipaddr"), "192.168.1.1");
	EXPECT_EQ(get("dhcp_start"), "192.168.1.2");
	EXPECT_EQ(get("fwpt_df0"), "1:web:80:3201a8c0");
	EXPECT_FALSE(zeltNvramConfig_exist("lan_ipaddr2"));
	EXPECT_EQ(qzLanIpWkaroundChange("nope"), -1);
	EXPECT_EQ(qzLanIpWkaroundChange2(nullptr), -1);
	EXPECT_EQ(get("dhcp_start"), "192.168.1.2");
	EXPECT_TRUE(command_log().empty());
}

TEST_F(LanApply, StaticRoutePruning)
{
	const std::string long_route = "r9:" + std::string(200, 'n') + ":10.1.1.1:x";
	std::string many;
	for (int i = 0; i < 40; i++)
		many += "k" + std::to_string(i) + ":0:10.2.0." + std::to_string(i + 1) + " ";
	struct Case {
		const char *name, *ip, *mask;
		std::string routes, want;
		bool committed;
	} cases[] = {
		{"gateway left behind", "10.0.0.1", "255.255.255.0",
		 "r1:a:192.168.1.254:x r2:b:10.1.1.1:y $(reboot):c:192.168.1.7", "r2:b:10.1.1.1:y", true},
		{"gateway still on the LAN", "192.168.1.1", "255.255.254.0", "r1:a:192.168.1.254:x",
		 "r1:a:192.168.1.254:x", false},
		{"kept whole past 32 entries and 127 characters", "10.0.0.1", "255.255.255.0",
		 many + long_route + "  r3:c:192.168.1.9", many.substr(0, many.size() - 1) + " " + long_route, true},
		{"entry without a gateway kept", "10.0.0.1", "255.255.255.0", "short:x", "short:x", false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		reset_nvram();
		apply({{"lan_ipaddr", "192.168.1.1"}, {"lan_netmask", "255.255.255.0"}, {"static_route", c.routes}});
		// Puts the old routes into the image first. They can then only disappear from it if the
		// call under test commits by itself.
		zeltNvramConfig_save();
		EXPECT_EQ(run(c.ip, c.mask, "s", "e"), 0);
		EXPECT_EQ(get("static_route"), c.want);
		// A commit makes the route change durable: the image holds it.
		std::string image = read_text("/overlay/nvram/zelt_nvram.img");
		EXPECT_EQ(image.find(c.want) != std::string::npos && image.find(c.routes) == std::string::npos,
			  c.committed && c.want != c.routes);
	}
	EXPECT_TRUE(command_log().empty());
	EXPECT_TRUE(fake_calls("reboot").empty());

	// Without a stored route list the call must not create an empty one.
	reset_nvram();
	apply({{"lan_ipaddr", "192.168.1.1"}, {"lan_netmask", "255.255.255.0"}});
	EXPECT_EQ(run("10.0.0.1", "255.255.255.0", "s", "e"), 0);
	EXPECT_FALSE(zeltNvramConfig_exist("static_route"));
}

TEST_F(LanApply, GuestSettingsAndChange)
{
	apply({{"lan_ipaddr2", "192.168.2.1"}, {"lan_netmask2", "255.255.255.0"},
	       {"dhcp_start2", "192.168.2.2"}, {"dhcp_end2", "192.168.2.254"}});
	EXPECT_EQ(qzApplyLanSetting2("192.168.2.01", "255.255.255.0", "192.168.2.2", "192.168.2.254"), 0);
	EXPECT_EQ(get("lan_ipaddr2"), "192.168.2.1"); // the same address: not rewritten
	EXPECT_EQ(qzApplyLanSetting2("192.168.2.1", "255.255.255.128", "192.168.2.2", "192.168.2.100"), 0);
	EXPECT_EQ(get("lan_netmask2"), "255.255.255.128");
	EXPECT_EQ(get("dhcp_end2"), "192.168.2.100");

	testing::internal::CaptureStdout();
	EXPECT_EQ(qzLanIpWkaroundChange2("10.0.1.1"), 0);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "lan dhcpserver pool 10.0.1.2 10.0.1.254\n");
	EXPECT_EQ(get("lan_ipaddr2"), "10.0.1.1");
	EXPECT_EQ(get("lan_netmask2"), "255.255.255.0");
	EXPECT_EQ(get("dhcp_start2"), "10.0.1.2");
	EXPECT_EQ(get("dhcp_end2"), "10.0.1.254");
}

TEST_F(LanApply, DefaultAddressesByPlan)
{
	struct Case {
		const char *hwver;
		std::vector<std::pair<const char *, const char *>> want;
	} cases[] = {
		{"KXD513",
		 {{"lan_ipaddr", "192.168.1.1"}, {"lan_ipaddr2", "192.168.2.1"}, {"lan_gateway", "192.168.1.1"},
		  {"dhcp_start", "192.168.1.2"}, {"dhcp_end", "192.168.1.254"}, {"lan1_ipaddr", "192.168.2.1"},
		  {"lan1_gateway", "192.168.2.1"}, {"bs_trustedip", "192.168.1.0"}, {"bs_trustedip_temp", "192.168.1.0"},
		  {"dmz_ipaddr", "192.168.1.0"}, {"tftp_serv_ipaddr", "192.168.1.2"}}},
		{"KXD143",
		 {{"lan_ipaddr", "10.168.168.1"}, {"lan_ipaddr2", "10.177.177.1"}, {"lan_gateway", "10.168.168.1"},
		  {"dhcp_start", "10.168.168.2"}, {"dhcp_end", "10.168.168.254"}, {"lan1_ipaddr", "10.177.177.1"},
		  {"lan1_gateway", "10.177.177.1"}, {"bs_trustedip", "10.168.168.0"},
		  {"bs_trustedip_temp", "10.168.168.0"}, {"dmz_ipaddr", "10.168.168.0"},
		  {"tftp_serv_ipaddr", "10.168.168.2"}}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.hwver);
		// Clears what the previous plan wrote, so a key that setDefaultLANIPNvram() skips cannot
		// pass with an old value.
		reset_nvram();
		zeltNvramConfig_set("hwver", c.hwver);
		setDefaultLANIPNvram();
		for (auto &[k, v] : c.want)
			EXPECT_EQ(get(k), v) << k;
	}
}

TEST_F(LanApply, ProgramVariablesAreZeroAtLoad)
{
	EXPECT_EQ(g_num_sta, 0);
	EXPECT_EQ(qca_process_finded, 0);
	EXPECT_EQ(is_mixed_mode, 0);
	EXPECT_EQ(firmware_update_file_not_found, 0);
	EXPECT_EQ(qca_ps_fp, 0);
	// The library's own calls leave them alone.
	g_num_sta = 7;
	qca_ps_fp = -1;
	old_lan();
	run("10.0.0.1", "255.255.255.0", "a", "b");
	setDefaultLANIPNvram();
	EXPECT_EQ(g_num_sta, 7);
	EXPECT_EQ(qca_ps_fp, -1);
	EXPECT_EQ(is_mixed_mode, 0);
}

} // namespace
