/*
 * Checks the running two-part checksum, the Internet checksum, MD5, the memory comparison and the
 * text scrambler against known vectors and against properties such as split updates or a second
 * pass. The MD5 tests go through md5_hex, which runs init, update and final in that order and
 * hands the digest to hex for comparison as text. The running checksum takes no context argument:
 * its sums persist between calls, so step 0 must come before the data and step 2 after it.
 */
#include "core/md5.hpp"
#include "zelt/checksum.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::string hex(const unsigned char *d, size_t n)
{
	std::string s;
	// Two digits and the NUL that snprintf adds.
	char b[3];
	for (size_t i = 0; i < n; i++) {
		std::snprintf(b, sizeof b, "%02x", d[i]);
		s += b;
	}
	return s;
}

std::string md5_hex(const std::string &data)
{
	MD5_CTX ctx;
	MD5Init(&ctx);
	MD5Update(&ctx, data.data(), static_cast<unsigned>(data.size()));
	unsigned char digest[16];
	MD5Final(digest, &ctx);
	EXPECT_EQ(std::memcmp(digest, ctx.digest, 16), 0) << "the context keeps the digest too";
	return hex(digest, 16);
}

// Step 0 clears the sums, step 1 adds bytes, and step 2 returns the plain sum in the low half and
// the sum of its running values in the high half. The first two steps return 1.
TEST(RunningChecksum, TwoSums)
{
	EXPECT_EQ(calculate_checksum(0, nullptr, 0), 1u);
	EXPECT_EQ(calculate_checksum(1, "abc", 3), 1u);
	// The bytes 97, 98 and 99 give running sums of 97, 195 and 294. The last is the low half, and
	// their total, 586, is the high half.
	EXPECT_EQ(calculate_checksum(2, nullptr, 0), 586u * 65536u + 294u);

	// Updates in pieces give the same sums; unknown steps change nothing.
	calculate_checksum(0, nullptr, 0);
	calculate_checksum(1, "a", 1);
	// An unknown step returns 1, just as a successful start or update does, so the result alone
	// does not reveal it.
	EXPECT_EQ(calculate_checksum(7, "zzz", 3), 1u);
	EXPECT_EQ(calculate_checksum(-1, "zzz", 3), 1u);
	// Null data with a positive length and real data with a negative length both add nothing; the
	// total below still equals that of "abc".
	calculate_checksum(1, nullptr, 5);
	calculate_checksum(1, "bc", -2);
	calculate_checksum(1, "bc", 2);
	EXPECT_EQ(calculate_checksum(2, nullptr, 0), 586u * 65536u + 294u);

	// Large sums fold with end-around carry: 70000 bytes of 0xFF.
	std::vector<unsigned char> ff(70000, 0xFF);
	calculate_checksum(0, nullptr, 0);
	calculate_checksum(1, ff.data(), static_cast<int>(ff.size()));
	// The reference sums must be 32-bit and unsigned: the second one passes 2^32 here, and its
	// wrap-around is part of the expected value.
	uint32_t a = 0, b = 0;
	for (unsigned char c : ff) {
		a += c;
		b += a;
	}
	// Adds the high half to the low half, then does it again because the first addition can carry
	// past 16 bits. The plain sum is 70000 * 255 = 17850000, or 272 * 65536 + 24208, which folds
	// to 24480.
	auto fold = [](uint32_t s) {
		s = (s >> 16) + (s & 0xFFFF);
		return (s + (s >> 16)) & 0xFFFF;
	};
	EXPECT_EQ(calculate_checksum(2, nullptr, 0), fold(a) | fold(b) << 16);
	// Finishing again folds the folded sums (a no-op for 16-bit values).
	EXPECT_EQ(calculate_checksum(2, nullptr, 0), fold(a) | fold(b) << 16);
}

TEST(InternetChecksum, Rfc1071)
{
	// Nothing to add leaves a sum of 0, whose complement is 0xFFFF. A negative length counts as
	// empty.
	EXPECT_EQ(hd_cksum(nullptr, 0), 0xFFFF);
	EXPECT_EQ(hd_cksum("", 0), 0xFFFF);
	EXPECT_EQ(hd_cksum("x", -5), 0xFFFF);
	// RFC 1071's example: 00 01 f2 03 f4 f5 f6 f7 sums to ddf2 (big-endian
	// words); in host order the complement of the byte-swapped sum.
	const unsigned char ex[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
	uint16_t want_be = static_cast<uint16_t>(~0xddf2);
	uint16_t got = hd_cksum(ex, sizeof ex);
	uint16_t one = 1;
	// Looks at the first byte of a 16-bit 1 to learn the machine's byte order; on a little-endian
	// one the result must be swapped before it is compared with the big-endian value, 0x220d.
	bool little = *reinterpret_cast<unsigned char *>(&one) == 1;
	EXPECT_EQ(little ? static_cast<uint16_t>(got << 8 | got >> 8) : got, want_be);

	// A buffer with its checksum appended sums to zero (any odd tail too).
	std::mt19937 rng(7);
	// The lengths are even, so the appended checksum lands on a word boundary. The largest adds up
	// 100000 words, far more than a 16-bit sum holds without folding.
	for (int len : {2, 20, 64, 1500, 65536, 200000}) {
		SCOPED_TRACE(len);
		std::vector<unsigned char> buf(static_cast<size_t>(len) + 2);
		for (int i = 0; i < len; i++)
			buf[static_cast<size_t>(i)] = static_cast<unsigned char>(rng());
		uint16_t ck = hd_cksum(buf.data(), len);
		// Copied as it lies in memory, without a swap, since hd_cksum reads words in host order
		// too. A sum plus its complement is 0xFFFF, and the complement of that is 0.
		std::memcpy(&buf[static_cast<size_t>(len)], &ck, 2);
		EXPECT_EQ(hd_cksum(buf.data(), len + 2), 0);
	}
	// The odd last byte counts alone, as the low-address byte of a word.
	const unsigned char odd[] = {0x12, 0x34, 0x56};
	const unsigned char even[] = {0x12, 0x34, 0x56, 0x00};
	EXPECT_EQ(hd_cksum(odd, 3), hd_cksum(even, 4));
}

TEST(Md5, Rfc1321TestSuite)
{
	// The 62-character row leaves no room in its 64-byte block for the padding byte and the 8-byte
	// length, so the padding runs into a second block. The last row already fills more than one
	// block with data.
	struct Case {
		const char *text, *digest;
	} cases[] = {
		{"", "d41d8cd98f00b204e9800998ecf8427e"},
		{"a", "0cc175b9c0f1b6a831c399e269772661"},
		{"abc", "900150983cd24fb0d6963f7d28e17f72"},
		{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
		{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
		{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
		 "d174ab98d277d9f5a5611c2c9f419d9f"},
		{"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
		 "0",
		 "57edf4a22be3c955ac49da2e2107b67a"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(md5_hex(c.text), c.digest);
		auto d = zelt::core::md5(c.text);
		EXPECT_EQ(hex(d.data(), 16), c.digest) << "internal entry";
	}
}

TEST(Md5, ContextLayoutAndCount)
{
	// The layout callers embed: count[2], state[4], buffer[64], digest[16].
	EXPECT_EQ(offsetof(MD5_CTX, count), 0u);
	// The offsets follow from the sizes with no padding: 8 for the count, 16 more make 24, 64 more
	// make 88, and the digest ends at 104. Callers embed the struct, so a moved field would break
	// them.
	EXPECT_EQ(offsetof(MD5_CTX, state), 8u);
	EXPECT_EQ(offsetof(MD5_CTX, buffer), 24u);
	EXPECT_EQ(offsetof(MD5_CTX, digest), 88u);
	EXPECT_EQ(sizeof(MD5_CTX), 104u);

	MD5_CTX ctx;
	// Filled with junk first, so the checks below show that MD5Init itself sets the count and
	// state.
	std::memset(&ctx, 0xAA, sizeof ctx);
	MD5Init(&ctx);
	EXPECT_EQ(ctx.count[0], 0u);
	EXPECT_EQ(ctx.count[1], 0u);
	EXPECT_EQ(ctx.state[0], 0x67452301u);
	EXPECT_EQ(ctx.state[3], 0x10325476u);
	std::string block(100, 'q');
	MD5Update(&ctx, block.data(), 100);
	EXPECT_EQ(ctx.count[0], 800u) << "bits, low word first";
	// The bit count carries into the high word.
	ctx.count[0] = 0xFFFFFFF8u;
	ctx.count[1] = 0;
	// One byte adds 8 bits to 0xFFFFFFF8, which wraps the low word to 0 and carries 1 into the
	// high word.
	MD5Update(&ctx, "x", 1);
	EXPECT_EQ(ctx.count[0], 0u);
	EXPECT_EQ(ctx.count[1], 1u);

	// Null contexts are ignored. Further down, null data adds nothing even with a length of 5, and
	// a null output still leaves the digest in the context.
	MD5Init(nullptr);
	MD5Update(nullptr, "x", 1);
	MD5Final(nullptr, nullptr);
	MD5Init(&ctx);
	MD5Update(&ctx, nullptr, 5);
	unsigned char d[16];
	MD5Final(d, &ctx);
	EXPECT_EQ(hex(d, 16), "d41d8cd98f00b204e9800998ecf8427e");
	MD5Init(&ctx);
	MD5Final(nullptr, &ctx);
	EXPECT_EQ(hex(ctx.digest, 16), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5, SplitUpdatesAgreeWithOneUpdate)
{
	std::mt19937 rng(1321);
	for (int round = 0; round < 300; round++) {
		size_t len = rng() % 700;
		std::string data(len, '\0');
		for (auto &c : data)
			c = static_cast<char>(rng());
		std::string whole = md5_hex(data);
		MD5_CTX ctx;
		MD5Init(&ctx);
		for (size_t off = 0; off < len;) {
			// Pieces run from 0 to 129 bytes, so they include empty updates, ones that stay inside
			// a 64-byte block and ones that cross one or more block borders.
			size_t n = std::min<size_t>(len - off, rng() % 130);
			MD5Update(&ctx, data.data() + off, static_cast<unsigned>(n));
			off += n;
		}
		unsigned char d[16];
		MD5Final(d, &ctx);
		ASSERT_EQ(hex(d, 16), whole) << "length " << len;
	}
	// The million 'a' of the usual extended vector, in odd pieces.
	std::string a(1000000, 'a');
	MD5_CTX ctx;
	MD5Init(&ctx);
	// 999 is no multiple of 64, so the block position shifts from piece to piece. 1001 full pieces
	// cover 999999 bytes, and the last piece is a single byte.
	for (size_t off = 0; off < a.size(); off += 999)
		MD5Update(&ctx, a.data() + off, static_cast<unsigned>(std::min<size_t>(999, a.size() - off)));
	unsigned char d[16];
	MD5Final(d, &ctx);
	EXPECT_EQ(hex(d, 16), "7707d6ae4e027c70eea2a935c2296f21");
}

// 1 means equal and 0 different, the reverse of memcmp's habit. A length of 0 or less is equal
// whatever the pointers are; with a positive length two nulls are equal, and one null is not.
TEST(MemCompare, ResultsAndNulls)
{
	struct Case {
		const char *a, *b;
		int n, want;
	} cases[] = {
		{"abc", "abc", 3, 1}, {"abc", "abd", 3, 0}, {"xbc", "abc", 3, 0}, {"abc", "abd", 2, 1},
		{"a", "b", 0, 1},     {"a", "b", -4, 1},    {nullptr, "a", 1, 0}, {nullptr, nullptr, 3, 1},
		{nullptr, "a", 0, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.n);
		EXPECT_EQ(corvo_mem_compare(c.a, c.b, c.n), c.want);
	}
	// Bytes past a NUL are still compared: it is memory, not text.
	EXPECT_EQ(corvo_mem_compare("a\0x", "a\0y", 3), 0);
}

TEST(MemCompare, TimeDoesNotDependOnWhereTheDifferenceIs)
{
	const size_t n = 1 << 20;
	std::vector<unsigned char> a(n, 0x33), early(a), late(a);
	early[0] ^= 1;
	late[n - 1] ^= 1;
	auto time_of = [&](const std::vector<unsigned char> &b) {
		// Keeps the fastest of 15 runs, since interruptions by other work can just make a run
		// slower.
		auto best = std::chrono::nanoseconds::max();
		for (int i = 0; i < 15; i++) {
			auto t0 = std::chrono::steady_clock::now();
			EXPECT_EQ(corvo_mem_compare(a.data(), b.data(), static_cast<int>(n)), 0);
			best = std::min(best, std::chrono::steady_clock::now() - t0);
		}
		return static_cast<double>(best.count());
	};
	double te = time_of(early), tl = time_of(late);
	// An early exit would make the first far faster (by ~10^6); allow noise.
	EXPECT_GT(te, tl * 0.5) << "early " << te << " ns, late " << tl << " ns";
}

TEST(Scramble, IsItsOwnInverseForEveryByte)
{
	std::string all;
	// Starts at 1 because the function works on NUL-terminated text.
	for (int c = 1; c < 256; c++)
		all += static_cast<char>(c);
	std::string buf = all;
	EXPECT_EQ(StringEncDec(buf.data()), buf.data());
	// A byte equal to the constant would scramble to 0 and end the text early, so it is left as it
	// is. That exception is its own inverse too, which is why a second call restores the whole
	// text.
	EXPECT_EQ(std::strlen(buf.c_str()), all.size()) << "never cut short";
	EXPECT_NE(buf, all);
	size_t same = 0;
	for (size_t i = 0; i < all.size(); i++)
		same += buf[i] == all[i];
	EXPECT_EQ(same, 1u) << "only the constant itself stays";
	StringEncDec(buf.data());
	EXPECT_EQ(buf, all);

	// A fixed vector: stored texts depend on the constant staying the same.
	char t[] = "admin";
	StringEncDec(t);
	EXPECT_STREQ(t, "\x3B\x3E\x37\x33\x34");
	StringEncDec(t);
	EXPECT_STREQ(t, "admin");
	char z[] = "ZZ";
	StringEncDec(z);
	EXPECT_STREQ(z, "ZZ") << "the constant's own byte stays";
	EXPECT_EQ(StringEncDec(nullptr), nullptr);
}

} // namespace
