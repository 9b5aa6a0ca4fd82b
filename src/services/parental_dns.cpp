// Parental control: the router's upstream DNS switched to the filtering
// resolvers, and LAN clients' DNS queries redirected to the router.
#include "services/settings.hpp"

#include "core/c_boundary.hpp"
#include "core/command.hpp"
#include "core/list.hpp"
#include "core/read_file.hpp"
#include "zelt/addr.h"
#include "zelt/exec.h"
#include "zelt/services.h"
#include "zelt_nvram.h"

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

namespace zelt::services {
namespace {

constexpr const char *kFlag = "/tmp/opendns.flag";
constexpr const char *kResolv = "/tmp/dns/resolv.conf";

// A DHCP range end that is no valid address leaves its side of the range
// empty.
std::string range_end(const char *key)
{
	std::string v = nv(key, 19);
	return vali_check_IP(v.c_str()) == 0 ? v : std::string();
}

Command redirect_rule(bool insert)
{
	Command c(insert ? "iptables -w -t nat -I PREROUTING 1 -i " : "iptables -w -t nat -D PREROUTING -i ");
	c.quoted(nv("lan_ifname", 15)).text(" -p udp  -m iprange --src-range ");
	c.quoted(range_end("dhcp_start") + "-" + range_end("dhcp_end"));
	c.text(" --dport 53 -j REDIRECT --to-port 53");
	return c;
}

void apply_rule(bool insert)
{
	Command c = redirect_rule(insert);
	std::printf(insert ? "<PARENTAL_CONTROL> dns redirect iptable rule=%s\n"
			   : "<PARENTAL_CONTROL> dns redirect iptable rule delete =%s\n",
		    c.c_str());
	std::fflush(stdout);
	run_whole(c);
}

bool set_all(std::initializer_list<std::pair<const char *, std::string>> values)
{
	for (const auto &[key, value] : values)
		if (zeltNvramConfig_set(key, value.c_str()) != 0)
			return false;
	return true;
}

int turn_on()
{
	if (!nv_is("ParentalControl", "1") &&
	    !set_all({{"wan_dns_sel_old", nv("wan_dns_sel", 99)}, {"wan_dns1_old", nv("wan_dns1", 99)}}))
		return -1;
	if (!set_all({{"ParentalControl", "1"}, {"wan_dns_sel", "1"}, {"wan_dns1", endpoint(Endpoint::OpenDnsServers)}}))
		return -1;
	// Turned on again (or at start-up with the rule in place): one rule,
	// not a second that turning off would leave behind.
	apply_rule(false);
	apply_rule(true);
	return 0;
}

int turn_off()
{
	if (!nv_is("ParentalControl", "0")) {
		bool ok = nv_is("wan_dns_sel_old", "1")
				  ? set_all({{"ParentalControl", "0"}, {"wan_dns_sel", "1"}, {"wan_dns1", nv("wan_dns1_old")}})
				  : set_all({{"ParentalControl", "0"}, {"wan_dns_sel", "0"}, {"wan_dns1", "0.0.0.0"}});
		if (!ok || !set_all({{"wan_dns_sel_old", ""}, {"wan_dns1_old", ""}}))
			return -1;
	}
	apply_rule(false);
	return 0;
}

std::string resolver_file()
{
	std::string dns = nv_is("wan_dns_sel", "1") ? nv("wan_dns1", 99) : nv("wan_dns", 99);
	auto servers = core::tokenize(dns, " ");
	std::string text;
	if (!servers.empty())
		text += "nameserver " + std::string(servers[0]) + "\n";
	if (servers.size() > 1)
		text += "nameserver " + std::string(servers[1].substr(0, 19)) + "\n";
	return text + "options single-request\n";
}

int enable(int value)
{
	std::printf("enableParentalControl: NewEnable = %c\n", value >= 0 && value <= 9 ? '0' + value : '?');
	std::fflush(stdout);
	if (value != 0 && value != 1)
		return -1;
	if (write_file_atomic(kFlag, value ? "1" : "0") != 0) {
		std::perror(kFlag);
		return -1;
	}
	if ((value ? turn_on() : turn_off()) != 0)
		return -1;
	zeltNvramConfig_save();
	if (int err = write_file_atomic(kResolv, resolver_file()); err != 0) {
		errno = -err;
		std::perror(kResolv);
		return -1;
	}
	char *argv[] = {const_cast<char *>("killall"), const_cast<char *>("-1"), const_cast<char *>("dnsmasq"), nullptr};
	_eval(argv, ">/dev/console", 0, nullptr);
	return 0;
}

} // namespace
} // namespace zelt::services

extern "C" {

ZELT_API void opendns_generate_dns_redirect_rule(void)
{
	c_boundary(0, [] {
		zelt::services::apply_rule(true);
		return 0;
	});
}

ZELT_API void opendns_delete_dns_redirect_rule(void)
{
	c_boundary(0, [] {
		zelt::services::apply_rule(false);
		return 0;
	});
}

ZELT_API int openDNSParentalEnable(int enable)
{
	return c_boundary(-1, [&] { return zelt::services::enable(enable); });
}

} // extern "C"
