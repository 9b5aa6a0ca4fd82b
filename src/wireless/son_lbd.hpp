// Lines of the NVRAM listing ("name=value") that carry band-steering
// settings named like UCI tuples ("lbd.config.Enable=1").
#pragma once
#include "core/internal.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace zelt::wireless {

// The UCI read buffers hold 255 characters: a longer name or value would be
// cut, so it is skipped instead.
inline constexpr size_t kLbdFieldMax = 255;

struct LbdSetting {
	std::string name;
	std::string value;
	std::string listed; // the value as the listing shows it
};

struct LbdLine {
	std::optional<LbdSetting> setting; // set: write it
	std::string skipped;               // why an lbd line is not written ("" for other lines)
};

// One line without its line end. Taken only when the name (before the first
// '=') contains "lbd"; the value runs to the end, one pair of enclosing
// apostrophes removed. Lines of other keys give neither setting nor report.
LbdLine parse_lbd_line(std::string_view line);

} // namespace zelt::wireless
