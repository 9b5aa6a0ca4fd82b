// MD5 for the library's own use: calls from inside the library never go
// through the exported MD5Init/MD5Update/MD5Final, which a caller's or
// another library's functions of the same names may interpose.
#pragma once
#include "core/internal.hpp"

#include "zelt/checksum.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace zelt::core {

void md5_init(MD5_CTX &ctx);
void md5_update(MD5_CTX &ctx, const void *data, size_t length);
void md5_final(MD5_CTX &ctx);

// The digest of a whole buffer.
std::array<unsigned char, 16> md5(std::string_view data);

} // namespace zelt::core
