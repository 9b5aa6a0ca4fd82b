// NVRAM keys of the satellite mirror.
#pragma once
#include "core/internal.hpp"

#include <string>
#include <string_view>

namespace zelt::mesh {

// "soapc_sat_<index><field>", field starting with "_".
inline std::string sat_key(int index, std::string_view field)
{
	std::string key = "soapc_sat_" + std::to_string(index);
	key.append(field);
	return key;
}

// Satellite indexes a mirror pass covers.
inline constexpr int kSatellites = 8;

// The number in an NVRAM count key, as atoi reads it (clamped).
int nv_count(const char *key);

// Clears the details a satellite has while it is in use.
void clear_sat_details(int index);

} // namespace zelt::mesh
