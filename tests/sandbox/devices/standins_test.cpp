// Stand-ins for the interface lookup the device lists call, until the
// wireless subsystem provides it: "test_ifname_<band>_<role>" in NVRAM.
#include "zelt_nvram.h"

#include <cstdio>

extern "C" char *get_wlan_ifname(int band, int role);

extern "C" __attribute__((visibility("default"))) char *get_wlan_ifname(int band, int role)
{
	static char buf[64];
	char key[48];
	std::snprintf(key, sizeof key, "test_ifname_%d_%d", band, role);
	std::snprintf(buf, sizeof buf, "%s", zeltNvramConfig_get(key));
	return buf;
}
