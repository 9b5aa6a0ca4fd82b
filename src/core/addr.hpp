// IPv4 helpers shared by the address checks and the subnet tests.
#pragma once
#include "core/internal.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zelt::core {

// inet_addr of a text: network order, all ones for NULL or a malformed text.
uint32_t ipv4_or_all_ones(const char *text);

// The four numbers of "%ld.%ld.%ld.%ld" (blanks and a sign before each
// number as scanf takes them); nullopt unless all four were read. Text after
// the fourth number is not looked at.
struct Quad {
	long n[4];
};
std::optional<Quad> scan_quad(const char *text);

// (a xor b) and mask is 0.
inline bool same_subnet(uint32_t a, uint32_t b, uint32_t mask) { return ((a ^ b) & mask) == 0; }

} // namespace zelt::core
