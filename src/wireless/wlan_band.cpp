// The four band functions: the radio section and the interfaces of one band,
// all in one UCI context saved once (a generation makes some 330 writes).
#include "core/c_boundary.hpp"
#include "uci/batch.hpp"
#include "wireless/wlan_iface.hpp"
#include "zelt/wireless_gen.h"

namespace zelt::wireless {
namespace {

int band(const char *func, Band which, int radio, int first)
{
	if (first < 0)
		return first;
	uci::Batch b(func, "wireless");
	write_radio(b, which, radio);
	int next = write_interfaces(b, func, which, radio, first);
	b.save();
	return next;
}

} // namespace
} // namespace zelt::wireless

using namespace zelt::wireless;

extern "C" {

ZELT_API int config_wlan_param_ezmesh_2g_ap(int radio, int first)
{
	const char *func = __func__;
	return c_boundary(first, [&] { return band(func, Band::two_g, radio, first); });
}

ZELT_API int config_wlan_param_ezmesh_5gl_ap(int radio, int first)
{
	const char *func = __func__;
	return c_boundary(first, [&] { return band(func, Band::five_low, radio, first); });
}

ZELT_API int config_wlan_param_ezmesh_5gh_ap(int radio, int first)
{
	const char *func = __func__;
	return c_boundary(first, [&] { return band(func, Band::five_high, radio, first); });
}

ZELT_API int config_wlan_param_ezmesh_6g_ap(int radio, int first)
{
	const char *func = __func__;
	return c_boundary(first, [&] { return band(func, Band::six_g, radio, first); });
}

} // extern "C"
