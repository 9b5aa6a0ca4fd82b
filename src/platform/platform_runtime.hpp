// Values of the platform table that are resolved on the running unit.
#pragma once
#include "core/internal.hpp"

#include <string>

namespace zelt::platform {

// The VAP name that the wireless run-time state holds for option (a
// "section.option" tail of "wireless."): "" when there is no state or no value.
std::string runtime_vap_name(const char *option);

// The value of the UCI option "wireless.<option>"; "" when it does not exist.
std::string wireless_option(const char *option);

} // namespace zelt::platform
