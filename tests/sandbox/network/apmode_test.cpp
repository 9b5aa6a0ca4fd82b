// Access-point mode: the address test and the iptables rules, read back as
// the argument vectors the recording iptables received.
#include "sandbox.hpp"
#include "zelt_shared.h"
#include "zelt_nvram.h"

#include <string>
#include <vector>

using namespace zelt::test;

namespace {

using Args = std::vector<std::string>;

Args words(const std::string &line)
{
	Args out;
	std::string w;
	for (char c : line) {
		if (c == ' ') {
			if (!w.empty())
				out.push_back(w);
			w.clear();
		} else {
			w += c;
		}
	}
	if (!w.empty())
		out.push_back(w);
	return out;
}

class ApMode : public SandboxTest {};

TEST_F(ApMode, UsableAddressOnlyInAccessPointOrStationMode)
{
	struct Case {
		const char *ap, *sta, *ip;
		int want;
	} cases[] = {
		{"1", "", "192.168.50.7", 1}, {"", "1", "192.168.50.7", 1}, {"1", "", "169.254.10.2", 0},
		{"1", "", "0.0.0.0", 0},      {"1", "", "", 0},             {"1", "", "garbage", 0},
		{"1", "", "192.168.1", 0},    {"0", "0", "192.168.50.7", 0}, {"", "", "10.0.0.2", 0},
		{"1", "", "169.254", 0},      {"1", "", "10.169.254.1", 1},
	};
	for (auto &c : cases) {
		zeltNvramConfig_set("enable_ap_mode", c.ap);
		zeltNvramConfig_set("enable_sta_mode", c.sta);
		zeltNvramConfig_set("lan_ipaddr", c.ip);
		EXPECT_EQ(has_apmode_ip(), c.want) << c.ap << "/" << c.sta << " " << c.ip;
	}
}

TEST_F(ApMode, PortalRedirectionsToTheUnitsOwnAddress)
{
	zeltNvramConfig_set("lan_ifname", "br-lan");
	zeltNvramConfig_set("lan_ipaddr", "192.168.50.7");
	ap_mode_nat_rules();
	auto rule = [](const char *portal, const char *port, const char *to, const char *dev = "br-lan") {
		return Args{"-w", "-t", "nat", "-A", "PREROUTING", "-i", dev, "-d", std::string(portal) + "/32", "-p", "tcp",
			    "-m", "tcp", "--dport", port, "-j", "DNAT", "--to-destination", to};
	};
	EXPECT_EQ(fake_calls("iptables"),
		  (std::vector<Args>{rule("203.0.113.80", "80", "192.168.50.7"), rule("203.0.113.81", "80", "192.168.50.7"),
				     rule("203.0.113.80", "443", "192.168.50.7"),
				     rule("203.0.113.81", "443", "192.168.50.7")}));
	// The portals are settings; hostile values stay one word each and
	// over-long ones are bounded (31 and 15 characters).
	clear_logs();
	zeltNvramConfig_set("apmode_portal_ip1", "198.51.100.1");
	zeltNvramConfig_set("apmode_portal_ip2", "198.51.100.2");
	zeltNvramConfig_set("lan_ifname", "br-lan;reboot $(touch /tmp/x) `id`ab");
	zeltNvramConfig_set("lan_ipaddr", "10.0.0.1;reboot;reboot");
	ap_mode_nat_rules();
	auto calls = fake_calls("iptables");
	ASSERT_EQ(calls.size(), 4u);
	EXPECT_EQ(calls[0], rule("198.51.100.1", "80", "10.0.0.1;reboot", "br-lan;reboot $(touch /tmp/x) `"));
	EXPECT_EQ(calls[3], rule("198.51.100.2", "443", "10.0.0.1;reboot", "br-lan;reboot $(touch /tmp/x) `"));
	EXPECT_TRUE(fake_calls("reboot").empty());
	EXPECT_FALSE(file_exists("/tmp/x"));
}

TEST_F(ApMode, FilterRulesInOrderAndInsertedAgainOnEachRun)
{
	zeltNvramConfig_set("lan_ipaddr", "192.168.50.7");
	zeltNvramConfig_set("lan_netmask", "255.255.255.0");
	zeltNvramConfig_set("lan_ipaddr2", "192.168.60.1");
	zeltNvramConfig_set("lan1_ipaddr", "172.16.9.9");
	zeltNvramConfig_set("lan1_netmask", "255.255.240.0");
	std::vector<Args> once = {
		words("-w -t nat -F INPUT"),
		words("-w -I INPUT -i lo -p tcp -m tcp --dport 7777 -j ACCEPT"),
		words("-w -I INPUT -i lo -p tcp -m tcp --dport 8888 -j ACCEPT"),
		words("-w -I INPUT -i br-lan -d 192.168.60.1/32 -p icmp -j REJECT"),
		words("-w -I INPUT -i br-guest -d 192.168.50.7/32 -p icmp -j REJECT"),
		words("-w -I INPUT -i br-guest -d 192.168.60.1/32 -p icmp -j REJECT"),
		words("-w -I INPUT -d 192.168.60.1/32 -p tcp -m tcp --dport 80 -j DROP"),
		words("-w -I INPUT -i br-guest -d 192.168.50.7/32 -p tcp -m tcp --dport 80 -j DROP"),
		words("-w -A FORWARD -d 192.168.50.0/24 -i br-guest -p icmp -j REJECT --reject-with icmp-port-unreachable"),
		words("-w -A FORWARD -d 172.16.0.0/20 -i br-guest -p icmp -j REJECT --reject-with icmp-port-unreachable"),
	};
	ap_mode_iptables_rules();
	ap_mode_iptables_rules();
	std::vector<Args> twice = once;
	twice.insert(twice.end(), once.begin(), once.end());
	EXPECT_EQ(fake_calls("iptables"), twice);
}

TEST_F(ApMode, PrefixLengthOfAMaskCountsFromItsLowestSetBit)
{
	struct Case {
		const char *mask;
		const char *net_and_len;
	} cases[] = {
		{"255.255.255.0", "10.1.2.0/24"},   {"255.255.255.255", "10.1.2.3/32"}, {"0.0.0.0", "0.0.0.0/0"},
		{"255.0.255.0", "10.0.2.0/24"},     // not contiguous: the lowest set bit decides
		{"128.0.0.0", "0.0.0.0/1"},         {"255.255.254.0", "10.1.2.0/23"},
		{"0.0.0.1", "0.0.0.1/32"},
	};
	zeltNvramConfig_set("lan_ipaddr", "10.1.2.3");
	for (auto &c : cases) {
		clear_logs();
		zeltNvramConfig_set("lan_netmask", c.mask);
		ap_mode_iptables_rules();
		auto calls = fake_calls("iptables");
		ASSERT_EQ(calls.size(), 10u);
		EXPECT_EQ(calls[8][4], c.net_and_len) << c.mask;
	}
}

} // namespace
