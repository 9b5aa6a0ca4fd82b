// The debug log channel: which messages reach the kernel log device, and how
// much of each.
#pragma once
#include "core/internal.hpp"

#include <cstdint>
#include <string_view>

namespace zelt::core {

constexpr const char *kLogDevice = "/dev/aglog";
constexpr uint32_t kLogSetFilter = 0x40047B0C; // _IOW(0x7B, 12, int)
constexpr size_t kLogMessageMax = 127;

// The filter of NVRAM "log_filter": a decimal number, empty meaning all
// categories (0xFFFF). Text that is no number reads as 0, as atoi would.
uint32_t parse_log_filter(std::string_view text);
// True when the category's upper 16 bits share a bit with the filter.
bool log_category_enabled(uint32_t filter, uint32_t category);
// The part of message that is written: at most kLogMessageMax bytes.
std::string_view log_message_cut(const char *message);

} // namespace zelt::core
