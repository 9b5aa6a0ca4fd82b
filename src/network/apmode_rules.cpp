// Access-point mode: the unit's address test, the portal redirections and
// the guest filter rules. Every NVRAM value enters a rule as one word.
#include "core/addr.hpp"
#include "core/command.hpp"

#include "zelt/apmode.h"
#include "zelt_nvram.h"

#include <arpa/inet.h>
#include <cstring>
#include <string>

namespace {

struct Setting {
	const char *key, *fallback;
};
constexpr Setting kPortal1{"apmode_portal_ip1", "203.0.113.80"};
constexpr Setting kPortal2{"apmode_portal_ip2", "203.0.113.81"};

std::string setting(const Setting &s)
{
	const char *v = zeltNvramConfig_get(s.key);
	return *v ? v : s.fallback;
}

// An NVRAM value as the rules use it, at most max characters.
std::string value(const char *key, size_t max) { return std::string(zeltNvramConfig_get(key)).substr(0, max); }

bool ap_or_sta_mode()
{
	return zeltNvramConfig_match("enable_ap_mode", "1") || zeltNvramConfig_match("enable_sta_mode", "1");
}

// 32 minus the zero bits below the mask's lowest set bit; 0 for no mask.
int prefix_length(uint32_t mask_net)
{
	uint32_t m = ntohl(mask_net);
	return m ? 32 - __builtin_ctz(m) : 0;
}

std::string network_of(const char *addr_key, const char *mask_key, int &bits)
{
	uint32_t a = zelt::core::ipv4_or_all_ones(zeltNvramConfig_get(addr_key));
	uint32_t m = zelt::core::ipv4_or_all_ones(zeltNvramConfig_get(mask_key));
	bits = prefix_length(m);
	in_addr net{a & m};
	char text[INET_ADDRSTRLEN];
	inet_ntop(AF_INET, &net, text, sizeof text);
	return text;
}

void run(const zelt::Command &c) { zelt::run_whole(c); }

} // namespace

extern "C" {

ZELT_API int has_apmode_ip(void)
{
	if (!ap_or_sta_mode())
		return 0;
	std::string ip = value("lan_ipaddr", 31);
	in_addr a;
	if (inet_pton(AF_INET, ip.c_str(), &a) != 1 || a.s_addr == 0 || ip.rfind("169.254.", 0) == 0)
		return 0;
	return 1;
}

ZELT_API void ap_mode_nat_rules(void)
{
	std::string ifname = value("lan_ifname", 31), lan = value("lan_ipaddr", 15);
	std::string p1 = setting(kPortal1), p2 = setting(kPortal2);
	for (const char *port : {"80", "443"}) {
		for (const std::string *portal : {&p1, &p2}) {
			run(zelt::Command("iptables -w -t nat -A PREROUTING -i ")
				    .quoted(ifname)
				    .text(" -d ")
				    .quoted(*portal)
				    .text("/32 -p tcp -m tcp --dport ")
				    .text(port)
				    .text(" -j DNAT --to-destination ")
				    .quoted(lan));
		}
	}
}

ZELT_API void ap_mode_iptables_rules(void)
{
	std::string g = value("lan_ipaddr2", 31), l = value("lan_ipaddr", 31);
	run(zelt::Command("iptables -w -t nat -F INPUT"));
	run(zelt::Command("iptables -w -I INPUT -i lo -p tcp -m tcp --dport 7777 -j ACCEPT"));
	run(zelt::Command("iptables -w -I INPUT -i lo -p tcp -m tcp --dport 8888 -j ACCEPT"));
	auto icmp_reject = [](const char *br, const std::string &addr) {
		run(zelt::Command("iptables -w -I INPUT -i ").text(br).text(" -d ").quoted(addr).text(
			"/32 -p icmp -j REJECT"));
	};
	icmp_reject("br-lan", g);
	icmp_reject("br-guest", l);
	icmp_reject("br-guest", g);
	run(zelt::Command("iptables -w -I INPUT -d ").quoted(g).text("/32 -p tcp -m tcp --dport 80 -j DROP"));
	run(zelt::Command("iptables -w -I INPUT -i br-guest -d ").quoted(l).text(
		"/32 -p tcp -m tcp --dport 80 -j DROP"));
	for (auto keys : {std::pair{"lan_ipaddr", "lan_netmask"}, std::pair{"lan1_ipaddr", "lan1_netmask"}}) {
		int bits = 0;
		std::string net = network_of(keys.first, keys.second, bits);
		run(zelt::Command("iptables -w -A FORWARD -d ")
			    .quoted(net)
			    .text("/")
			    .number(bits)
			    .text(" -i br-guest -p icmp -j REJECT --reject-with icmp-port-unreachable"));
	}
}

} // extern "C"
