// Number and hex conversions, and random_number.
#include "core/hex.hpp"
#include "zelt/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace zelt::core {
namespace {

using zelt::hex_value;

inline bool has_hex_prefix(const char *t) { return t[0] == '0' && (t[1] == 'x' || t[1] == 'X'); }

} // namespace
} // namespace zelt::core

using namespace zelt::core;

extern "C" {

char *itoa(unsigned int value)
{
	// One buffer for all calls: the next call overwrites the text returned before. Eleven bytes
	// hold the ten digits of 4294967295 and the NUL.
	static char buf[11];
	std::snprintf(buf, sizeof buf, "%u", value);
	return buf;
}

int str2Integer(const char *text)
{
	if (!text)
		return 0;
	bool negative = false;
	// Every minus flips the sign, so "--5" gives 5 and "-+5" gives -5.
	for (; *text == '+' || *text == '-'; text++) {
		if (*text == '-')
			negative = !negative;
	}
	// Unsigned arithmetic: an overlong number wraps instead of overflowing.
	unsigned int value = 0;
	for (; *text >= '0' && *text <= '9'; text++)
		value = value * 10u + static_cast<unsigned int>(*text - '0');
	// Negating while still unsigned lets "-2147483648" through without a signed overflow.
	return static_cast<int>(negative ? 0u - value : value);
}

unsigned int hextoi(const char *text)
{
	if (!text)
		return 0;
	if (has_hex_prefix(text))
		text += 2;
	unsigned int value = 0;
	// Stops at the first byte that is no hex digit, the NUL included. Beyond eight digits the
	// leading ones are shifted out: "123456789" gives 0x23456789.
	for (int d; (d = hex_value(*text)) >= 0; text++)
		value = value << 4 | static_cast<unsigned int>(d);
	return value;
}

int gstrtoi(const char *text)
{
	if (!text)
		return 0;
	// The prefix counts only at the very start. Everything else is read in base 10, so "010" is
	// ten, not eight.
	if (has_hex_prefix(text))
		return static_cast<int>(hextoi(text));
	// atoi as the C library defines it, without its undefined overflow.
	return static_cast<int>(std::strtol(text, nullptr, 10));
}

int HexToAscii(const char *hex, char *out)
{
	if (!hex || !out)
		return 0;
	size_t len = std::strlen(hex);
	unsigned char byte = 0;
	// Each odd index completes a pair: "4142" becomes "AB". A byte is stored only after both its
	// digits were read, so out may be the same buffer as hex. With an odd length the last digit is
	// not stored.
	for (size_t i = 0; i < len; i++) {
		int d = hex_value(hex[i]);
		if (d >= 0)
			byte = static_cast<unsigned char>(byte << 4 | d);
		if (i % 2 == 1) {
			out[i / 2] = static_cast<char>(byte);
			byte = 0;
		}
	}
	out[len / 2] = '\0';
	// This is the number of hex characters read, not of bytes stored: 4 for "4142".
	return static_cast<int>(len);
}

char *CharToHexString(const char *text, char *out)
{
	static const char digits[] = "0123456789ABCDEF";
	if (!text || !out || !*text)
		return nullptr;
	// out needs two characters for each input byte plus the NUL: "AB" becomes "4142", five bytes
	// in all.
	char *p = out;
	for (; *text; text++) {
		auto b = static_cast<unsigned char>(*text);
		*p++ = digits[b >> 4];
		*p++ = digits[b & 15];
	}
	*p = '\0';
	return out;
}

unsigned char cat2HexNumTochar(char high, char low)
{
	auto value = [](char c) {
		return static_cast<unsigned int>(c >= 'a' && c <= 'z' ? c - 87 : c - 48);
	};
	return static_cast<unsigned char>(16u * value(high) + value(low));
}

int unicodeFile_to_asciiStr(char *out, int out_size, const char *in, int in_len)
{
	// The first byte must be 0xFE or 0xFF, as in a UTF-16 byte order mark; the second is skipped
	// unchecked.
	if (!out || !in || out_size <= 0 || in_len <= 1 || static_cast<unsigned char>(in[0]) < 0xFE)
		return 0;
	const char *p = in + 2;
	int stored = 0;
	// Dropping the NUL bytes leaves the low halves of ASCII characters: FF FE 41 00 42 00 gives
	// "AB" and returns 3, the NUL counted. No more is stored than examined, so the out_size limit
	// keeps room for the terminator.
	for (int examined = 0; examined < in_len - 3 && examined < out_size - 1; examined++) {
		char c = p[examined];
		if (c != '\0' && c != '\r')
			out[stored++] = c;
	}
	out[stored] = '\0';
	return stored + 1;
}

int random_number(int a, int b)
{
	std::srand(static_cast<unsigned int>(std::time(nullptr)));
	if (a > b) {
		// The reversed range is read as b..a: the plain formula would
		// take a modulo of zero or a negative span.
		int t = a;
		a = b;
		b = t;
	}
	// Widened first, since b - a can exceed an int. For 3..7 the span is 5, and a rand() of 12
	// gives 3 + 2 = 5.
	long long span = static_cast<long long>(b) - a + 1;
	return static_cast<int>(a + std::rand() % span);
}

} // extern "C"
