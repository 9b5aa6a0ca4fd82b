/*
 * Checks the logging helpers: stored text becomes a 32-bit filter, whose bits are matched against
 * the upper half of a category, and messages are limited in length.
 */
#include "core/log.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zelt::core;

TEST(LogFilter, ParsesTheStoredFilter)
{
	struct Case {
		const char *text;
		uint32_t want;
	} cases[] = {
		{"", 0xFFFF},     {"2", 2},          {"65535", 0xFFFF}, {" 7", 7},
		{"12abc", 12},    {"abc", 0},        {"0", 0},          {"-1", 0xFFFFFFFFu},
		{"4294967297", 0xFFFFFFFFu}, {"99999999999999999999", 0xFFFFFFFFu},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		// Empty text means 0xFFFF, but text without a number means 0. Values too large become all
		// ones instead of wrapping.
		EXPECT_EQ(parse_log_filter(c.text), c.want);
	}
}

TEST(LogFilter, CategoryUpperBitsAgainstFilter)
{
	struct Case {
		uint32_t filter, category;
		bool want;
	} cases[] = {
		{0xFFFF, 0x10000, true},   {0xFFFF, 0xFFFF, false},   {0xFFFF, 0x80000000u, true},
		{2, 0x20000, true},        {2, 0x10000, false},       {2, 0x30005, true},
		{0, 0xFFFF0000u, false},   {0x10000, 0xFFFF0000u, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.filter) + "/" + std::to_string(c.category));
		// Category 0x30005 shifts down to 3, which shares bit 2 with filter 2. Filter bits above
		// 15 can't match.
		EXPECT_EQ(log_category_enabled(c.filter, c.category), c.want);
	}
}

TEST(LogFilter, MessageCutTo127Characters)
{
	std::string long_msg(200, 'x');
	// 'y' is the last character kept, 'z' the first one dropped.
	long_msg[126] = 'y';
	long_msg[127] = 'z';
	auto cut = log_message_cut(long_msg.c_str());
	EXPECT_EQ(cut.size(), 127u);
	EXPECT_EQ(cut.back(), 'y');
	EXPECT_EQ(log_message_cut("short"), "short");
	EXPECT_TRUE(log_message_cut("").empty());
	EXPECT_TRUE(log_message_cut(nullptr).empty());
}

} // namespace
