// The running two-sum checksum, the Internet checksum, constant-time memory
// comparison and the text scrambler.
#include "zelt/checksum.h"

#include <cstddef>
#include <cstring>

namespace zelt::core {
namespace {

// The running sums live for the whole process: one checksum at a time.
struct RunningSums {
	uint32_t a = 0, b = 0;
} g_sums;

uint32_t fold16(uint32_t s)
{
	s = (s >> 16) + (s & 0xFFFF);
	return (s + (s >> 16)) & 0xFFFF;
}

// The scrambling constant: stored texts depend on it, so it never changes.
constexpr unsigned char kScramble = 0x5A;

} // namespace
} // namespace zelt::core

using namespace zelt::core;

extern "C" {

uint32_t calculate_checksum(int step, const void *data, int length)
{
	switch (step) {
	case 0:
		g_sums = {};
		return 1;
	case 1: {
		if (!data || length <= 0)
			return 1;
		const auto *p = static_cast<const unsigned char *>(data);
		uint32_t a = g_sums.a, b = g_sums.b;
		for (int i = 0; i < length; i++) {
			a += p[i];
			b += a;
		}
		g_sums = {a, b};
		return 1;
	}
	case 2:
		g_sums = {fold16(g_sums.a), fold16(g_sums.b)};
		return g_sums.a | g_sums.b << 16;
	default:
		return 1;
	}
}

uint16_t hd_cksum(const void *data, int length)
{
	// A 64-bit sum cannot overflow for any int length, so folding until it
	// fits gives the one's-complement sum even for areas past 128 KiB.
	uint64_t sum = 0;
	if (data && length > 0) {
		const auto *p = static_cast<const unsigned char *>(data);
		size_t n = static_cast<size_t>(length), i = 0;
		for (; i + 1 < n; i += 2) {
			uint16_t w;
			std::memcpy(&w, p + i, 2);
			sum += w;
		}
		if (i < n)
			sum += p[i];
	}
	while (sum >> 16)
		sum = (sum >> 16) + (sum & 0xFFFF);
	return static_cast<uint16_t>(~sum & 0xFFFF);
}

int corvo_mem_compare(const void *a, const void *b, int n)
{
	if (n <= 0)
		return 1;
	if (!a || !b)
		return a == b;
	const auto *x = static_cast<const volatile unsigned char *>(a);
	const auto *y = static_cast<const volatile unsigned char *>(b);
	// volatile reads: the compiler may not stop at the first difference.
	unsigned char diff = 0;
	for (int i = 0; i < n; i++)
		diff |= static_cast<unsigned char>(x[i] ^ y[i]);
	return diff == 0;
}

char *StringEncDec(char *text)
{
	if (!text)
		return text;
	// A byte equal to the constant would turn into a terminator and cut
	// the text; it stays as it is, which keeps the call its own inverse.
	for (char *p = text; *p; p++) {
		auto c = static_cast<unsigned char>(*p);
		if (c != kScramble)
			*p = static_cast<char>(c ^ kScramble);
	}
	return text;
}

} // extern "C"
