// The exported strlcpy/strlcat. Kept apart from their logic: where the C
// library declares these names too (glibc 2.38+, musl), its attributes (such
// as nonnull) attach to these definitions, and the NULL handling must not be
// optimised away on their strength. The library itself calls lcpy/lcat, so a
// caller's or the C library's strlcpy taking the exported name never changes
// what the library does.
#include "core/text_copy.hpp"

#include "zelt/text.h"

extern "C" {

ZELT_API size_t strlcpy(char *dst, const char *src, size_t size)
{
	return zelt::core::lcpy(dst, src, size);
}

ZELT_API size_t strlcat(char *dst, const char *src, size_t size)
{
	return zelt::core::lcat(dst, src, size);
}

} // extern "C"
