// Helpers of the mesh sandbox tests: NVRAM shortcuts and a backhaul link
// the ioctl interposer reports as associated.
#pragma once

#include "ioctl_fake.hpp"
#include "sandbox.hpp"

#include "zelt_nvram.h"

#include <cstdlib>
#include <string>

namespace zelt::test {

inline void nv_set(const std::string &key, const std::string &value)
{
	ASSERT_EQ(zeltNvramConfig_set(key.c_str(), value.c_str()), 0) << key;
}
inline std::string nv_get(const std::string &key) { return zeltNvramConfig_get(key.c_str()); }
inline std::string sat(int i, const char *field) { return "soapc_sat_" + std::to_string(i) + field; }

// Interfaces named as the default board's backhaul stations (2.4 GHz ath02,
// 5 GHz ath12), so the library's requests reach the interposer.
inline void make_backhaul_interfaces()
{
	ASSERT_EQ(std::system("ip link add ath02 type bridge && ip link add ath12 type bridge"), 0);
}

} // namespace zelt::test
