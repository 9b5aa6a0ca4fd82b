// Block-by-block access to MTD partitions around bad blocks.
#pragma once
#include "core/internal.hpp"

#include "core/fd.hpp"

#include <mtd/mtd-user.h>
#include <optional>

namespace zelt::flash {

// The kernel answers MEMUNLOCK of a chip without locks with its internal
// ENOTSUPP (524) or with EOPNOTSUPP: no lock to remove, not a failure.
constexpr int kKernelEnotsupp = 524;
bool unlock_unsupported(int err);

// What the NAND write loop does after a page write failed with err: EIO is
// a worn block (mark it bad, put its data into the next block); anything
// else ends the write.
enum class PageWriteFailure { MarkBadAndMoveOn, Abort };
PageWriteFailure on_page_write_error(int err);

std::optional<mtd_info_t> mtd_geometry(int fd);
// 1 bad, 0 good; a chip without bad-block support answers 0 or fails, and
// both count as good.
bool block_is_bad(int fd, uint64_t offset);
// Unlocks (where the chip has locks) and erases one erase block; false with
// errno set when that fails.
bool unlock_and_erase(int fd, uint64_t offset, uint32_t erasesize);

} // namespace zelt::flash
