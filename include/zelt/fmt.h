/* Growable formatted printing.
 *
 * A small printf engine of the library's own: the integer, character and text
 * conversions (d i u o x X p c s S n, flags - + space # 0, width and
 * precision with '*', length h or l) and nothing else. Any other conversion
 * character is printed as itself and takes no argument ("%f" prints "f",
 * "%lld" prints "ld"). 'h' reads the argument as 16 bits ("%hd" of 65535 is
 * -1). "%#s" prints a counted text (first byte is the length). "%n" stores
 * the number of characters stored so far.
 *
 * Heap texts grow in 64-byte steps up to the larger of the caller's maximum
 * and 64 bytes; characters beyond are dropped. Every result is terminated.
 */
#ifndef ZELT_FMT_H
#define ZELT_FMT_H

#include <stdarg.h>

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* Sets *out to a new heap text (free it) holding the result and returns its
 * length. Without any output it is an empty text. -1 (and *out NULL) when
 * out is NULL or no memory could be had. */
ZELT_API int fmtAlloc(char **out, int max, const char *fmt, ...);
/* fmtAlloc with an argument list. */
ZELT_API int fmtValloc(char **out, int max, const char *fmt, va_list ap);
/* Formats into buf, storing at most size-1 characters; returns the number
 * stored. -1 and no output for a NULL buffer or a size of 0 or less. */
ZELT_API int fmtStatic(char *buf, int size, const char *fmt, ...);
/* Appends to the heap text *out, whose block has `size` bytes, growing it up
 * to max; size -1 starts a new text (*out is set to NULL first). Returns the
 * new block size, to pass in on the next call. */
ZELT_API int fmtRealloc(char **out, int max, int size, const char *fmt, ...);
/* Debug hook; does nothing. doSystem hands it each command it runs. */
ZELT_API void trace(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

ZELT_END_DECLS

#endif
