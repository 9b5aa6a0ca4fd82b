// Moving every firewall table into a new LAN subnet, in a fixed order.
#include "core/c_boundary.hpp"
#include "network/fw_fields.hpp"

#include "zelt/firewall.h"

#include <cstdio>

extern "C" {

ZELT_API int updateFwAllServiceRules(unsigned int, unsigned int)
{
	return 0;
}

ZELT_API int updateFwRulesByLanSubnet(const char *lan_ip, const char *lan_mask, unsigned int old_mask)
{
	if (!lan_ip || !lan_mask)
		return -1;
	auto ip = zelt::network::parse_addr(lan_ip), mask = zelt::network::parse_addr(lan_mask);
	auto bad = [](auto a) { return !a || *a == 0 || *a == 0xffffffffu; };
	if (bad(ip) || bad(mask))
		return -1;
	struct Step {
		int (*fn)(unsigned int, unsigned int, unsigned int);
		const char *fail;
	};
	auto all_service = [](unsigned int a, unsigned int m, unsigned int) { return updateFwAllServiceRules(a, m); };
	const Step steps[] = {
		{updateFwPtRules, "updateFwPtRules Fail."},
		{updateFwPortTrRules, "updateFwPortTrRules Fail."},
		{all_service, "updateFwAllServiceRules Fail."},
		{updateFwBlkServiceRules, "updateFwBlkServiceRules Fail."},
		{updateFwInBoundRules, "updateFwInBoundRules Fail."},
		{updateFwFilterRules, "updateFwFilterRules Fail."},
	};
	for (const auto &s : steps) {
		if (s.fn(*ip, *mask, old_mask) != 0) {
			std::printf("%s\n", s.fail);
			return -1;
		}
	}
	return 0;
}

} // extern "C"
