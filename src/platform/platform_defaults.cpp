// First-configuration defaults per platform and the ISP firmware variant.
#include "zelt/firmware.h"
#include "zelt/lan.h"
#include "zelt/platform.h"
#include "zelt/platform_defaults.h"
#include "zelt/wireless_gen.h"
#include "zelt_nvram.h"

#include <cstdio>

namespace {

// Counts failed sets: the result tells whether every default was written.
struct Setter {
	int failed = 0;
	void operator()(const char *key, const char *value) { failed += zeltNvramConfig_set(key, value) != 0; }
};

} // namespace

extern "C" {

ZELT_API int setDefaultNvramForPlatform(void)
{
	Setter set;
	if (is_232_413_413v2_Series()) {
		set("wla_hwmode", "11beg");
	} else if (zeltNvramConfig_match("hwver", "KXDZ13")) {
		set("wla_hwmode", "11axg");
		set("wli_channel", "161");
	} else if (zeltNvramConfig_match("hwver", "KXD513")) {
		set("wla_hwmode", "11axg");
	}
	setDefaultMLOBHChannelAndMode();
	setDefaultLANIPNvram();
	if (zeltNvramConfig_match("sku_name", "NA") || zeltNvramConfig_match("sku_name", "AP")) {
		set("wlh_channel", zeltNvramConfig_match("hwver", "KXD513") ? "40" : "0");
	} else if (isDefault5GEHT80()) {
		set("wlg_mode", "EHT80");
		set("wlg_puncture", "");
	}
	return set.failed ? -1 : 0;
}

ZELT_API int is_2degrees(void)
{
	int a = 0, b = 0, c = 0;
	const char *v = getODMVersion();
	return v && std::sscanf(v, "%d.%d.%d", &a, &b, &c) == 3 && b == 18 ? 1 : 0;
}

} // extern "C"
