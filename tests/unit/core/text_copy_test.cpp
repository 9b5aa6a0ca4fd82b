/*
 * Checks what size-bounded string copies and counted byte copies return, write and leave alone.
 * Each table row gets a GuardedBuffer exactly as large as the size passed to the call, so a write
 * past that size fails the guard check even when the text looks right. The byte copies run on
 * plain arrays whose filler bytes show where copying stopped, and the allocating pair hands back
 * memory the test must free.
 */
#include "guard_buffer.hpp"

#include "core/text_copy.hpp"
#include "zelt/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using zelt::test::GuardedBuffer;

namespace {

TEST(TextCopy, StrlcpyAtEverySizeThatMatters)
{
	const std::string src = "router";
	// size 0, 1, one short, exact fit, roomy.
	struct Case {
		size_t size;
		const char *want;
	} cases[] = {{0, ""}, {1, ""}, {6, "route"}, {7, "router"}, {32, "router"}};
	for (const auto &c : cases) {
		SCOPED_TRACE("size " + std::to_string(c.size));
		GuardedBuffer buf(c.size, "");
		// The return value is the full source length at every size, which is how a caller detects
		// a cut: size 6 returns 6 but stores only the five characters of "route".
		EXPECT_EQ(strlcpy(buf.data(), src.c_str(), c.size), src.size());
		EXPECT_EQ(buf.text(), c.want);
		EXPECT_TRUE(buf.guard_intact());
		// The internal copy, used by the library itself, is the same.
		GuardedBuffer buf2(c.size, "");
		EXPECT_EQ(zelt::core::lcpy(buf2.data(), src.c_str(), c.size), src.size());
		EXPECT_EQ(buf2.text(), c.want);
		EXPECT_TRUE(buf2.guard_intact());
	}
	char one = 'x';
	EXPECT_EQ(strlcpy(&one, "abc", 0), 3u);
	EXPECT_EQ(one, 'x') << "size 0 writes nothing";
	char d[4] = "zz";
	EXPECT_EQ(strlcpy(d, nullptr, sizeof d), 0u);
	EXPECT_STREQ(d, "");
	EXPECT_EQ(strlcpy(nullptr, "abc", 10), 3u);
}

TEST(TextCopy, StrlcatAtEverySizeThatMatters)
{
	struct Case {
		const char *dst, *src;
		size_t size;
		const char *want;
		size_t ret;
	} cases[] = {
		{"ab", "cd", 5, "abcd", 4},   // exact fit
		{"ab", "cd", 4, "abc", 4},    // one short
		{"ab", "cd", 3, "ab", 4},     // dst fills the buffer: nothing appended
		{"ab", "cd", 2, "ab", 4},     // no terminator within size: counts as size
		{"ab", "cd", 1, "a", 3},      //   (the text shows what is inside the size)
		{"ab", "cd", 0, "", 2},       // size 0: nothing read or written
		{"", "cd", 1, "", 2},
		{"", "", 1, "", 0},
		{"ab", "", 8, "ab", 2},
		{"ab", "cdefgh", 32, "abcdefgh", 8},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.dst) + " + " + c.src + " in " + std::to_string(c.size));
		GuardedBuffer buf(c.size, std::string(c.dst) + '\0');
		// The result is the smaller of the old length and size, plus the source length: "ab" +
		// "cd" in 1 gives 1 + 2 = 3.
		EXPECT_EQ(strlcat(buf.data(), c.src, c.size), c.ret);
		EXPECT_EQ(buf.text(), c.want);
		EXPECT_TRUE(buf.guard_intact());
	}
	char d[8] = "ab";
	EXPECT_EQ(strlcat(d, nullptr, sizeof d), 2u);
	EXPECT_STREQ(d, "ab");
	EXPECT_EQ(strlcat(nullptr, "abc", 8), 3u);
}

TEST(TextCopy, ByteCopies)
{
	char dst[8] = "xxxxxxx";
	const char src[] = {'a', '\0', 'b', 'c'};
	// The smaller of the two counts wins: 4 and 3 copy three bytes, so the fourth stays 'x'.
	EXPECT_EQ(memlcpy(dst, src, 4, 3), dst);
	EXPECT_EQ(std::string(dst, 4), std::string("a\0bx", 4));
	EXPECT_EQ(memlcpy(dst, "zz", 2, 9), dst);
	EXPECT_EQ(dst[0], 'z');
	EXPECT_EQ(memlcpy(nullptr, src, 4, 4), nullptr);
	EXPECT_EQ(memlcpy(dst, nullptr, 4, 4), dst);

	// "Unicode" copies are plain bytes, NULs included.
	char u[6] = "-----";
	EXPECT_EQ(ascToUni(u, src, 4), u);
	EXPECT_EQ(std::string(u, 5), std::string("a\0bc-", 5));
	EXPECT_EQ(uniToAsc(u, "QR", 1), u);
	EXPECT_EQ(u[0], 'Q');
	EXPECT_EQ(u[1], '\0');
	EXPECT_EQ(ascToUni(u, "x", -1), u);
	EXPECT_EQ(uniToAsc(nullptr, "x", 1), nullptr);

	for (auto fn : {ballocAscToUni, ballocUniToAsc}) {
		// The count excludes the terminator that is added after it. Count 0 still allocates an
		// empty string, so null is left to mean failure.
		char *p = fn("abcdef", 3);
		ASSERT_NE(p, nullptr);
		EXPECT_STREQ(p, "abc");
		std::free(p);
		p = fn("a\0b", 3);
		ASSERT_NE(p, nullptr);
		EXPECT_EQ(std::string(p, 4), std::string("a\0b\0", 4));
		std::free(p);
		p = fn("", 0);
		ASSERT_NE(p, nullptr);
		EXPECT_STREQ(p, "");
		std::free(p);
		EXPECT_EQ(fn(nullptr, 3), nullptr);
		EXPECT_EQ(fn("abc", -1), nullptr);
	}
}

} // namespace
