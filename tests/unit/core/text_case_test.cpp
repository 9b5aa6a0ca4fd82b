/*
 * Checks case changes, case-blind comparison, and searching and counting in C text, with null
 * pointers among the inputs. The case changes write into the caller's memory, so they run on char
 * arrays, and later checks there build on what earlier calls left behind. The table rows are
 * independent of each other.
 */
#include "zelt/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextCase, InPlaceCaseChanges)
{
	char a[] = "MiXeD 123 \xC9";
	EXPECT_EQ(strlwr(a), 0);
	EXPECT_STREQ(a, "mixed 123 \xC9") << "bytes above 127 are not letters in the C locale";
	strToUpper(a);
	EXPECT_STREQ(a, "MIXED 123 \xC9");
	strToLower(a);
	EXPECT_STREQ(a, "mixed 123 \xC9");

	char b[] = "abcdef";
	convert2upper(b, 3);
	EXPECT_STREQ(b, "ABCdef");
	convert2upper(b, 0);
	convert2upper(b, -4);
	EXPECT_STREQ(b, "ABCdef");
	// A count past the terminator stops there: the bytes after it stay.
	char c[8] = {'a', 'b', '\0', 'x', 'y', 'z', '\0', '\0'};
	convert2upper(c, 7);
	EXPECT_STREQ(c, "AB");
	EXPECT_EQ(c[3], 'x');

	EXPECT_EQ(strlwr(nullptr), 0);
	strToLower(nullptr);
	strToUpper(nullptr);
	convert2upper(nullptr, 5);
}

TEST(TextCase, Comparisons)
{
	struct Case {
		const char *a, *b;
		size_t n; // 0: stricmp, else strnicmp over n
		int want;
	} cases[] = {
		{"ABC", "abd", 0, -1}, {"abd", "ABC", 0, 1},   {"ABC", "abc", 0, 0},
		{"abc", "ab", 0, 1},   {"ab", "abc", 0, -1},   {"", "", 0, 0},
		{"ABC", "abd", 2, 0},  {"xyz", "xy", 5, 1},    {"xy", "xyz", 5, -1},
		{"XY", "xy", 5, 0},    {"[", "a", 0, -1},      {"a", "[", 0, 1},
		{"\xE0", "a", 0, 1},   {nullptr, "", 0, 0},    {nullptr, "a", 0, -1},
		{"a", nullptr, 3, 1},  {nullptr, nullptr, 0, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " vs " + (c.b ? c.b : "(null)") +
			     " n=" + std::to_string(c.n));
		// Null compares like an empty text. Letters are compared in lower case: "a" (97) sorts
		// after "[" (91), which upper case (65) would reverse. Bytes are compared unsigned, so
		// 0xE0 sorts after "a".
		EXPECT_EQ(c.n ? strnicmp(c.a, c.b, c.n) : stricmp(c.a, c.b), c.want);
	}
	EXPECT_EQ(strnicmp("abc", "xyz", 0), 0);
}

TEST(TextCase, StristrAndCounting)
{
	const char *hay = "Hello World, hello";
	EXPECT_EQ(stristr(hay, "WORLD"), hay + 6);
	EXPECT_EQ(stristr(hay, "lo w"), hay + 3);
	EXPECT_EQ(stristr(hay, "HELLO!"), nullptr);
	EXPECT_EQ(stristr(hay, ""), hay);
	// An empty needle matches at the start of a text, but an empty text gives null even then.
	EXPECT_EQ(stristr("", ""), nullptr);
	EXPECT_EQ(stristr("", "a"), nullptr);
	EXPECT_EQ(stristr("ab", "abc"), nullptr);
	EXPECT_EQ(stristr(nullptr, "a"), nullptr);
	EXPECT_EQ(stristr(hay, nullptr), nullptr);

	struct Case {
		const char *hay, *needle;
		int want;
	} cases[] = {
		{"aaaa", "aa", 2}, {"a;b;c", ";", 2}, {"abc", "", 0},     {"", "a", 0},
		{"abab", "ab", 2}, {"ABab", "ab", 1}, {nullptr, "a", 0}, {"a", nullptr, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.hay ? c.hay : "(null)") + " / " + (c.needle ? c.needle : "(null)"));
		// Matches don't overlap, so "aaaa" holds "aa" twice, not three times. Unlike stristr, the
		// count respects case: "ABab" holds "ab" once.
		EXPECT_EQ(get_str_char_cnt(c.hay, c.needle), c.want);
	}
}

} // namespace
