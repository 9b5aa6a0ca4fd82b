// hex_value('b') -> 11; -1 for a byte that is not a hex digit.
#pragma once
#include "core/internal.hpp"

namespace zelt {

constexpr int hex_value(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

} // namespace zelt
