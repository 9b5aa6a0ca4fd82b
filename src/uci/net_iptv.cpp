// IPTV bridging: the LAN ports named in "iptv_interfaces" join the WAN
// bridge; the others stay in the LAN and its guest VLAN.
#include "core/c_boundary.hpp"
#include "core/diag.hpp"
#include "core/list.hpp"
#include "uci/netgen.hpp"
#include "zelt/netuci.h"
#include "zelt/uciwrap.h"

#include <cstdlib>
#include <string>

namespace zelt::uci {
namespace {

constexpr int kGuestLanVlans = 2, kWan = 19, kLan1 = 20;

// The guest VLAN of this row: the suffix of its guest LAN interfaces
// ("eth4.3890 ..." gives 3890).
std::string guest_vlan()
{
	std::string vlans = param(kGuestLanVlans);
	auto words = core::tokenize(vlans, " ");
	if (!words.empty()) {
		auto dot = words[0].rfind('.');
		if (dot != std::string_view::npos && dot + 1 < words[0].size())
			return std::string(words[0].substr(dot + 1));
	}
	return "4091";
}

long iptv_mask()
{
	if (!nv_is("enable_vlan", "enable") && !nv_is("iptv_enabled", "1"))
		return 0;
	std::string text = nv("iptv_interfaces").substr(0, 31);
	return std::strtol(text.c_str(), nullptr, 0);
}

int vlan_map()
{
	console_printf("%s:%d\n", "config_vlan_map", __LINE__);
	const long mask = iptv_mask();
	console_printf("%s:%d %d\n", "config_vlan_map", __LINE__, static_cast<int>(mask));

	BoundedList wan(128), lan(128), guest(256);
	wan.raw(param(kWan));
	const std::string vlan = guest_vlan();
	const int ports = model_is("KXA326") ? 3 : 4;
	for (int p = 0; p < ports; p++) {
		std::string ifname = param(kLan1 + p);
		if (mask & (1L << p)) {
			wan.raw(" ").raw(ifname);
		} else {
			lan.word(ifname);
			guest.word(ifname + "." + vlan);
		}
	}
	set("network.wan.ifname", wan.str());
	set("network.wan.type", "bridge");
	set("network.lan.ifname", lan.str());
	set("network.guest.ifname", guest.str());
	console_printf("%s:%d wan (%s)", "config_vlan_map", __LINE__, wan.str().c_str());
	console_printf("%s:%d lan (%s)", "config_vlan_map", __LINE__, lan.str().c_str());
	return zeltUciConfig_commitbytuple("network");
}

} // namespace
} // namespace zelt::uci

extern "C" ZELT_API int config_vlan_map(void)
{
	return c_boundary(0, [] { return zelt::uci::vlan_map(); });
}
