/*
 * Checks that rate codes 0 to 8 and the rates 0.0625 to 16 convert both ways, with fixed results
 * for anything else, and that swap_uint16 exchanges the two low bytes and drops the upper half.
 */
#include "zelt/thermal.h"

#include <gtest/gtest.h>

namespace {

TEST(Thermal, RateCodesBothWays)
{
	const float rates[9] = {0.0625f, 0.125f, 0.25f, 0.5f, 1, 2, 4, 8, 16};
	for (unsigned code = 0; code < 9; code++) {
		// Powers of two are exact in a float, so no tolerance is needed.
		EXPECT_EQ(convert_rate_to_float(code), rates[code]);
		EXPECT_EQ(convert_rate_to_int(rates[code]), static_cast<int>(code));
	}
	EXPECT_EQ(convert_rate_to_float(9), 0.0f);
	EXPECT_EQ(convert_rate_to_float(static_cast<unsigned>(-1)), 0.0f) << "a failed read";
	for (float bad : {3.0f, 0.0f, -1.0f, 0.06f, 32.0f})
		EXPECT_EQ(convert_rate_to_int(bad), -1) << bad;
}

TEST(Thermal, SwapAndAddress)
{
	EXPECT_EQ(swap_uint16(0x1234), 0x3412u);
	EXPECT_EQ(swap_uint16(0xABCD1234), 0x3412u);
	EXPECT_EQ(slave_addr, 0x48);
}

} // namespace
