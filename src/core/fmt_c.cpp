// C entry points of the formatter.
#include "core/fmt.hpp"
#include "zelt/fmt.h"

#include <cstring>

using zelt::core::FmtOutput;

extern "C" {

// On success the caller owns the block in *out and must free() it. Text beyond max is cut without
// an error, and a max below 64 still gives a 64-byte block.
ZELT_API int fmtValloc(char **out, int max, const char *fmt, va_list ap)
{
	if (!out)
		return -1;
	FmtOutput o;
	o.limit = max;
	o.growing = 1;
	zelt::core::fmt_format(o, fmt, ap);
	if (!zelt::core::fmt_terminate(o)) {
		*out = nullptr;
		return -1;
	}
	*out = o.text;
	return o.count;
}

ZELT_API int fmtAlloc(char **out, int max, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	int n = fmtValloc(out, max, fmt, ap);
	va_end(ap);
	return n;
}

ZELT_API int fmtStatic(char *buf, int size, const char *fmt, ...)
{
	if (!buf || size <= 0)
		return -1;
	FmtOutput o;
	o.text = buf;
	o.size = size;
	o.limit = size;
	va_list ap;
	va_start(ap, fmt);
	zelt::core::fmt_format(o, fmt, ap);
	va_end(ap);
	zelt::core::fmt_terminate(o);
	return o.count;
}

// Returns the block's size, not the text's length; the caller passes it back as size to append
// more. Size -1 starts afresh and ignores the old *out: "ab" then gives 64, and a next call with
// 64 continues at character 2.
ZELT_API int fmtRealloc(char **out, int max, int size, const char *fmt, ...)
{
	if (!out)
		return -1;
	if (size == -1)
		*out = nullptr;
	FmtOutput o;
	o.text = *out;
	o.limit = max;
	o.growing = 1;
	if (o.text && size > 0) {
		// Append after the text already in the block, never reading past it.
		o.size = size;
		// Searching only size - 1 bytes keeps count below size, which leaves room for the
		// terminator.
		o.count = static_cast<int32_t>(strnlen(o.text, static_cast<size_t>(size - 1)));
	}
	va_list ap;
	va_start(ap, fmt);
	zelt::core::fmt_format(o, fmt, ap);
	va_end(ap);
	if (!zelt::core::fmt_terminate(o))
		return size == -1 ? -1 : size;
	*out = o.text;
	// The block may have moved while growing, so pointers to the old one are no longer valid.
	return o.size;
}

ZELT_API void trace(int level, const char *fmt, ...)
{
	(void)level;
	(void)fmt;
}

} // extern "C"
