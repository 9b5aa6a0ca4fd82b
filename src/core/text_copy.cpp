// Bounded copies and byte copies.
#include "core/text_copy.hpp"

#include "zelt/text.h"

#include <cstdlib>
#include <cstring>

namespace zelt::core {

size_t lcpy(char *dst, const char *src, size_t size)
{
	if (!src)
		src = "";
	size_t len = std::strlen(src);
	if (dst && size > 0) {
		size_t n = len < size ? len : size - 1;
		std::memmove(dst, src, n);
		dst[n] = '\0';
	}
	return len;
}

size_t lcat(char *dst, const char *src, size_t size)
{
	if (!src)
		src = "";
	size_t slen = std::strlen(src);
	// The length of dst is only looked for inside the buffer: reading on
	// past size could run off the end of an unterminated one.
	size_t dlen = dst ? strnlen(dst, size) : 0;
	if (!dst || dlen == size)
		return dlen + slen;
	size_t room = size - dlen - 1;
	size_t n = slen < room ? slen : room;
	std::memmove(dst + dlen, src, n);
	dst[dlen + n] = '\0';
	return dlen + slen;
}

namespace {

char *byte_copy(char *dst, const char *src, int n)
{
	if (dst && src && n > 0)
		std::memmove(dst, src, static_cast<size_t>(n));
	return dst;
}

char *heap_copy(const char *text, int len)
{
	if (!text || len < 0)
		return nullptr;
	auto *out = static_cast<char *>(std::malloc(static_cast<size_t>(len) + 1));
	if (!out)
		return nullptr;
	std::memcpy(out, text, static_cast<size_t>(len));
	out[len] = '\0';
	return out;
}

} // namespace
} // namespace zelt::core

using namespace zelt::core;

extern "C" {

void *memlcpy(void *dst, const void *src, size_t n, size_t max)
{
	if (dst && src)
		std::memmove(dst, src, n < max ? n : max);
	return dst;
}

char *ascToUni(char *dst, const char *src, int n) { return byte_copy(dst, src, n); }

char *uniToAsc(char *dst, const char *src, int n) { return byte_copy(dst, src, n); }

// Both keep len bytes and a NUL; the first one's (len+1)th source byte is
// overwritten by the NUL anyway, so it is not read.
char *ballocAscToUni(const char *text, int len) { return heap_copy(text, len); }

char *ballocUniToAsc(const char *text, int len) { return heap_copy(text, len); }

} // extern "C"
