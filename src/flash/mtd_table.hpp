// /proc/mtd and /tmp/mmc_parts: finding partitions by name. The matching
// rules are pure functions over the file's text; the callers read the files.
#pragma once
#include "core/internal.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace zelt::flash {

constexpr const char *kProcMtd = "/proc/mtd";
constexpr const char *kMmcParts = "/tmp/mmc_parts";

// N of the first line that starts with "mtdN:" and contains name anywhere
// (lines longer than max_line count as cut there, as a fixed line buffer
// would read them).
std::optional<int> mtd_index_containing(std::string_view table, std::string_view name,
					size_t max_line = 4095);
// N of the first "mtdN:" line whose second double-quote-separated piece is
// exactly name.
std::optional<int> mtd_index_named(std::string_view table, std::string_view name);
// The slot after "mmcblk0p" (one or two digits) of the last line containing
// name.
std::optional<int> mmc_index_containing(std::string_view parts, std::string_view name);

// The shell loop that writes the eMMC partition list: one line per slot,
// "mmcblk0pN:" and the PARTNAME line of its uevent file (nothing after the
// colon for an empty slot).
std::string mmc_index_command();

// "/dev/mtdN".
std::string mtd_device(int index);

} // namespace zelt::flash
