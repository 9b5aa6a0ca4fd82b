// Outside endpoints the library talks to or pings, each an NVRAM setting
// with a built-in default (one table in settings.cpp).
#pragma once
#include "core/internal.hpp"

#include <string>

namespace zelt::cloud {

enum class Setting {
	PingHost,       // public host pinged by ping_ckeck
	PingLimitHost,  // connectivity-check host of limit_ping_ckeck
	LocationProd,   // device-location base addresses, per cloud environment
	LocationDev,
	LocationQa,
	ClaimProd,      // claim URLs, which tell the environment of a claimed unit
	ClaimDev,
	ClaimQa,
};

// The NVRAM value of the setting, or its default when unset or empty.
std::string setting(Setting which);

} // namespace zelt::cloud
