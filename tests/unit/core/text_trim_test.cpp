/*
 * Checks functions that trim, blank or replace characters inside the caller's own buffer. The
 * trimming and blanking cases work on a copy in a std::string and are read back through its C
 * string, because the text may shrink while the string's length does not. Replacement can lengthen
 * the text, so its cases use a GuardedBuffer of the exact size given.
 */
#include "guard_buffer.hpp"

#include "zelt/text.h"

#include <gtest/gtest.h>

#include <string>

using zelt::test::GuardedBuffer;

namespace {

TEST(TextTrim, Trimstr)
{
	struct Case {
		std::string text;
		int length;
		int want;
		std::string after;
	} cases[] = {
		{"  xy  ", 6, 0, "xy"},
		{"\t\n xy z\r\v\f", 10, 0, "xy z"},
		{"      ", 6, 0, ""},
		{"  xy  tail", 6, 0, "xy"},     // only the first length bytes count
		{"  xy", 40, 0, "xy"},          // a length past the text stops at its end
		{"xy", 1, 0, "x"},
		{"xy", 0, -1, "xy"},
		{"xy", -3, -1, "xy"},
		{"", 5, 0, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE("\"" + c.text + "\" length " + std::to_string(c.length));
		std::string buf = c.text;
		// Whitespace is dropped at both ends of the first length bytes and a terminator follows
		// what is left, so "  xy  tail" with length 6 loses its tail as well.
		EXPECT_EQ(trimstr(buf.data(), c.length), c.want);
		EXPECT_STREQ(buf.c_str(), c.after.c_str());
	}
	EXPECT_EQ(trimstr(nullptr, 4), -1);
}

TEST(TextTrim, TrimwhitespaceAndControls)
{
	struct Case {
		const char *text, *want;
	} cases[] = {{"  a b  ", "a b"}, {"\tab \t", "\tab \t"}, {"    ", ""}, {"", ""}, {"x", "x"}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		std::string buf = c.text;
		// The text moves to the front and the same pointer comes back. Only spaces are trimmed; a
		// tab at either end stays.
		EXPECT_EQ(trimwhitespace(buf.data()), buf.data());
		EXPECT_STREQ(buf.c_str(), c.want);
	}
	EXPECT_EQ(trimwhitespace(nullptr), nullptr);

	std::string all;
	for (int c = 1; c < 256; c++)
		all += static_cast<char>(c);
	EXPECT_EQ(removeControlCharacters(all.data()), 0);
	for (int c = 1; c < 256; c++) {
		bool control = c < 32 || c == 127;
		EXPECT_EQ(all[c - 1], control ? ' ' : static_cast<char>(c)) << "byte " << c;
	}
	EXPECT_EQ(removeControlCharacters(nullptr), -1);
}

TEST(TextTrim, ReplaceStringTreatsThePatternAsASet)
{
	// A run of characters from the set is replaced once, so "a, ;b" gives "a-b". An empty set
	// matches nothing, and an empty replacement deletes.
	struct Case {
		const char *text, *pattern, *replacement;
		int size;
		const char *want;
	} cases[] = {
		{"a,,b,", ",", ";", 64, "a;b;"},
		{",a", ",", "<>", 64, "<>a"},
		{"a, ;b", ", ;", "-", 64, "a-b"},
		{"a b", " ", "long", 64, "alongb"},
		{"a b", " ", "long", 6, "along"},  // one short: cut to size-1
		{"a b", " ", "long", 7, "alongb"}, // exact fit
		{" ", " ", "long", 2, "l"},
		{"abc", "", "x", 64, "abc"},
		{"abc", "b", "", 64, "ac"},
		{"", ",", ";", 64, ""},
		{"", ",", ";", 1, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " [" + c.pattern + "] -> " + c.replacement + " size " +
			     std::to_string(c.size));
		GuardedBuffer buf(static_cast<size_t>(c.size), std::string(c.text) + '\0');
		EXPECT_EQ(replaceString(buf.data(), c.size, c.pattern, c.replacement), 0);
		EXPECT_EQ(buf.text(), c.want);
		EXPECT_TRUE(buf.guard_intact());
	}
	char t[8] = "a,b";
	EXPECT_EQ(replaceString(t, 0, ",", ";"), -1);
	EXPECT_EQ(replaceString(nullptr, 8, ",", ";"), -1);
	EXPECT_EQ(replaceString(t, 8, nullptr, ";"), -1);
	EXPECT_EQ(replaceString(t, 8, ",", nullptr), -1);
	// None of the refused calls above may touch the text.
	EXPECT_STREQ(t, "a,b");
}

} // namespace
