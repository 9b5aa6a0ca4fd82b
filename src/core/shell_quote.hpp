// Shell words: the only way outside text enters a shell line.
//   shell_quote("a b'c")  ->  'a b'\''c'   (one literal word for any input)
#pragma once
#include "core/internal.hpp"

#include <string>
#include <string_view>

namespace zelt {

std::string shell_quote(std::string_view value);
void append_shell_quoted(std::string &out, std::string_view value);

} // namespace zelt
