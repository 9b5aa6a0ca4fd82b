// Countries whose time zone geo-location may set, and whether the unit
// uses geo-location at all.
#include "core/c_boundary.hpp"
#include "zelt/boarddata.h"
#include "zelt/cloud.h"
#include "zelt_nvram.h"

#include <cstring>
#include <initializer_list>

extern "C" {

ZELT_API struct nimbus_geo_zone zone_by_geo[17] = {
	{"CA", 4},  {"US", 11}, {"AS", 11}, {"GU", 11}, {"MP", 11}, {"PR", 11},
	{"UM", 11}, {"VI", 11}, {"TW", 24}, {"AU", 3},  {"NZ", 3},  {"JP", 7},
	{"KR", 8},  {"IN", 17}, {"HK", 25}, {"SG", 23}, {"AE", 22},
};

ZELT_API int nimbus_check_geo_region(const char *country)
{
	if (!country || !*country)
		return -1;
	for (const auto &z : zone_by_geo)
		if (std::strncmp(z.code, country, sizeof z.code) == 0 && std::strlen(country) < sizeof z.code)
			return z.index;
	return 0;
}

ZELT_API int nimbus_support_geo_location(void)
{
	char geo[16] = "";
	if (bd_read_geo(geo, sizeof geo) == 0) {
		if (std::strcmp(geo, "1") == 0)
			return 1;
		if (std::strcmp(geo, "0") == 0)
			return 0;
	}
	for (const char *sku : {"PA", "NA", "US", "CA", "AP"})
		if (zeltNvramConfig_match("sku_name", sku))
			return 1;
	return 0;
}

} // extern "C"
