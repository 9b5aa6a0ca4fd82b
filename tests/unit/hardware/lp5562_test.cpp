// LP5562 programs: the exact register writes of each LED operation.
#include "hardware/lp5562.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace zelt::hardware;

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Keeps the order and any repeated writes, so a comparison covers the whole sequence and not just
// the end result.
Pairs pairs(const Writes &w)
{
	Pairs out;
	for (auto &x : w)
		out.emplace_back(x.reg, x.value);
	return out;
}

// Final value of each register after the writes.
std::map<int, int> final_values(const Writes &w)
{
	// A later write to the same register replaces the earlier one, and a register that was never
	// written has no entry. The tests use count() to tell that apart from a written 0.
	std::map<int, int> m;
	for (auto &x : w)
		m[x.reg] = x.value;
	return m;
}

TEST(Lp5562Ori, EveryModeWritesItsRegistersInOrder)
{
	// color is an index into kActionColors. Brightness 0 must give the same single write as mode
	// 0, whatever colour and mode were asked for. Scaled values are cut, not rounded: 255 * 50 /
	// 100 = 127.5 becomes 127.
	struct Case {
		const char *name;
		int color, mode, brightness, timeout, guard;
		Pairs want;
	} cases[] = {
		{"off", 0, 0, 100, 0, 0, {{0x0D, 0xFF}}},
		{"brightness 0 is off", 3, 1, 0, 0, 0, {{0x0D, 0xFF}}},
		{"solid red", 0, 1, 100, 0, 0,
		 {{0x0D, 0xFF}, {0x00, 0x40}, {0x08, 0x01}, {0x70, 0x00}, {0x07, 255}, {0x04, 255}}},
		{"solid amber 50%", 4, 1, 50, 0, 0,
		 {{0x0D, 0xFF}, {0x00, 0x40}, {0x08, 0x01}, {0x70, 0x00}, {0x07, 127}, {0x04, 255}, {0x06, 24},
		  {0x03, 255}}},
		{"on, timeout 10", 1, 1, 100, 10, 0,
		 {{0x0D, 0xFF}, {0x00, 0xC0}, {0x01, 0x10}, {0x08, 0x01}, {0x06, 255}, {0x70, 0x04},
		  {0x10, 0x40}, {0x11, 0xFF}, {0x12, 0x7F}, {0x13, 0x00}, {0x14, 0xA4}, {0x15, 0x81},
		  {0x16, 0xD8}, {0x17, 0x00}, {0x01, 0x20}, {0x00, 0xE0}}},
		{"on, timeout 1 ends after one wait", 2, 1, 100, 1, 0,
		 {{0x0D, 0xFF}, {0x00, 0xC0}, {0x01, 0x10}, {0x08, 0x01}, {0x05, 255}, {0x70, 0x01},
		  {0x10, 0x40}, {0x11, 0xFF}, {0x12, 0x7F}, {0x13, 0x00}, {0x14, 0xD8}, {0x15, 0x00},
		  {0x01, 0x20}, {0x00, 0xE0}}},
		{"blink, no timeout repeats", 0, 2, 100, 0, 0,
		 {{0x0D, 0xFF}, {0x00, 0xC0}, {0x01, 0x10}, {0x08, 0x01}, {0x07, 255}, {0x70, 0x10},
		  {0x10, 0x0A}, {0x11, 0x7F}, {0x12, 0x0A}, {0x13, 0x7E}, {0x14, 0x4D}, {0x15, 0x00},
		  {0x16, 0x0A}, {0x17, 0xFE}, {0x18, 0x0A}, {0x19, 0xFF}, {0x1A, 0x53}, {0x1B, 0x00},
		  {0x01, 0x20}, {0x00, 0xE0}}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(pairs(ori_writes(kActionColors[c.color], c.mode, c.brightness, c.timeout, c.guard)), c.want);
	}
}

TEST(Lp5562Ori, BlinkTimeoutsAndGuardPrograms)
{
	// Blink with timeout 9: n = 2 branches before the end word.
	auto v = final_values(ori_writes(kActionColors[0], 2, 100, 9, 0));
	// The blink program without a timeout fills 0x10 to 0x1B, so whatever a timeout adds starts at
	// 0x1C.
	EXPECT_EQ(v[0x1C], 0xA1);
	EXPECT_EQ(v[0x1D], 0x00);
	EXPECT_EQ(v[0x1E], 0xD8);
	// Timeout 1: n = 0, just the end word after one cycle.
	v = final_values(ori_writes(kActionColors[0], 2, 100, 1, 0));
	EXPECT_EQ(v[0x1C], 0xD8);
	// count() is used because v[0x1E] would insert the missing entry and read it as 0.
	EXPECT_EQ(v.count(0x1E), 0u);

	// Expected bytes from register 0x30 on. Guard 1 needs nothing between the first pair and the
	// closing 0xD0 0x00, guards 2 and 60 add one pair, and 120 and 300 add two.
	struct Guard {
		int guard;
		std::vector<int> engine2;
	} guards[] = {
		{1, {0x7F, 0x00, 0xD0, 0x00}},
		{2, {0x7F, 0x00, 0xA0, 0x80, 0xD0, 0x00}},
		{60, {0x7F, 0x00, 0xBD, 0x80, 0xD0, 0x00}},
		{120, {0x7F, 0x00, 0xA1, 0x00, 0xB4, 0x00, 0xD0, 0x00}},
		{300, {0x7F, 0x00, 0xA2, 0x80, 0xB9, 0x00, 0xD0, 0x00}},
	};
	for (const auto &g : guards) {
		SCOPED_TRACE("guard " + std::to_string(g.guard));
		auto w = ori_writes(kActionColors[3], 1, 100, 0, g.guard);
		auto fv = final_values(w);
		std::vector<int> got;
		// Stops at the first register without a write, so a program that is too long fails as well
		// as one that is too short. Testing count() first keeps fv[r] from creating entries and
		// running on.
		for (int r = 0x30; fv.count(r); r++)
			got.push_back(fv[r]);
		EXPECT_EQ(got, g.engine2);
		EXPECT_EQ(fv[0x08], 0x81) << "guard running flag";
		// These writes are checked by position because the order matters. The single-program cases
		// above end with 0x20 and 0xE0; the guard adds 0x08 to both, giving 0x28 and 0xE8.
		EXPECT_EQ(w[w.size() - 2].reg, 0x01);
		EXPECT_EQ(w[w.size() - 2].value, 0x28);
		EXPECT_EQ(w.back().value, 0xE8);
		EXPECT_EQ(w[2].value, 0x14) << "both engines loading";
	}
}

TEST(Lp5562Ori, ScalingLeavesTheTableUnchanged)
{
	// A copy, since a reference would compare the table entry with itself.
	Color before = kActionColors[4];
	ori_writes(kActionColors[4], 1, 50, 0, 0);
	ori_writes(kActionColors[4], 1, 50, 0, 0);
	// If scaling changed the table itself, the value would halve on each call, 127, 63, 31, and
	// this third call would show it.
	EXPECT_EQ(final_values(ori_writes(kActionColors[4], 1, 50, 0, 0))[0x07], 127);
	EXPECT_EQ(kActionColors[4].current, before.current);
}

TEST(Lp5562Color, SingleAndMixedColours)
{
	// Red at 50 %: current 127, the given PWM; no reset.
	EXPECT_EQ(pairs(color_writes(0, kPulseColors[0], 1, 50, 200)),
		  (Pairs{{0x00, 0x40}, {0x08, 0x01}, {0x70, 0x00}, {0x07, 127}, {0x04, 200}}));
	// Off: current 255 and PWM 0.
	EXPECT_EQ(pairs(color_writes(2, kPulseColors[2], 0, 100, 255)),
		  (Pairs{{0x00, 0x40}, {0x08, 0x01}, {0x70, 0x00}, {0x05, 255}, {0x02, 0}}));
	// Custom with green at 50 %: green current 127.
	Color custom = with_custom(kPulseColors[8], {-1, 50, -1, -1});
	// The -1 entries leave their channels alone, so register 0x07 stays at 255 while the 50 %
	// entry gives 255 * 50 / 100, cut to 127.
	auto v = final_values(color_writes(8, custom, 1, 100, 255));
	EXPECT_EQ(v[0x06], 127);
	EXPECT_EQ(v[0x07], 255);
	// Mixed colour off writes every PWM register as 0.
	auto off = final_values(color_writes(5, kPulseColors[5], 0, 100, 255));
	for (int r : {0x02, 0x03, 0x04, 0x0E})
		EXPECT_EQ(off[r], 0) << r;
}

TEST(Lp5562Pulse, ProgramBytes)
{
	auto w = pulse_writes(kPulseColors[3], 20, 10, 20, 10);
	auto v = final_values(w);
	std::vector<int> prog;
	for (int r = 0x10; r < 0x1E; r++)
		prog.push_back(v[r]);
	// The first and third arguments appear unchanged as 20. The second and fourth are multiplied
	// by 6.3 and combined with 0x40, so 10 gives 0x40 | 63.
	EXPECT_EQ(prog, (std::vector<int>{20, 0x7F, 20, 0x7E, 0x40 | 63, 0, 20, 0xFE, 20, 0xFF, 0x40 | 63, 0, 0xD8, 0}));
	EXPECT_EQ(v[0x0F], 255);
	EXPECT_EQ(v[0x70], 0x40);
	// 1 x 6.3 rounds to 6, 3 x 6.3 = 18.9 to 19.
	v = final_values(pulse_writes(kPulseColors[0], 1, 1, 1, 3));
	EXPECT_EQ(v[0x14], 0x40 | 6);
	EXPECT_EQ(v[0x1A], 0x40 | 19);
}

TEST(Lp5562Custom, PercentagesOneToNinetyNineOnly)
{
	// 0 and 100 lie outside the accepted range and leave 255 in place. The others are cut: 2.55
	// becomes 2 and 252.45 becomes 252.
	Color c = with_custom(kPulseColors[8], {0, 1, 99, 100});
	EXPECT_EQ(c.current[0], 255);
	EXPECT_EQ(c.current[1], 2);
	EXPECT_EQ(c.current[2], 252);
	EXPECT_EQ(c.current[3], 255);
}

} // namespace
