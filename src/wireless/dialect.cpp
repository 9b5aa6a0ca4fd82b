// Conversion between the native NVRAM keys and the management-side keys,
// over the key table. Store reads and writes only; nothing is committed.
#include "core/bounded_copy.hpp"
#include "core/c_boundary.hpp"
#include "zelt/wireless_dialect.h"
#include "zelt/wireless_util.h"
#include "zelt_nvram.h"

#include <cstring>
#include <string>
#include <string_view>

namespace zelt::wireless {
namespace {

// Callers pass at least this much for a translated value.
constexpr size_t kValueSize = 64;
// MU-MIMO keys were built in 128 bytes: a longer name is not written cut.
constexpr size_t kMuKeyMax = 127;

bool is(const char *key, const char *text) { return zeltNvramConfig_match(key, text); }
bool equals(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

// Either band at "75", or the one-time reset not yet made.
bool tpc_needs_reset()
{
	return is("wla_tpc_mode", "75") || is("wlh_tpc_mode", "75") || !is("tpc_has_reset", "1");
}

bool is_tpc_key(const char *key) { return equals(key, "wlh_tpc_mode") || equals(key, "wla_tpc_mode"); }

void put(char *out, std::string_view value) { bounded_copy(out, kValueSize, value); }

// The translated value of key into out; false for a key without translation
// (out untouched). The transmit-power keys are left to the caller.
bool translate(const char *key, char *out)
{
	const char *v = zeltNvramConfig_get(key);
	if (equals(key, "wla_temp_broadcast"))
		put(out, equals(v, "ssid_24G_bc") ? "0" : "1");
	else if (equals(key, "wlh_temp_broadcast"))
		put(out, equals(v, "ssid_5G_bc") ? "0" : "1");
	else if (equals(key, "wla_region"))
		shared_get_countryname(out);
	else if (equals(key, "wla_ssid_bc_3") || equals(key, "wlh_ssid_bc_2"))
		put(out, equals(v, "1") ? "0" : "1");
	else if (equals(key, "wla_channel"))
		put(out, equals(v, "0") ? "auto" : v);
	else if (equals(key, "wla_sec_profile_enable_3") || equals(key, "wlh_sec_profile_enable_2"))
		put(out, equals(v, "1") ? "1" : "2");
	else
		return false;
	return true;
}

// The transmit-power value given a reset decision.
void tpc_value(const char *key, bool reset, char *out)
{
	if (reset) {
		zeltNvramConfig_set(key, "100");
		put(out, "100");
	} else {
		put(out, zeltNvramConfig_get(key));
	}
}

bool usable(const char *key) { return key && *key; }

void native_to_qndl()
{
	// Decided once: a per-row decision would see the first band already
	// reset and pass the other band's value through.
	const bool reset = tpc_needs_reset();
	for (const nvram_mapping_row *r = nvram_mapping; r->qndl || r->native; ++r) {
		if (!usable(r->qndl) || !usable(r->native))
			continue;
		if (!r->translate) {
			std::string v = zeltNvramConfig_get(r->native);
			zeltNvramConfig_set(r->qndl, v.c_str());
			continue;
		}
		char value[kValueSize] = {};
		if (is_tpc_key(r->native))
			tpc_value(r->native, reset, value);
		else
			translate(r->native, value);
		zeltNvramConfig_set(r->qndl, value);
	}
	zeltNvramConfig_set("tpc_has_reset", "1");

	static constexpr const char *kMuInterfaces[] = {"wifi.2gfh_main", "wifi.5g2fh_main", "wifi.2gbh_ap",
							"wifi.5g1bh_ap",  "wifi.5g2fh_guest", "wifi.2gfh_guest"};
	const char *fee = is("enable_mu_mimo", "1") ? "1" : "0";
	for (const char *iface : kMuInterfaces) {
		const std::string prefix = zeltNvramConfig_get(iface);
		// No prefix, no interface keys (".su_mino_fee" names nothing).
		if (prefix.empty())
			continue;
		for (const char *suffix : {".su_mino_fee", ".mu_mino_fee", ".su_mino_fer", ".mu_mino_fer"}) {
			const std::string key = prefix + suffix;
			if (key.size() > kMuKeyMax)
				continue;
			zeltNvramConfig_set(key.c_str(), std::string_view(suffix).ends_with("fee") ? fee : "0");
		}
	}
}

void qndl_to_native()
{
	for (const nvram_mapping_row *r = nvram_mapping; r->qndl || r->native; ++r) {
		if (!usable(r->qndl) || !usable(r->native))
			continue;
		std::string v = zeltNvramConfig_get(r->qndl);
		zeltNvramConfig_set(r->native, v.c_str());
	}
	const std::string key = std::string(zeltNvramConfig_get("wifi.2gfh_main")) + ".su_mino_fee";
	const bool on = key.size() <= kMuKeyMax && is(key.c_str(), "1");
	zeltNvramConfig_set("enable_mu_mimo", on ? "1" : "0");
}

} // namespace
} // namespace zelt::wireless

using namespace zelt::wireless;

extern "C" {

ZELT_API char *transQNDLValue(const char *key, char *out)
{
	if (!key || !out)
		return out;
	return c_boundary(out, [&] {
		if (is_tpc_key(key))
			tpc_value(key, tpc_needs_reset(), out);
		else
			translate(key, out);
		return out;
	});
}

ZELT_API int convert_nvram_to_qndl_nvram(void)
{
	return c_boundary(0, [] {
		native_to_qndl();
		return 0;
	});
}

ZELT_API int convert_qndl_nvram_to_nvram(void)
{
	return c_boundary(0, [] {
		qndl_to_native();
		return 0;
	});
}

} // extern "C"
