// Satellite MAC history and the lookups over the satellite mirror.
#include "mesh/sat_keys.hpp"

#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "core/list.hpp"
#include "core/read_file.hpp"
#include "zelt/satellite.h"
#include "zelt_nvram.h"

#include <cjson/cJSON.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

namespace zelt::mesh {
namespace {

constexpr const char *kHistory = "store_satellite_mac";
constexpr size_t kHistoryMax = 1024; // the value stays below this
constexpr const char *kScanJson = "/tmp/net_scan_json";
constexpr size_t kScanJsonLimit = 1 << 20;
// Lookups stop here even if the count in NVRAM says more.
constexpr int kMaxLookup = 1024;

bool known_mac(std::string_view mac)
{
	for (std::string_view m : core::tokenize(zeltNvramConfig_get(kHistory), "@"))
		if (m == mac)
			return true;
	return false;
}

// Index 0 .. count-1 whose field equals value; -1 when none.
int find_in_use(const char *field, std::string_view value)
{
	if (value.empty())
		return -1;
	int count = nv_count("soapc_sat_access_count");
	for (int i = 0; i < count && i < kMaxLookup; ++i)
		if (value == zeltNvramConfig_get(sat_key(i, field).c_str()))
			return i;
	return -1;
}

// i of a member named "DB_<i>" (no sign, no leading zero), else 0.
int db_index(const char *name)
{
	if (!name || strncasecmp(name, "DB_", 3) != 0 || !std::isdigit(static_cast<unsigned char>(name[3])) ||
	    name[3] == '0')
		return 0;
	long v = 0;
	for (const char *p = name + 3; *p; ++p) {
		if (!std::isdigit(static_cast<unsigned char>(*p)))
			return 0;
		v = v * 10 + (*p - '0');
		if (v > INT_MAX)
			return 0;
	}
	return static_cast<int>(v);
}

// The first i in 1 .. numberOfDB whose "DB_<i>" has the MAC. Members are
// visited once each, so a huge numberOfDB costs nothing.
int emt_index(const std::string &json, const char *mac)
{
	std::unique_ptr<cJSON, decltype(&cJSON_Delete)> root(cJSON_Parse(json.c_str()), cJSON_Delete);
	const cJSON *sat = root ? cJSON_GetObjectItem(root.get(), "Satellite") : nullptr;
	const cJSON *count = sat ? cJSON_GetObjectItem(sat, "numberOfDB") : nullptr;
	if (!count || !cJSON_IsNumber(count))
		return 0;
	double limit = count->valuedouble;
	int best = 0;
	for (const cJSON *db = sat->child; db; db = db->next) {
		int i = db_index(db->string);
		if (i < 1 || i > limit || (best && i >= best))
			continue;
		const cJSON *m = cJSON_GetObjectItem(db, "MAC_address");
		if (m && cJSON_IsString(m) && m->valuestring && std::strcmp(m->valuestring, mac) == 0)
			best = i;
	}
	return best;
}

} // namespace
} // namespace zelt::mesh

using namespace zelt;
using namespace zelt::mesh;

extern "C" {

ZELT_API int checkIsNewSatelliteMac(const char *mac)
{
	if (!mac)
		return 0;
	return c_boundary(0, [&] { return known_mac(mac) ? 0 : 1; });
}

ZELT_API int storeSatelliteMac(const char *mac)
{
	// A MAC holding the separator would store records that match nothing.
	if (!mac || std::strchr(mac, '@'))
		return -1;
	return c_boundary(-1, [&] {
		if (known_mac(mac))
			return 0;
		std::string value = zeltNvramConfig_get(kHistory);
		value.append(mac).push_back('@');
		if (value.size() >= kHistoryMax)
			return -1;
		return zeltNvramConfig_set(kHistory, value.c_str());
	});
}

ZELT_API int formatMacAddresses(char (*out)[13])
{
	if (!out)
		return -1;
	return c_boundary(-1, [&] {
		std::string stored = zeltNvramConfig_get(kHistory);
		int slot = 0;
		for (std::string_view m : core::tokenize(stored, "@")) {
			if (slot == kSatellites)
				break;
			std::string plain;
			for (char c : m)
				if (c != ':' && c != '-')
					plain.push_back(c);
			bounded_copy(out[slot++], 13, plain);
		}
		return static_cast<int>(stored.size());
	});
}

ZELT_API void formatToColonFormat(const char *in, char *out)
{
	if (!in || !out)
		return;
	if (std::strlen(in) != 12) {
		if (FILE *con = std::fopen("/dev/console", "we")) {
			std::fputs("Invalid input format.\n", con);
			std::fclose(con);
		}
		return;
	}
	char text[18];
	std::snprintf(text, sizeof text, "%.2s:%.2s:%.2s:%.2s:%.2s:%.2s", in, in + 2, in + 4, in + 6, in + 8,
		      in + 10);
	std::memcpy(out, text, sizeof text);
}

ZELT_API int getSatIndexByMac(const char *mac)
{
	if (!mac)
		return -1;
	return c_boundary(-1, [&] { return find_in_use("_mac", mac); });
}

ZELT_API int is_Satellite_IP(const char *ip)
{
	if (!ip)
		return 0;
	return c_boundary(0, [&] { return find_in_use("_ip", ip) >= 0 ? 1 : 0; });
}

ZELT_API int get_emt_sat_index(const char *mac)
{
	if (!mac)
		return 0;
	return c_boundary(0, [&] {
		auto json = read_file(kScanJson, kScanJsonLimit);
		return json ? emt_index(*json, mac) : 0;
	});
}

} // extern "C"
