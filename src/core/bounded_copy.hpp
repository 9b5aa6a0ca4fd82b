// Bounded copies into callers' buffers: the one way C entry points hand text out.
#pragma once
#include "core/internal.hpp"

#include <cstddef>
#include <string_view>

namespace zelt {

// Copies at most size-1 bytes of text into buf and terminates it. Returns the
// number of bytes copied; with size 0 (or a null buffer) writes nothing.
// The source may overlap the destination.
size_t bounded_copy(char *buf, size_t size, std::string_view text);

// True when text fits into a buffer of size bytes with its terminator.
inline bool fits(size_t size, std::string_view text) { return text.size() < size; }

} // namespace zelt
