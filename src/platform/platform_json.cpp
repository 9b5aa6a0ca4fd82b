// The platform summary the web interface loads.
#include "core/c_boundary.hpp"
#include "zelt/platform.h"
#include "zelt_nvram.h"

#include <cjson/cJSON.h>

#include <memory>

namespace zelt::platform {
namespace {

// The tree has to be released through cJSON_Delete, which also frees the items added to it.
struct JsonDelete {
	void operator()(cJSON *j) const { cJSON_Delete(j); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDelete>;

// The printed text is a separate allocation, so it outlives the tree that root frees on every
// return path. A failed step gives NULL instead of a partial object.
char *platform_json()
{
	JsonPtr root(cJSON_CreateObject());
	if (!root)
		return nullptr;
	cJSON *o = root.get();
	if (!cJSON_AddStringToObject(o, "hwver", zeltNvramConfig_get("hwver")) ||
	    !cJSON_AddStringToObject(o, "serial_number", zeltNvramConfig_get("serial_number")))
		return nullptr;
	// The flags go out as the numbers 0 and 1, not as JSON booleans. Some follow "board_id"
	// through the platform table, others follow "hwver".
	const struct {
		const char *name;
		int value;
	} numbers[] = {
		{"is6E", get_platform_is_6E()},
		{"is10G", get_platform_is_10G()},
		{"isWIFI7", get_platform_is_WIFI7()},
		{"isNewDefaultIP", isNewDefaultIP()},
		{"isPentaBand", is_penta_band()},
		{"is5GFullBand", is5GFullBand()},
		{"isSharedPortWANLAN", isSharedPortWANLAN()},
	};
	for (const auto &n : numbers)
		if (!cJSON_AddNumberToObject(o, n.name, n.value))
			return nullptr;
	// cJSON allocates with malloc, so the caller's free() matches.
	if (zeltNvramConfig_match("config_pretty_format", "1"))
		return cJSON_Print(o);
	return cJSON_PrintUnformatted(o);
}

} // namespace
} // namespace zelt::platform

extern "C" char *getPlatformConfigJSONForGUI(void)
{
	return c_boundary(static_cast<char *>(nullptr), zelt::platform::platform_json);
}
