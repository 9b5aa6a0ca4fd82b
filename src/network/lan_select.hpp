// Choosing a free subnet for a relocated LAN or guest network (pure).
#pragma once
#include "core/internal.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zelt::network {

// Something the new subnet must not collide with.
struct Avoid {
	uint32_t addr;
	uint32_t mask;
};

struct Candidates {
	std::array<uint32_t, 3> fixed;
	std::vector<uint32_t> generated;
};

// C is taken when an entry (A, M) with A != 0 and M & base != 0 holds C
// under M & base.
bool taken(uint32_t c, uint32_t base, std::span<const Avoid> avoid);

// The chosen router address, or nullopt when every candidate is taken.
// When current already sits on a fixed candidate, the free fixed candidate
// with the highest index whose predecessor is taken (the first counts as
// having one) wins; otherwise the first free fixed one; then the first free
// generated one.
std::optional<uint32_t> choose_subnet(uint32_t current, uint32_t base, const Candidates &c,
				      std::span<const Avoid> avoid);

} // namespace zelt::network
