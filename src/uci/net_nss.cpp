// The switch's address-learning controls: one switch_ext section for the
// WAN port and each of LAN ports 1 to 4.
#include "core/c_boundary.hpp"
#include "uci/netgen.hpp"
#include "zelt/netuci.h"
#include "zelt/uciwrap.h"

#include <string>

namespace zelt::uci {
namespace {

constexpr int kWanSwitchPort = 9;

int nss_uci()
{
	for (int k = 0; k < 5; k++) {
		std::string dev = "network.@switch_ext[" + std::to_string(k) + "].device";
		if (*zeltUciConfig_get(dev.c_str()) != '\0')
			continue;
		// Options go only to a section this call added.
		if (zeltUciConfig_add("network", "switch_ext") != 0)
			continue;
		set("network.@switch_ext[-1].device", "switch0");
		set("network.@switch_ext[-1].name", "FdbPtLearnCtrl");
		set("network.@switch_ext[-1].port_id", param(kWanSwitchPort + k));
		set("network.@switch_ext[-1].learn_status", "disable");
		set("network.@switch_ext[-1].learnaction", "rdtcpu");
	}
	zeltUciConfig_commitbytuple("network");
	return 0;
}

} // namespace
} // namespace zelt::uci

extern "C" ZELT_API int config_nss_uci(void)
{
	return c_boundary(0, [] { return zelt::uci::nss_uci(); });
}
