/*
 * Checks the tests for kinds of characters and the conversions between text, numbers, hex and
 * UTF-16 bytes, plus a random number helper. Several tables give one input to related functions
 * side by side, so a row shows where they differ. Functions that edit their argument get a copy,
 * and output buffers with guard bytes are sized to the limit under test.
 */
#include "guard_buffer.hpp"

#include "zelt/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

using zelt::test::GuardedBuffer;

namespace {

// Building a std::string from null is undefined, so null is named here; the quotes make an empty
// text visible.
std::string show(const char *s) { return s ? std::string("\"") + s + "\"" : "(null)"; }

TEST(TextChecks, CharacterClasses)
{
	struct Case {
		const char *text;
		int number, hex, blank;
	} cases[] = {
		{"0123456789", 1, 1, 0}, {"", 1, 1, 1},       {"12a", 0, 1, 0},  {"aBcDeF", 0, 1, 0},
		{"0x10", 0, 0, 0},       {"-1", 0, 0, 0},     {" 1", 0, 0, 0},   {"g", 0, 0, 0},
		{" \t\n\v\f\r", 0, 0, 1}, {"  .", 0, 0, 0},   {"\xB2", 0, 0, 0}, {nullptr, 0, 0, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(show(c.text));
		// An empty text passes all three checks, while null passes only the blank one. Callers
		// that need at least one digit must check for that themselves.
		EXPECT_EQ(isNumber(c.text), c.number);
		EXPECT_EQ(isHexString(c.text), c.hex);
		EXPECT_EQ(is_blankLine(c.text), c.blank);
	}
	int hex_digits = 0;
	for (int c = 0; c < 256; c++)
		hex_digits += isHexDigit(c);
	// 10 digits, 6 upper-case and 6 lower-case letters.
	EXPECT_EQ(hex_digits, 22);
	EXPECT_EQ(isHexDigit(-1), 0);
}

TEST(TextChecks, CliNumberCheck)
{
	struct Case {
		const char *text;
		int min, max, want;
		const char *after;
	} cases[] = {
		{"x5", -10, 10, 0, "-5"},   {"+5", -10, 10, 0, "+5"},  {"-5", -10, 10, 0, "-5"},
		{"10", -10, 10, 0, "10"},   {"11", -10, 10, -1, "11"}, {"x11", -10, 10, -1, "-11"},
		{"5a", 0, 10, -1, "5a"},    {"1 ", 0, 10, -1, "1 "},   {"5", 10, 0, -1, "5"},
		{"", 0, 0, 0, ""},          {"", 1, 2, -1, ""},
		{"99999999999999999999", INT_MIN, INT_MAX, -1, "99999999999999999999"},
		{"-2147483648", INT_MIN, INT_MAX, 0, "-2147483648"},
		{"2147483648", INT_MIN, INT_MAX, -1, "2147483648"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(show(c.text) + " in [" + std::to_string(c.min) + "," + std::to_string(c.max) + "]");
		// The function writes into its text: a leading character that is neither a digit nor a
		// sign becomes '-', so "x5" is read as -5. The change stays even when the number is
		// refused, as "x11" shows. An empty text counts as 0.
		std::string buf = c.text;
		EXPECT_EQ(cliStr2NumCheck(buf.data(), c.min, c.max), c.want);
		EXPECT_STREQ(buf.c_str(), c.after);
	}
	EXPECT_EQ(cliStr2NumCheck(nullptr, 0, 1), -1);
}

TEST(TextConvert, Numbers)
{
	EXPECT_STREQ(itoa(0), "0");
	EXPECT_STREQ(itoa(4294967295u), "4294967295");
	char *first = itoa(7);
	itoa(8);
	EXPECT_STREQ(first, "8") << "one static buffer";

	struct IntCase {
		const char *text;
		int str2int;
		unsigned hex;
		int gstr;
	} cases[] = {
		{"0x1fZ", 0, 31, 31},  {"0X10", 0, 16, 16},     {"10", 10, 16, 10},  {"--7x", 7, 0, 0},
		{"-+-7", 7, 0, 0},     {"-12", -12, 0, -12},    {"+", 0, 0, 0},      {"", 0, 0, 0},
		{"ff", 0, 255, 0},     {"0x", 0, 0, 0},         {"abc", 0, 0xabc, 0},
		{"0xFFFFFFFF", 0, 0xFFFFFFFFu, -1},
		{"0x123456789", 0, 0x23456789u, 0x23456789},   // wraps to 32 bits
		{"4294967296", 0, 0x94967296u, 0},             // str2Integer wraps too
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(show(c.text));
		// Each '-' flips the sign in str2Integer, so "-+-7" is 7, while gstrtoi gives 0 for it.
		// hextoi reads "10" as 16 with or without a prefix; gstrtoi needs "0x" for that.
		EXPECT_EQ(str2Integer(c.text), c.str2int);
		EXPECT_EQ(hextoi(c.text), c.hex);
		EXPECT_EQ(gstrtoi(c.text), c.gstr);
	}
	EXPECT_EQ(str2Integer(nullptr), 0);
	EXPECT_EQ(hextoi(nullptr), 0u);
	EXPECT_EQ(gstrtoi(nullptr), 0);
}

TEST(TextConvert, HexTexts)
{
	struct Case {
		const char *hex;
		std::string bytes;
	} cases[] = {
		{"414243", "ABC"},  {"6a6B", "jk"},       {"41424", "AB"}, {"", ""},
		{"4g", "\x04"},     {"zz41", std::string("\0A", 2)},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.hex);
		size_t len = std::strlen(c.hex);
		GuardedBuffer out(len / 2 + 1, "");
		// The return value is the number of hex digits read, not of bytes written: "41424" returns
		// 5 for two bytes, its odd last digit being dropped.
		EXPECT_EQ(HexToAscii(c.hex, out.data()), static_cast<int>(len));
		// The length is given because "zz41" decodes to a zero byte first, which would end a C
		// string comparison.
		EXPECT_EQ(std::string(out.data(), len / 2), c.bytes);
		EXPECT_EQ(out.data()[len / 2], '\0');
		EXPECT_TRUE(out.guard_intact());
	}
	EXPECT_EQ(HexToAscii(nullptr, nullptr), 0);

	GuardedBuffer hex(2 * 4 + 1, "");
	EXPECT_EQ(CharToHexString("\x01\xAB z", hex.data()), hex.data());
	EXPECT_EQ(hex.text(), "01AB207A");
	char untouched[4] = "abc";
	// Empty input returns null instead of the buffer and writes no terminator, so the buffer must
	// not be read as a result.
	EXPECT_EQ(CharToHexString("", untouched), nullptr);
	EXPECT_STREQ(untouched, "abc");
	EXPECT_EQ(CharToHexString(nullptr, untouched), nullptr);

	EXPECT_EQ(cat2HexNumTochar('4', '1'), 0x41);
	EXPECT_EQ(cat2HexNumTochar('f', 'f'), 0xff);
	EXPECT_EQ(cat2HexNumTochar('a', '0'), 0xa0);
	// Only lower-case letters are hex letters: 'A' is 65-48 = 17.
	EXPECT_EQ(cat2HexNumTochar('A', '0'), (16 * 17) % 256);
	// 'z' counts as 122 - 87 = 35, so the sum is 595 and its low byte, 83, remains.
	EXPECT_EQ(cat2HexNumTochar('z', 'z'), (16 * 35 + 35) % 256);
	EXPECT_EQ(cat2HexNumTochar('\xFF', '\x80'), (16 * (255 - 48) + (128 - 48)) % 256);
}

TEST(TextConvert, Utf16FileText)
{
	// The length is needed because the literal contains zero bytes.
	const std::string le("\xFF\xFE" "a\0b\0\r\0\n\0c\0", 12);
	struct Case {
		std::string in;
		int out_size;
		int want;
		std::string text;
	} cases[] = {
		{le, 64, 5, "ab\nc"},          // 9 bytes examined (12-3), the last 0 unread
		{le, 4, 3, "ab"},               // out size - 1 = 3 examined: a 0 b
		{le, 1, 1, ""},
		{le, 0, 0, ""},
		{std::string("\xFE\xFFxy", 4), 8, 2, "x"},
		{std::string("ab\0c", 4), 8, 0, ""},  // no byte-order mark
		{std::string("\xFF", 1), 8, 0, ""},
		{std::string("\xFF\xFE", 2), 8, 1, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE("in " + std::to_string(c.in.size()) + " out " + std::to_string(c.out_size));
		GuardedBuffer out(static_cast<size_t>(c.out_size), "");
		// The result counts the terminator, so "ab\nc" gives 5, and 0 means refused. Zero bytes
		// and '\r' are dropped, but they still use up the bytes examined: with size 4, "a", 0 and
		// "b" are the three.
		EXPECT_EQ(unicodeFile_to_asciiStr(out.data(), c.out_size, c.in.data(),
						  static_cast<int>(c.in.size())),
			  c.want);
		if (c.want) {
			EXPECT_EQ(out.text(), c.text);
		}
		EXPECT_TRUE(out.guard_intact());
	}
	char o[4];
	EXPECT_EQ(unicodeFile_to_asciiStr(nullptr, 4, le.data(), 12), 0);
	EXPECT_EQ(unicodeFile_to_asciiStr(o, 4, nullptr, 12), 0);
}

TEST(TextConvert, RandomNumberStaysInRange)
{
	struct Case {
		int a, b;
	} cases[] = {{1, 6}, {-3, 3}, {5, 5}, {9, 2}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}, {0, 1}};
	// The bounds may come in either order. INT_MIN to INT_MAX spans 2^32 values, a count that
	// doesn't fit in 32 bits.
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.a) + ".." + std::to_string(c.b));
		int lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
		// Twenty draws check the range only, not how the values are spread.
		for (int i = 0; i < 20; i++) {
			int v = random_number(c.a, c.b);
			EXPECT_GE(v, lo);
			EXPECT_LE(v, hi);
		}
	}
}

} // namespace
