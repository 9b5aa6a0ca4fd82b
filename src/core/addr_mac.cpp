// MAC address checks and the text forms: "XX:XX:..", "xx:xx:..", 12 digits.

#include "core/hex.hpp"
#include "zelt/addr.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zelt::core {
namespace {

// Checks MAC addresses and converts them between six bytes, colon-separated text and bare digits,
// and also quotes text for a shell. The two parsers differ on short input: ether_atoe reports it
// with 0, macStrToNum fills with zeros and still returns 1. Callers supply the output buffers, and
// most functions take no size for them.
bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

using zelt::hex_value;

constexpr size_t kMacText = 17;

} // namespace
} // namespace zelt::core

using namespace zelt::core;

extern "C" {

ZELT_API int isValidMacAddr(const char *text)
{
	if (!text || std::strlen(text) != kMacText)
		return 0;
	unsigned char b[6];
	for (int i = 0; i < 6; i++) {
		const char *p = text + 3 * i;
		if (!is_hex(p[0]) || !is_hex(p[1]) || (i < 5 && p[2] != ':'))
			return 0;
		b[i] = static_cast<unsigned char>(hex_value(p[0]) * 16 + hex_value(p[1]));
	}
	if (b[0] & 1)
		return 0; // group address
	bool all_ones = true, all_zero = true;
	for (unsigned char v : b) {
		all_ones &= v == 0xff;
		all_zero &= v == 0;
	}
	return all_ones || all_zero ? 0 : 1;
}

ZELT_API int ether_atoe(const char *text, unsigned char *bytes)
{
	if (!text || !bytes)
		return 0;
	std::memset(bytes, 0, 6);
	const char *p = text;
	int i = 0;
	for (;;) {
		char *end = nullptr;
		bytes[i++] = static_cast<unsigned char>(std::strtoul(p, &end, 16));
		p = end;
		// Steps over one separator of whatever kind, or stops at the terminator. "1:2" leaves i at
		// 2, so the result is 0 with the bytes 1, 2, 0, 0, 0, 0.
		if (!*p++ || i == 6)
			break;
	}
	return i == 6 ? 1 : 0;
}

ZELT_API char *ether_etoa(const unsigned char *bytes, char *text)
{
	if (!bytes || !text)
		return nullptr;
	std::snprintf(text, kMacText + 1, "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1],
		      bytes[2], bytes[3], bytes[4], bytes[5]);
	return text;
}

ZELT_API int macNumToStr(const unsigned char *bytes, char *text)
{
	if (!bytes || !text)
		return 0;
	std::snprintf(text, kMacText + 1, "%2.2x:%2.2x:%2.2x:%2.2x:%2.2x:%2.2x", bytes[0],
		      bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]);
	return 1;
}

ZELT_API int macStrToNum(unsigned char *bytes, const char *text)
{
	if (!bytes || !text)
		return 0;
	// The colons are overwritten with terminators below, so the work is done on a copy and the
	// caller's text stays intact.
	char buf[20];
	size_t len = strnlen(text, 19);
	std::memcpy(buf, text, len);
	buf[len] = '\0';
	char *p = buf;
	for (int i = 0; i < 6; i++) {
		long v = 0;
		if (p) {
			char *colon = std::strchr(p, ':');
			if (colon)
				*colon = '\0';
			v = std::strtol(p, nullptr, 16);
			p = colon ? colon + 1 : nullptr;
		}
		bytes[i] = static_cast<unsigned char>(v);
	}
	return 1;
}

ZELT_API char *trimMacAddr(char *text)
{
	if (!text)
		return nullptr;
	size_t len = strnlen(text, kMacText);
	size_t out = 0;
	// The write index never passes the read index, so compacting in place loses nothing.
	// Characters after the 17th are cut off.
	for (size_t i = 0; i < len; i++)
		if (text[i] != ':')
			text[out++] = text[i];
	text[out] = '\0';
	return text;
}

// The text grows from 12 to 17 characters in place, so its buffer must hold 18 bytes. Anything but
// exactly 12 hex digits is returned unchanged.
ZELT_API char *formatMacAddr(char *text)
{
	if (!text || strnlen(text, 13) != 12)
		return text;
	for (int i = 0; i < 12; i++)
		if (!is_hex(text[i]))
			return text;
	// Without this copy, the first inserted colon would overwrite the third digit before it was
	// read.
	char digits[12];
	std::memcpy(digits, text, sizeof digits);
	size_t out = 0;
	for (int i = 0; i < 12; i++) {
		if (i && i % 2 == 0)
			text[out++] = ':';
		text[out++] = digits[i];
	}
	text[out] = '\0';
	return text;
}

ZELT_API int getMacStringWithcolon(const char *src, char *dst)
{
	if (!src || !dst)
		return -1;
	size_t len = strnlen(src, 12);
	size_t out = 0;
	for (size_t i = 0; i < len; i++) {
		// A colon goes in only ahead of a further pair, so none trails: "ABC" becomes "AB:C". The
		// characters are not checked for being hex.
		if (i && i % 2 == 0)
			dst[out++] = ':';
		dst[out++] = src[i];
	}
	dst[out] = '\0';
	std::printf("[%s][%d]%s\n", __func__, __LINE__, dst);
	return 0;
}

ZELT_API int input_vali_getstrtosys(const char *src, char *dst, int size)
{
	if (!src || !dst || size < 1) {
		std::printf("%s(%d) str len error!\n", __func__, __LINE__);
		return 2;
	}
	size_t cap = static_cast<size_t>(size);
	size_t out = 0;
	for (const char *p = src; *p; p++) {
		// Inside single quotes an apostrophe cannot be escaped, so the piece closes the quotes,
		// adds an escaped apostrophe and reopens them. The caller must supply the surrounding
		// quotes.
		const char *piece = *p == '\'' ? "'\\''" : p;
		size_t n = *p == '\'' ? 4 : 1;
		// Using >= keeps one byte for the terminator: "it's" becomes 7 characters and needs size
		// 8. On overflow dst is emptied, so no half-quoted text is left behind.
		if (out + n >= cap) {
			std::printf("%s(%d) buffer is not enough!\n", __func__, __LINE__);
			dst[0] = '\0';
			return 1;
		}
		std::memcpy(dst + out, piece, n);
		out += n;
	}
	dst[out] = '\0';
	return 0;
}

} // extern "C"
