// MD5 (RFC 1321) over the exported context layout: bit count (two words, low
// first), state, partial block, digest.
#include "core/md5.hpp"

#include <cstdint>
#include <cstring>

namespace zelt::core {
namespace {

// Copies through memcpy because md5_update may pass the caller's own pointer, which can have any
// alignment. The bytes 01 02 03 04 give 0x04030201 on either byte order.
inline uint32_t load_le32(const unsigned char *p)
{
	uint32_t v;
	std::memcpy(&v, p, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
	v = __builtin_bswap32(v);
#endif
	return v;
}

inline void store_le32(unsigned char *p, uint32_t v)
{
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
	v = __builtin_bswap32(v);
#endif
	std::memcpy(p, &v, 4);
}

// s must stay between 1 and 31, since a shift by 32 is undefined for a 32-bit value; the steps
// below use 4 to 23.
inline uint32_t rotl(uint32_t x, int s) { return x << s | x >> (32 - s); }

// The four rounds; G and I in forms with one operation less than RFC
// 1321's text (same values).
#define MD5_STEP(f, a, b, c, d, x, t, s) \
	do { \
		(a) += f((b), (c), (d)) + (x) + (t); \
		(a) = rotl((a), (s)) + (b); \
	} while (0)
// A bitwise choice: where a bit of x is 1 the result takes y's bit, otherwise z's.
#define F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// The same choice with z as the selector: x's bit where z is 1, y's where it is 0.
#define G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define H(x, y, z) ((x) ^ (y) ^ (z))
#define I(x, y, z) ((y) ^ ((x) | ~(z)))

// Mixes one block into state and reads exactly 64 bytes, so the caller must have a full block at
// hand.
void transform(uint32_t state[4], const unsigned char *block)
{
	uint32_t x[16];
	for (int i = 0; i < 16; i++)
		x[i] = load_le32(block + 4 * i);
	uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

	// Each step overwrites only its first variable. The names rotate from line to line instead of
	// the values being moved, and after four steps they are back in place. A step reads the
	// results of the ones before it, so the lines cannot be reordered.
	MD5_STEP(F, a, b, c, d, x[0], 0xd76aa478, 7);
	MD5_STEP(F, d, a, b, c, x[1], 0xe8c7b756, 12);
	MD5_STEP(F, c, d, a, b, x[2], 0x242070db, 17);
	MD5_STEP(F, b, c, d, a, x[3], 0xc1bdceee, 22);
	MD5_STEP(F, a, b, c, d, x[4], 0xf57c0faf, 7);
	MD5_STEP(F, d, a, b, c, x[5], 0x4787c62a, 12);
	MD5_STEP(F, c, d, a, b, x[6], 0xa8304613, 17);
	MD5_STEP(F, b, c, d, a, x[7], 0xfd469501, 22);
	MD5_STEP(F, a, b, c, d, x[8], 0x698098d8, 7);
	MD5_STEP(F, d, a, b, c, x[9], 0x8b44f7af, 12);
	MD5_STEP(F, c, d, a, b, x[10], 0xffff5bb1, 17);
	MD5_STEP(F, b, c, d, a, x[11], 0x895cd7be, 22);
	MD5_STEP(F, a, b, c, d, x[12], 0x6b901122, 7);
	MD5_STEP(F, d, a, b, c, x[13], 0xfd987193, 12);
	MD5_STEP(F, c, d, a, b, x[14], 0xa679438e, 17);
	MD5_STEP(F, b, c, d, a, x[15], 0x49b40821, 22);

	// This round takes the words five apart, modulo 16: 1, 6, 11, 0, 5 and so on.
	MD5_STEP(G, a, b, c, d, x[1], 0xf61e2562, 5);
	MD5_STEP(G, d, a, b, c, x[6], 0xc040b340, 9);
	MD5_STEP(G, c, d, a, b, x[11], 0x265e5a51, 14);
	MD5_STEP(G, b, c, d, a, x[0], 0xe9b6c7aa, 20);
	MD5_STEP(G, a, b, c, d, x[5], 0xd62f105d, 5);
	MD5_STEP(G, d, a, b, c, x[10], 0x02441453, 9);
	MD5_STEP(G, c, d, a, b, x[15], 0xd8a1e681, 14);
	MD5_STEP(G, b, c, d, a, x[4], 0xe7d3fbc8, 20);
	MD5_STEP(G, a, b, c, d, x[9], 0x21e1cde6, 5);
	MD5_STEP(G, d, a, b, c, x[14], 0xc33707d6, 9);
	MD5_STEP(G, c, d, a, b, x[3], 0xf4d50d87, 14);
	MD5_STEP(G, b, c, d, a, x[8], 0x455a14ed, 20);
	MD5_STEP(G, a, b, c, d, x[13], 0xa9e3e905, 5);
	MD5_STEP(G, d, a, b, c, x[2], 0xfcefa3f8, 9);
	MD5_STEP(G, c, d, a, b, x[7], 0x676f02d9, 14);
	MD5_STEP(G, b, c, d, a, x[12], 0x8d2a4c8a, 20);

	// Here the words are three apart, starting at 5: 5, 8, 11, 14, 1.
	MD5_STEP(H, a, b, c, d, x[5], 0xfffa3942, 4);
	MD5_STEP(H, d, a, b, c, x[8], 0x8771f681, 11);
	MD5_STEP(H, c, d, a, b, x[11], 0x6d9d6122, 16);
	MD5_STEP(H, b, c, d, a, x[14], 0xfde5380c, 23);
	MD5_STEP(H, a, b, c, d, x[1], 0xa4beea44, 4);
	MD5_STEP(H, d, a, b, c, x[4], 0x4bdecfa9, 11);
	MD5_STEP(H, c, d, a, b, x[7], 0xf6bb4b60, 16);
	MD5_STEP(H, b, c, d, a, x[10], 0xbebfbc70, 23);
	MD5_STEP(H, a, b, c, d, x[13], 0x289b7ec6, 4);
	MD5_STEP(H, d, a, b, c, x[0], 0xeaa127fa, 11);
	MD5_STEP(H, c, d, a, b, x[3], 0xd4ef3085, 16);
	MD5_STEP(H, b, c, d, a, x[6], 0x04881d05, 23);
	MD5_STEP(H, a, b, c, d, x[9], 0xd9d4d039, 4);
	MD5_STEP(H, d, a, b, c, x[12], 0xe6db99e5, 11);
	MD5_STEP(H, c, d, a, b, x[15], 0x1fa27cf8, 16);
	MD5_STEP(H, b, c, d, a, x[2], 0xc4ac5665, 23);

	// The last round moves on by seven: 0, 7, 14, 5, 12.
	MD5_STEP(I, a, b, c, d, x[0], 0xf4292244, 6);
	MD5_STEP(I, d, a, b, c, x[7], 0x432aff97, 10);
	MD5_STEP(I, c, d, a, b, x[14], 0xab9423a7, 15);
	MD5_STEP(I, b, c, d, a, x[5], 0xfc93a039, 21);
	MD5_STEP(I, a, b, c, d, x[12], 0x655b59c3, 6);
	MD5_STEP(I, d, a, b, c, x[3], 0x8f0ccc92, 10);
	MD5_STEP(I, c, d, a, b, x[10], 0xffeff47d, 15);
	MD5_STEP(I, b, c, d, a, x[1], 0x85845dd1, 21);
	MD5_STEP(I, a, b, c, d, x[8], 0x6fa87e4f, 6);
	MD5_STEP(I, d, a, b, c, x[15], 0xfe2ce6e0, 10);
	MD5_STEP(I, c, d, a, b, x[6], 0xa3014314, 15);
	MD5_STEP(I, b, c, d, a, x[13], 0x4e0811a1, 21);
	MD5_STEP(I, a, b, c, d, x[4], 0xf7537e82, 6);
	MD5_STEP(I, d, a, b, c, x[11], 0xbd3af235, 10);
	MD5_STEP(I, c, d, a, b, x[2], 0x2ad7d2bb, 15);
	MD5_STEP(I, b, c, d, a, x[9], 0xeb86d391, 21);

	// Adding to the old state, rather than replacing it, chains the blocks together. The sums are
	// meant to wrap at 32 bits.
	state[0] += a;
	state[1] += b;
	state[2] += c;
	state[3] += d;
}

#undef F
#undef G
#undef H
#undef I
#undef MD5_STEP

} // namespace

// Must run before the first update, and again before a context is reused, because md5_final leaves
// the count and state as they ended.
void md5_init(MD5_CTX &ctx)
{
	std::memset(&ctx, 0, sizeof ctx);
	ctx.state[0] = 0x67452301;
	ctx.state[1] = 0xefcdab89;
	ctx.state[2] = 0x98badcfe;
	ctx.state[3] = 0x10325476;
}

void md5_update(MD5_CTX &ctx, const void *data, size_t length)
{
	if (!data || length == 0)
		return;
	const auto *in = static_cast<const unsigned char *>(data);
	// The count is in bits, so the bytes waiting in buffer follow from it and need no field of
	// their own: 800 bits are 100 bytes, of which 36 are waiting.
	size_t have = ctx.count[0] >> 3 & 63;
	// Joined into 64 bits so that a carry out of the low word reaches the high one.
	uint64_t bits = (static_cast<uint64_t>(ctx.count[1]) << 32 | ctx.count[0]) +
			(static_cast<uint64_t>(length) << 3);
	ctx.count[0] = static_cast<uint32_t>(bits);
	ctx.count[1] = static_cast<uint32_t>(bits >> 32);

	if (have) {
		size_t take = 64 - have;
		// Still short of a block, so the bytes just wait. A length equal to take goes on, and the
		// block is hashed at once.
		if (length < take) {
			std::memcpy(ctx.buffer + have, in, length);
			return;
		}
		std::memcpy(ctx.buffer + have, in, take);
		transform(ctx.state, ctx.buffer);
		in += take;
		length -= take;
	}
	// Whole blocks straight from the caller's data, no copy.
	for (; length >= 64; in += 64, length -= 64)
		transform(ctx.state, in);
	// The 0 to 63 bytes left go to the front of buffer, which is free here: it was either empty or
	// has just been hashed.
	std::memcpy(ctx.buffer, in, length);
}

void md5_final(MD5_CTX &ctx)
{
	unsigned char tail[8];
	store_le32(tail, ctx.count[0]);
	store_le32(tail + 4, ctx.count[1]);
	size_t have = ctx.count[0] >> 3 & 63;
	static const unsigned char pad[64] = {0x80};
	// Pads to 56 bytes modulo 64, leaving 8 for the length. With 3 bytes waiting, 53 are added and
	// 3 + 53 + 8 fill one block; with 60 waiting, 60 are added and the total is 128. The largest
	// case, 56 waiting, uses all 64 bytes of pad.
	size_t padlen = have < 56 ? 56 - have : 120 - have;
	// Padding and length go through update, which also counts them; the
	// count is no longer needed once the tail is taken.
	md5_update(ctx, pad, padlen);
	md5_update(ctx, tail, 8);
	for (int i = 0; i < 4; i++)
		store_le32(ctx.digest + 4 * i, ctx.state[i]);
}

// Empty input still gives a proper digest: the update returns early and md5_final hashes a block
// of padding alone.
std::array<unsigned char, 16> md5(std::string_view data)
{
	MD5_CTX ctx;
	md5_init(ctx);
	md5_update(ctx, data.data(), data.size());
	md5_final(ctx);
	std::array<unsigned char, 16> out;
	std::memcpy(out.data(), ctx.digest, 16);
	return out;
}

} // namespace zelt::core

extern "C" {

void MD5Init(MD5_CTX *context)
{
	if (context)
		zelt::core::md5_init(*context);
}

void MD5Update(MD5_CTX *context, const void *data, unsigned int length)
{
	if (context)
		zelt::core::md5_update(*context, data, length);
}

// With a null digest the hash is still finished, and the result can be read from the context's own
// digest field.
void MD5Final(unsigned char digest[16], MD5_CTX *context)
{
	if (!context)
		return;
	zelt::core::md5_final(*context);
	if (digest)
		std::memcpy(digest, context->digest, 16);
}

} // extern "C"
