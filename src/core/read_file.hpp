// Whole-file reads with a byte limit (files, /proc, /sys, pipes).
#pragma once
#include "core/internal.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace zelt {

constexpr size_t kDefaultReadLimit = 1 << 20;

// Reads at most limit bytes of the file; nullopt when it cannot be opened or
// read (errno tells why).
std::optional<std::string> read_file(const char *path, size_t limit = kDefaultReadLimit);

// Reads from a descriptor to its end (or limit bytes); does not close it.
std::optional<std::string> read_fd(int fd, size_t limit = kDefaultReadLimit);

// First line of a file without its line end, at most limit bytes.
std::optional<std::string> read_first_line(const char *path, size_t limit = 4096);

// Writes a file whole: a temp file in the same folder, then rename, so no
// reader sees half a file. Returns 0 or -errno.
int write_file_atomic(const char *path, std::string_view data, unsigned mode = 0644);

} // namespace zelt
