// Reading and writing the whole board-data image, and the locked
// read-change-write every field writer goes through.
#pragma once
#include "core/internal.hpp"

#include "flash/boarddata_image.hpp"

#include <functional>

namespace zelt::flash {

// Reads the image; false when it cannot be read. complete (when given)
// tells whether every byte came from the flash (NAND: an unreadable page
// stays 0xFF and makes it false).
bool read_image(Image &img, bool *complete = nullptr);
// The result of write_board_data.
int write_image(const Image &img);

// Under the board-data lock: reads the image whole (-1 without writing when
// that fails or is incomplete), lets change() edit it (a false result ends
// with -1, nothing written), writes it back and returns write_image's result.
int update_image(const std::function<bool(Image &)> &change);

} // namespace zelt::flash

namespace zelt::flash {

// Reads the image and hands it to use(); -1 when it cannot be read.
int with_image(const std::function<int(const Image &)> &use);

} // namespace zelt::flash
