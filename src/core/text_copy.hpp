// Bounded C-string copy and append, the library's own (never the C
// library's or a caller's strlcpy, which may interpose the exported name).
#pragma once
#include "core/internal.hpp"

#include <cstddef>

namespace zelt::core {

// strlcpy: copies at most size-1 bytes and terminates; returns strlen(src).
size_t lcpy(char *dst, const char *src, size_t size);
// strlcat: appends within size bytes; returns strnlen(dst, size) + strlen(src).
size_t lcat(char *dst, const char *src, size_t size);

} // namespace zelt::core
