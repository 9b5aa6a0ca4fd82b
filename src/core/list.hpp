// Token lists inside NVRAM values, for the library's own C++ code.
//   tokenize("  eth0 eth1 ", " ")  ->  {"eth0", "eth1"}
// Runs of separator characters count as one; leading and trailing ones are
// ignored. The views point into the text.
#pragma once
#include "core/internal.hpp"

#include <string_view>
#include <vector>

namespace zelt::core {

std::vector<std::string_view> tokenize(std::string_view text, std::string_view seps);

} // namespace zelt::core
