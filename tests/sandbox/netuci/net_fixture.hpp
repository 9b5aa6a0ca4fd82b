// A small router configuration under /etc/config for the network section
// generators, platform rows picked by board ID and model, and reads of what
// the generators left (saved changes included, or the package files alone).
#pragma once
#include "sandbox.hpp"

#include "zelt_nvram.h"
#include "zelt_shared.h"

#include <cstdio>
#include <string>

namespace zelt::test::netuci {

inline const char *const kNetPackages[] = {"network", "dhcp", "hyd", "repacd", "lbd", "firewall"};

inline const char kNetworkPkg[] = "config device 'br_lan'\n\toption name 'br-lan'\n\toption type 'bridge'\n"
				  "\tlist ports 'old0'\n"
				  "config device 'br_guest'\n\toption name 'br-guest'\n\toption type 'bridge'\n"
				  "\tlist ports 'old1'\n"
				  "config device 'eth0'\nconfig device 'eth1'\nconfig device 'eth2'\n"
				  "config device 'eth3'\nconfig device 'eth4'\nconfig device 'eth5'\n"
				  "config interface 'lan'\n\toption ifname 'old0'\n\toption proto 'dhcp'\n"
				  "config interface 'guest'\n\toption proto 'static'\n"
				  "config interface 'wan'\n\toption proto 'pppoe'\n\toption metric '10'\n"
				  "\toption ipaddr '1.2.3.4'\n\toption username 'u'\n\toption mtu '1492'\n"
				  "config interface 'wan6'\n\toption proto 'dhcpv6'\n";
inline const char kDhcpPkg[] = "config dhcp 'lan'\n\toption limit '150'\nconfig dhcp 'guest'\n";
inline const char kHydPkg[] = "config config 'config'\n\toption Enable '0'\n";
inline const char kRepacdPkg[] = "config repacd 'repacd'\n\toption Enable '0'\nconfig MAPConfig 'MAPConfig'\n";
inline const char kLbdPkg[] = "config config 'config'\n";
inline const char kFirewallPkg[] = "config defaults\n\toption input 'ACCEPT'\n"
				   "config zone\n\toption name 'lan'\n"
				   "config redirect\n\toption name 'old1'\n"
				   "config rule\n\toption name 'keep'\n"
				   "config redirect\n\toption name 'old2'\n";

// Board IDs of the platform rows used here.
inline const char *board_of_row(int row)
{
	switch (row) {
	case 0: return "Q77M758T00_QUENDAL";
	case 1: return "Q77M734T00_QUENDAL";
	case 2: return "Q77M781T00_QUENDAL";
	case 3: return "Q77M792T00_QUENDAL";
	default: return "Q77M805T00_QUENDAL";
	}
}

inline void nv(const char *key, const std::string &value)
{
	ASSERT_EQ(zeltNvramConfig_set(key, value.c_str()), 0) << key;
}

inline void pick_platform(int row, const char *model)
{
	nv("board_id", board_of_row(row));
	nv("hwver", model);
}

inline void put_net_packages()
{
	remove_path("/tmp/.uci");
	put_file("/etc/config/network", kNetworkPkg);
	put_file("/etc/config/dhcp", kDhcpPkg);
	put_file("/etc/config/hyd", kHydPkg);
	put_file("/etc/config/repacd", kRepacdPkg);
	put_file("/etc/config/lbd", kLbdPkg);
	put_file("/etc/config/firewall", kFirewallPkg);
}

// Every NVRAM key the generators read, with a base router's values.
inline void base_nvram()
{
	const std::pair<const char *, const char *> keys[] = {
		{"guest_traffic_separation", "1"}, {"te_test_mode", "0"}, {"bond_wan", "0"},
		{"lan_hwaddr", "02:00:00:00:00:01"}, {"lan_ipaddr", "192.168.1.1"},
		{"lan_netmask", "255.255.255.0"}, {"lan_ipaddr2", "192.168.2.1"},
		{"lan_netmask2", "255.255.255.0"}, {"dhcp_start", "192.168.1.2"},
		{"dhcp_end", "192.168.1.254"}, {"lan_macaddr", "02:00:00:00:00:0f"},
		{"lanport1_macaddr", "02:00:00:00:01:01"}, {"lanport2_macaddr", "02:00:00:00:01:02"},
		{"lanport3_macaddr", "02:00:00:00:01:03"}, {"lanport4_macaddr", "02:00:00:00:01:04"},
		{"lanport5_macaddr", "02:00:00:00:01:05"}, {"enable_ap_mode", "0"}, {"is_cable", "0"},
		{"act_as_base", "1"}, {"iptv_enabled", "0"}, {"enable_vlan", "disable"},
		{"iptv_interfaces", "0"}, {"wan_hwaddr_sel", "0"}, {"wan_hwaddr", "02:00:00:00:02:01"},
		{"wan_hwaddr2", "02:00:00:00:02:02"},
	};
	for (const auto &[k, v] : keys)
		nv(k, v);
}

// Standard output of a shell line (run after any check of the command log).
inline std::string shell_out(const std::string &cmd)
{
	std::string out;
	if (FILE *p = popen(cmd.c_str(), "r")) {
		char buf[4096];
		size_t n;
		while ((n = fread(buf, 1, sizeof buf, p)) > 0)
			out.append(buf, n);
		pclose(p);
	}
	return out;
}

// "uci show" of a tuple with the section names kept, saved changes applied:
// one "tuple=value" line per option, list items as quoted words.
inline std::string show(const std::string &tuple) { return shell_out("uci -q show '" + tuple + "'"); }

// The value part of "uci show" for one option ("" when it does not exist).
inline std::string shown(const std::string &tuple)
{
	std::string out = show(tuple);
	auto eq = out.find('=');
	if (eq == std::string::npos)
		return "";
	out = out.substr(eq + 1);
	if (!out.empty() && out.back() == '\n')
		out.pop_back();
	return out;
}

// A plain option's value with saved changes applied ("" when missing).
inline std::string got(const std::string &tuple) { return zeltUciConfig_get(tuple.c_str()); }

// The committed value, read from the package file alone.
inline std::string committed_value(const std::string &tuple)
{
	std::string out = shell_out("mv /tmp/.uci /tmp/.uci-aside 2>/dev/null; uci -q get '" + tuple +
				    "'; [ -d /tmp/.uci-aside ] && mv /tmp/.uci-aside /tmp/.uci");
	if (!out.empty() && out.back() == '\n')
		out.pop_back();
	return out;
}

inline std::string pending(const char *package) { return read_text(std::string("/tmp/.uci/") + package); }

class NetUciTest : public SandboxTest {
protected:
	void SetUp() override
	{
		SandboxTest::SetUp();
		put_net_packages();
		base_nvram();
		pick_platform(0, "KXDZ13");
	}
};

} // namespace zelt::test::netuci
