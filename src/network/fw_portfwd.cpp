// The port-forwarding keys: one record per key, "fwpt_df<i>" and "fwpt<i>",
// the host as the hex value of its network-order address.
#include "core/c_boundary.hpp"
#include "network/fw_fields.hpp"

#include "zelt/firewall.h"
#include "zelt_nvram.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace zelt::network {
namespace {

// Counts come from NVRAM: bound the walk so a damaged count cannot keep the
// caller busy for minutes (no table holds nearly as many rules).
constexpr int kMaxCount = 65536;

constexpr FieldForm kDefault[] = {{Kind::Int}, {Kind::Text, 30}, {Kind::Int}, {Kind::Hex}};
constexpr FieldForm kRule[] = {{Kind::Int}, {Kind::Text, 30}, {Kind::Int}, {Kind::Hex},
			       {Kind::Uint}, {Kind::Uint}, {Kind::Rest, 1023}};

// The rewritten records are at most 1,023 characters.
constexpr size_t kRecordMax = 1023;

int update_keys(const char *prefix, const char *count_key, std::span<const FieldForm> layout,
		uint32_t ip, uint32_t old_mask)
{
	// As atoi reads it (text that is no number counts as 0), clamped.
	long count = std::clamp(std::strtol(zeltNvramConfig_get(count_key), nullptr, 10), 0L,
				static_cast<long>(kMaxCount));
	for (long i = 0; i < count; i++) {
		std::string key = prefix + std::to_string(i);
		std::string value = zeltNvramConfig_get(key.c_str());
		// A rule removed from the middle leaves its key empty: the
		// later rules still move.
		if (value.empty())
			continue;
		auto f = scan_strict(value, ':', layout);
		if (!f)
			return -1;
		auto host = static_cast<uint32_t>((*f)[3].number);
		(*f)[3].text = hex8(move_host(host, ip, old_mask));
		std::string rec;
		for (size_t k = 0; k < f->size(); k++) {
			if (k)
				rec += ':';
			rec += (*f)[k].text;
		}
		if (rec.size() > kRecordMax || zeltNvramConfig_set(key.c_str(), rec.c_str()) != 0)
			return -1;
	}
	return 0;
}

} // namespace
} // namespace zelt::network

using namespace zelt::network;

extern "C" {

ZELT_API int updateFwPtRules(unsigned int lan_ip, unsigned int, unsigned int old_mask)
{
	return c_boundary(-1, [&] {
		if (update_keys("fwpt_df", "fwpt_df_count", kDefault, lan_ip, old_mask) != 0)
			return -1;
		return update_keys("fwpt", "fwpt_count", kRule, lan_ip, old_mask);
	});
}

} // extern "C"
