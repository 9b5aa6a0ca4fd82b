// Base64 (RFC 4648) of binary data, for the library's own C++ code. The C
// functions base64enc/base64decode work on NUL-terminated texts and stop at
// the first zero byte; these take and give any bytes.
#pragma once
#include "core/internal.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace zelt::core {

// Standard alphabet with '=' padding to a multiple of four characters.
std::string base64_encode(std::string_view bytes);

// Strict: a multiple of four characters of the standard alphabet, '=' only
// as the last one or two, no blanks or line ends, unused bits of the last
// group zero. nullopt for anything else.
std::optional<std::string> base64_decode(std::string_view text);

} // namespace zelt::core
