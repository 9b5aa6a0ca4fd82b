// Tear-down of a running IPv6 connection: tunnel, clients and servers, and
// the WAN link-local address taken down and up again.
#include "core/command.hpp"

#include "zelt/exec.h"
#include "zelt/ipv6.h"
#include "zelt/vlan.h"
#include "zelt_nvram.h"

#include <string>
#include <unistd.h>

namespace {

void run(const char *line) { zelt::run_whole(zelt::Command(line)); }

// "ifconfig IF del|add ADDR/64", no shell, output to the console.
void ifconfig_pair_word(const std::string &ifname, const char *verb, const std::string &addr)
{
	std::string a = addr + "/64";
	char *argv[] = {const_cast<char *>("ifconfig"), const_cast<char *>(ifname.c_str()), const_cast<char *>(verb),
			const_cast<char *>(a.c_str()), nullptr};
	_eval(argv, ">/dev/console", 0, nullptr);
}

} // namespace

extern "C" {

ZELT_API int ipv6_clean_up(void)
{
	std::string ifname = std::string(zeltNvramConfig_get("wan_ifname")).substr(0, 31);
	run("route -A inet6 del 2000::/3 dev sit0");
	run("ifconfig sit0 down");
	if (is_single_session_pppoe() != 1) {
		run("killall dhcp6c");
		run("killall -9 wdhcp6c");
		unlink("/tmp/client6.leases1");
		run("killall rtsol");
	}
	run("killall IPv6-relay");
	run("killall pppdv6");
	run("killall dhcp6s");
	run("killall -9 wdhcp6s");
	run("killall -9 radvd");
	unlink("/var/run/radvd.pid");
	sleep(1);
	ipv6_ll_info info{};
	get_inet6_link_local_info(ifname.c_str(), &info);
	// Without a link-local address there is nothing to take down and up.
	bool have_ll = info.addr[0] != '\0';
	if (have_ll)
		ifconfig_pair_word(ifname, "del", info.addr);
	run("ipv6_drop_all_pkt 0");
	sleep(1);
	if (have_ll)
		ifconfig_pair_word(ifname, "add", info.addr);
	sleep(3);
	return 0;
}

} // extern "C"
