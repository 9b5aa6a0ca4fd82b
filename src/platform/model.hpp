// Model codes (NVRAM "hwver") and the lists the model predicates test.
#pragma once
#include "core/internal.hpp"

#include <span>
#include <string_view>

namespace zelt::platform {

// True when the unit's model code equals one of models.
bool model_in(std::span<const char *const> models);

// Renders a caller's format for one text value into buf. Only %% and up to
// four %s conversions (with flags, width, precision) are accepted; any other
// form returns false and leaves buf alone.
bool render_text_format(char *buf, size_t size, const char *format, const char *value);

} // namespace zelt::platform
