// The pure half of the NVRAM file archive: hex chunks and the shell lines.
#pragma once
#include "core/internal.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::core {

constexpr const char *kArchivePath = "/tmp/FTN.gz";
constexpr size_t kChunkBytes = 1792;
constexpr size_t kChunkHex = 2 * kChunkBytes;
constexpr int kMaxChunks = 50;
constexpr size_t kMaxArchive = kChunkBytes * kMaxChunks;

// "%02X" of every byte.
std::string hex_encode(std::string_view bytes);
// Hex pairs (either case) to bytes; nullopt for an odd length or a character
// that is not a hex digit.
std::optional<std::string> hex_decode(std::string_view hex);

// "<prefix>_<n>"
std::string chunk_key(std::string_view prefix, int n);

// A path that tar (or rm) cannot take for an option: a leading '-' gets
// "./" in front. The lines below put each path in as one quoted word.
std::string tar_operand(std::string_view path);
std::string remove_line(std::string_view path);
std::string compress_line(std::string_view archive, std::string_view source);
std::string decompress_line(std::string_view archive);

} // namespace zelt::core
