/*
 * Checks a printf-like formatter through its fixed-buffer, allocating and appending entry points,
 * first conversion by conversion and then against the C library. The fixed-buffer and allocating
 * calls return the number of characters stored, whereas the appending call returns the size of its
 * block, which the caller must pass back in the next call. Text that does not fit is cut short and
 * stays terminated. Blocks handed out through a pointer belong to the caller, who frees them.
 */
#include "zelt/fmt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Also checks that the returned count equals the length of the stored text, for each format in the
// table.
std::string fmt_int(const char *fmt, int v)
{
	char buf[256];
	int n = fmtStatic(buf, sizeof buf, fmt, v);
	EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
	return buf;
}

TEST(Fmt, IntegerConversionsFlagsWidthPrecision)
{
	// Flags settle conflicts as in C: '-' beats '0', '+' beats a space, and a precision switches
	// zero padding off, so "%06.3d" of 7 is "   007". With '#', octal puts its 0 in front of the
	// precision digits: 8 under "%#.3o" is "010" and then "0010". A format that ends inside a
	// conversion prints nothing for it.
	struct Case {
		const char *fmt;
		int value;
		const char *want;
	} cases[] = {
		{"%05d", -42, "-0042"},      {"%-5d|", 42, "42   |"},   {"%#x", 255, "0xff"},
		{"%#x", 0, "0"},             {"%#o", 8, "010"},         {"%#o", 0, "0"},
		{"%#X", 255, "0XFF"},        {"%X", 0xabc, "ABC"},      {"%o", 8, "10"},
		{"%d", INT_MIN, "-2147483648"}, {"%i", INT_MAX, "2147483647"},
		{"%u", -1, "4294967295"},    {"%+d", 5, "+5"},          {"%+d", -5, "-5"},
		{"% d", 5, " 5"},            {"% d", -5, "-5"},         {"%+ d", 5, "+5"},
		{"%+u", 5, "5"},             {"% x", 5, "5"},           {"%.3d", 7, "007"},
		{"%.3d", -7, "-007"},        {"%6.3d", -7, "  -007"},   {"%-6.3d|", 7, "007   |"},
		{"%06.3d", 7, "   007"},     {"%08.3x", 255, "     0ff"},
		{"%#08x", 255, "0x0000ff"},  {"%#-8x|", 255, "0xff    |"}, {"%#8o", 8, "     010"},
		{"%#.5x", 255, "0x000ff"},   {"%#.3o", 8, "0010"},      {"%-05d|", 3, "3    |"},
		{"%0-5d|", 3, "3    |"},     {"%+05d", 3, "+0003"},     {"% 05d", 3, " 0003"},
		// the fewest digits that show the value, at least one: precision 0 keeps "0"
		{"%.0d", 0, "0"},            {"%.d", 0, "0"},           {"%1d", 123, "123"},
		// 'h' reads 16 bits: sign-extended for d/i, zero-extended for the others
		{"%hd", 65535, "-1"},        {"%hi", 32768, "-32768"},  {"%hu", 65537, "1"},
		{"%hx", 0x12345, "2345"},    {"%ho", 0x10008, "10"},    {"%ld", -3, "-3"},
		{"%lu", 3, "3"},             {"%c", 'A', "A"},          {"%3c|", 'A', "  A|"},
		{"%-3c|", 'A', "A  |"},      {"%.0c", 'A', "A"},
		// unknown conversions print themselves and take no argument
		{"%f%d", 7, "f7"},           {"%lld", 7, "ld"},         {"%hhd", 7, "hd"},
		{"%q%d", 7, "q7"},           {"100%%%d", 7, "100%7"},   {"%5%%d", 7, "%7"},
		{"%d%", 7, "7"},             {"%d%-5", 7, "7"},         {"%d%.", 7, "7"},
		{"%d%h", 7, "7"},            {"%", 7, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.fmt) + " of " + std::to_string(c.value));
		EXPECT_EQ(fmt_int(c.fmt, c.value), c.want);
	}
}

TEST(Fmt, StarWidthAndPrecisionTakeIntArguments)
{
	// A negative width means left-aligned with that width, and a negative precision counts as none
	// given.
	struct Case {
		const char *fmt;
		int a, b;
		const char *want;
	} cases[] = {
		{"%*d|", 5, 42, "   42|"},  {"%*d|", -5, 42, "42   |"}, {"%-*d|", 5, 42, "42   |"},
		{"%.*d", 4, 42, "0042"},    {"%.*d", -1, 42, "42"},      {"%0*d", 5, -42, "-0042"},
		{"%*c|", 3, 'z', "  z|"},   {"%*d|", INT_MIN, 1, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.fmt);
		char buf[64];
		fmtStatic(buf, sizeof buf, c.fmt, c.a, c.b);
		// Negating INT_MIN does not fit an int, yet the width must still act as 2^31: the 1 is
		// followed by spaces until the buffer is full.
		if (c.a == INT_MIN) // a width of 2^31 fills whatever the buffer holds
			EXPECT_EQ(std::strlen(buf), sizeof buf - 1);
		else
			EXPECT_STREQ(buf, c.want);
	}
	char buf[64];
	fmtStatic(buf, sizeof buf, "%*.*s|", 6, 2, "abcdef");
	EXPECT_STREQ(buf, "    ab|");
}

TEST(Fmt, TextsPointersAndCounts)
{
	// Precision limits the characters taken and width pads the result, with spaces even under '0'.
	// The "(null)" shown for a null pointer is cut like other text. With '#', "\003abcdef" gives
	// "abc", as its first byte says 3, and a smaller precision cuts that further.
	struct Case {
		const char *fmt;
		const char *value;
		const char *want;
	} cases[] = {
		{"%.3s", "xyzuvw", "xyz"},  {"%5s", "xy", "   xy"},      {"%-5s|", "xy", "xy   |"},
		{"%s", nullptr, "(null)"},  {"%.2s", nullptr, "(n"},    {"%S", "big", "big"},
		{"%05s", "xy", "   xy"},    {"%s", "", ""},               {"%.0s|", "abc", "|"},
		{"%10.2s|", "abc", "        ab|"},
		// counted text: the first byte is the length
		{"%#s|", "\003abcdef", "abc|"}, {"%#.2s|", "\003abcdef", "ab|"},
		{"%#5s|", "\002ab", "   ab|"},  {"%#s|", "\000abc", "|"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.fmt);
		char buf[64];
		fmtStatic(buf, sizeof buf, c.fmt, c.value);
		EXPECT_STREQ(buf, c.want);
	}

	char buf[64];
	fmtStatic(buf, sizeof buf, "%p", nullptr);
	EXPECT_STREQ(buf, "0x0");
	int x = 0;
	char want[64];
	std::snprintf(want, sizeof want, "0x%lx", reinterpret_cast<unsigned long>(&x));
	fmtStatic(buf, sizeof buf, "%p", static_cast<void *>(&x));
	EXPECT_STREQ(buf, want);

	int n = -1;
	short h = -1;
	// %n stores the count so far without printing: 3 after "abc", then 5 after "de". With 'h' the
	// target is a short, so just two bytes may be written there.
	fmtStatic(buf, sizeof buf, "abc%nde%hnf", &n, &h);
	EXPECT_STREQ(buf, "abcdef");
	EXPECT_EQ(n, 3);
	EXPECT_EQ(h, 5);
	// %n counts what was stored; a NULL target is skipped
	fmtStatic(buf, 3, "abcdef%n", &n);
	// Size 3 has room for two characters, so the count is 2. C's snprintf would report 6, the
	// length without the limit.
	EXPECT_EQ(n, 2);
	const char *skip = "a%nb";
	EXPECT_EQ(fmtStatic(buf, sizeof buf, skip, static_cast<int *>(nullptr)), 2);
	// %c of NUL is stored without counting: the next character overwrites it
	EXPECT_EQ(fmtStatic(buf, sizeof buf, "a%cb", 0), 2);
	EXPECT_STREQ(buf, "ab");
}

// Where our rules and C's printf agree, the results must be identical.
TEST(Fmt, AgreesWithLibcOnCommonGround)
{
	const char *flag_sets[] = {"", "-", "+", " ", "#", "0", "-+", "+0", " 0", "#0", "-#", "+ "};
	const char *widths[] = {"", "1", "5", "12"};
	const char *precs[] = {"", ".1", ".3", ".8"};
	const char convs[] = "diuoxX";
	const int values[] = {0, 1, -1, 42, -42, 255, 4096, INT_MIN, INT_MAX, 65535};
	int checked = 0;
	// 12 flag sets, 4 widths, 4 precisions, 6 conversions and 10 values make 11520 cases. The
	// octal exception skips 3 * 4 * 3 formats of 10 values each, which leaves 11160, above the
	// 10000 required at the end.
	for (const char *fl : flag_sets)
		for (const char *w : widths)
			for (const char *pr : precs)
				for (const char *cv = convs; *cv; cv++) {
					// "%#.No" differs on purpose: our '#' prefix comes on top
					// of the precision zeros.
					if (*cv == 'o' && std::strchr(fl, '#') && *pr)
						continue;
					// The brackets show where padding begins and ends, so a misplaced space makes
					// the texts differ.
					std::string f = std::string("[%") + fl + w + pr + *cv + "]";
					for (int v : values) {
						char want[128], got[128];
						std::snprintf(want, sizeof want, f.c_str(), v);
						fmtStatic(got, sizeof got, f.c_str(), v);
						ASSERT_STREQ(got, want) << f << " of " << v;
						checked++;
					}
				}
	EXPECT_GT(checked, 10000);
}

TEST(Fmt, StaticKeepsSizeMinusOne)
{
	char buf[8];
	std::memset(buf, 'X', sizeof buf);
	// The size includes the NUL, so 4 keeps three characters and the fifth byte stays untouched.
	EXPECT_EQ(fmtStatic(buf, 4, "xyzuvw"), 3);
	EXPECT_STREQ(buf, "xyz");
	EXPECT_EQ(buf[4], 'X');
	EXPECT_EQ(fmtStatic(buf, 1, "xyz"), 0);
	EXPECT_STREQ(buf, "");
	std::memset(buf, 'X', sizeof buf);
	// A size of 0 or less, or a null buffer, returns -1 and writes nothing. A null format is no
	// error: it gives empty text and 0.
	EXPECT_EQ(fmtStatic(buf, 0, "xyz"), -1);
	EXPECT_EQ(fmtStatic(buf, -5, "xyz"), -1);
	EXPECT_EQ(buf[0], 'X');
	EXPECT_EQ(fmtStatic(nullptr, 8, "xyz"), -1);
	EXPECT_EQ(fmtStatic(buf, 8, nullptr), 0);
	EXPECT_STREQ(buf, "");
	// A width far beyond the buffer stops as soon as nothing more fits.
	auto t0 = std::chrono::steady_clock::now();
	// The result is the 7 characters that fit, not the huge width asked for.
	EXPECT_EQ(fmtStatic(buf, sizeof buf, "%999999999d", 1), 7);
	EXPECT_EQ(fmtStatic(buf, sizeof buf, "%.999999999d", 1), 7);
	EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
}

TEST(Fmt, AllocGrowsInStepsUpToTheLimit)
{
	std::string long_text(2000, 'a');
	// Memory comes in whole blocks of 64 bytes that stay within the limit, but at least one block.
	// A limit of 129 allows 128 bytes and so 127 characters; 100, 0 and -7 all end up with one
	// block and 63 characters.
	struct Case {
		int max;
		size_t len;
		int want;
	} cases[] = {
		{1280, 2000, 1279}, {1280, 1279, 1279}, {1280, 10, 10}, {2048, 2000, 2000},
		{0, 2000, 63},      {-7, 2000, 63},     {100, 2000, 63}, {128, 2000, 127},
		{129, 2000, 127},   {1280, 0, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.max) + "/" + std::to_string(c.len));
		char *out = nullptr;
		int n = fmtAlloc(&out, c.max, "%s", long_text.substr(0, c.len).c_str());
		ASSERT_NE(out, nullptr);
		EXPECT_EQ(n, c.want);
		EXPECT_EQ(std::strlen(out), static_cast<size_t>(c.want));
		EXPECT_EQ(std::string(out), long_text.substr(0, static_cast<size_t>(c.want)));
		std::free(out);
	}
	// An invalid pointer on purpose: fmtAlloc must overwrite it without reading or freeing it.
	// Empty text still gets a block, so the caller has something to free.
	char *out = reinterpret_cast<char *>(1);
	EXPECT_EQ(fmtAlloc(&out, 1280, "%s", ""), 0);
	ASSERT_NE(out, nullptr);
	EXPECT_STREQ(out, "");
	std::free(out);
	EXPECT_EQ(fmtAlloc(nullptr, 1280, "x"), -1);
	EXPECT_EQ(fmtAlloc(&out, 1280, nullptr), 0);
	EXPECT_STREQ(out, "");
	std::free(out);
	EXPECT_EQ(fmtAlloc(&out, 1280, "%d-%s-%x", 12, "ab", 255), 8);
	EXPECT_STREQ(out, "12-ab-ff");
	std::free(out);
}

TEST(Fmt, ReallocAppends)
{
	char *out = reinterpret_cast<char *>(1); // size -1 ignores what *out held
	// The result is the block size, 64, and not the text length. -1 starts a new text; later calls
	// pass the size back so that the function knows how much room the block has.
	int size = fmtRealloc(&out, 1024, -1, "%s=%d", "first", 1);
	ASSERT_NE(out, nullptr);
	EXPECT_EQ(size, 64);
	EXPECT_STREQ(out, "first=1");
	size = fmtRealloc(&out, 1024, size, ";%s", "second");
	EXPECT_STREQ(out, "first=1;second");
	EXPECT_EQ(size, 64);
	// Growing past the first block, then hitting the limit.
	std::string a(100, 'a');
	// 14 characters, 100 more and the NUL need 115 bytes, so the block grows from 64 to 128.
	size = fmtRealloc(&out, 200, size, "%s", a.c_str());
	EXPECT_EQ(size, 128);
	EXPECT_EQ(std::string(out), "first=1;second" + a);
	// Now 215 bytes would be needed. The block stops at 192, and the text is cut to 191 characters
	// while the call still returns a size.
	size = fmtRealloc(&out, 200, size, "%s", a.c_str());
	EXPECT_EQ(size, 192); // 256 would pass the limit of 200
	EXPECT_EQ(std::strlen(out), 191u);
	std::free(out);

	// An empty first result still gives a block to append to.
	out = nullptr;
	size = fmtRealloc(&out, 100, -1, "%s", "");
	ASSERT_NE(out, nullptr);
	EXPECT_EQ(size, 64);
	EXPECT_STREQ(out, "");
	size = fmtRealloc(&out, 100, size, "x");
	EXPECT_STREQ(out, "x");
	std::free(out);
	EXPECT_EQ(fmtRealloc(nullptr, 100, -1, "x"), -1);
}

TEST(Fmt, ValistAndTraceHook)
{
	// fmtValloc takes a va_list, which needs a function with real variable arguments around it.
	// This lambda provides one and ends the list after the call.
	auto call = [](char **out, const char *fmt, ...) {
		va_list ap;
		va_start(ap, fmt);
		int n = fmtValloc(out, 1280, fmt, ap);
		va_end(ap);
		return n;
	};
	char *out = nullptr;
	EXPECT_EQ(call(&out, "%s %d", "v", 9), 3);
	EXPECT_STREQ(out, "v 9");
	std::free(out);
	// Nothing is checked here beyond the call returning.
	trace(0, "%s\n", "nothing happens");
}

} // namespace
