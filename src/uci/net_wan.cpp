// The WAN interface section.
#include "core/c_boundary.hpp"
#include "core/list.hpp"
#include "uci/netgen.hpp"
#include "zelt/netuci.h"
#include "zelt_nvram.h"

#include <string>

namespace zelt::uci {
namespace {

constexpr int kWanBondMembers = 7, kWan = 19;

// Options a former static, PPPoE or PPTP setup may have left.
constexpr const char *kStaleOptions[] = {"ipaddr", "netmask", "gateway",  "dns",  "username",
					 "password", "server",  "proto", "mtu"};

int wan_param2uci()
{
	if (nv_is("te_test_mode", "1")) {
		del("network.wan");
		return 0;
	}
	set("network.wan", "interface");
	const std::string wan = param(kWan);
	const bool bond = nv_is("bond_wan", "1");
	if (nv_is("act_as_base", "1") && !nv_is("iptv_enabled", "1"))
		zeltNvramConfig_set("wan_ifname", bond ? "bond0" : wan.c_str());
	set("network.wan.ifname", wan);
	set("network.wan.device", wan);

	std::string mac = nv(nv_is("wan_hwaddr_sel", "0") ? "wan_hwaddr" : "wan_hwaddr2");
	set("network.wan.macaddr", mac);
	set("network." + wan + ".macaddr", mac);

	if (bond) {
		std::string members = param(kWanBondMembers).substr(0, 31);
		auto words = core::tokenize(members, " ");
		zeltNvramConfig_set("wan_agg_slave1", words.size() > 0 ? std::string(words[0]).c_str() : "");
		zeltNvramConfig_set("wan_agg_slave2", words.size() > 1 ? std::string(words[1]).c_str() : "");
	}
	for (const char *o : kStaleOptions)
		del(std::string("network.wan.") + o);
	return 0;
}

} // namespace
} // namespace zelt::uci

extern "C" ZELT_API int config_wan_param2uci(void)
{
	return c_boundary(0, [] { return zelt::uci::wan_param2uci(); });
}
