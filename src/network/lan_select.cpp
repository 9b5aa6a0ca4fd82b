// The selection rule among candidate subnets.
#include "network/lan_select.hpp"
#include "core/addr.hpp"

namespace zelt::network {

bool taken(uint32_t c, uint32_t base, std::span<const Avoid> avoid)
{
	for (const auto &a : avoid) {
		uint32_t m = a.mask & base;
		if (a.addr != 0 && m != 0 && core::same_subnet(c, a.addr, m))
			return true;
	}
	return false;
}

std::optional<uint32_t> choose_subnet(uint32_t current, uint32_t base, const Candidates &c,
				      std::span<const Avoid> avoid)
{
	bool busy[3];
	bool on_fixed = false;
	for (size_t k = 0; k < 3; k++) {
		busy[k] = taken(c.fixed[k], base, avoid);
		on_fixed = on_fixed || core::same_subnet(current, c.fixed[k], base);
	}
	if (on_fixed) {
		// Moving on along the list from where a conflict pushed us, not
		// back to a subnet that was left before.
		for (size_t k = 3; k-- > 0;)
			if (!busy[k] && (k == 0 || busy[k - 1]))
				return c.fixed[k];
	} else {
		for (size_t k = 0; k < 3; k++)
			if (!busy[k])
				return c.fixed[k];
	}
	for (uint32_t g : c.generated)
		if (!taken(g, base, avoid))
			return g;
	return std::nullopt;
}

} // namespace zelt::network
