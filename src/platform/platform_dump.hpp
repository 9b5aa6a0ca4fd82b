// The diagnostic dumps of the platform table, as lines for /dev/console.
#pragma once
#include "core/internal.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace zelt::platform {

using LineSink = std::function<void(std::string_view)>;

// Writes each text to /dev/console, opening it anew per line.
void console_line(std::string_view text);

// Text field 0-7 or 19-24 of a row, or NULL; for 5 and 19 it first emits a
// "get_platform_param_specified_product:<line> value(<text>)" note.
const char *specified_text(int index, int row, const LineSink &emit);

// The dump of one row: 0-7 as texts, 8-18 as integers, 19-55 through
// specified_text(); a missing text prints as "(null)".
void dump_row(int row, const LineSink &emit);

} // namespace zelt::platform
