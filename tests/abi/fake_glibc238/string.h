/* Stands in for a C library whose <string.h> declares strlcpy and strlcat the
 * way glibc 2.38 and later do (nothrow, nonnull, access attributes), to check
 * that our headers and sources still compile beside such declarations. */
#include_next <string.h>

#ifndef ZELT_FAKE_GLIBC238_STRING_H
#define ZELT_FAKE_GLIBC238_STRING_H
#include <features.h>
#ifdef __USE_MISC
__BEGIN_DECLS
extern size_t strlcpy(char *__restrict __dest, const char *__restrict __src, size_t __n)
	__THROW __nonnull((2)) __attr_access((__write_only__, 1, 3));
extern size_t strlcat(char *__restrict __dest, const char *__restrict __src, size_t __n)
	__THROW __nonnull((2)) __attr_access((__read_write__, 1, 3));
__END_DECLS
#endif
#if __GLIBC__ == 2 && __GLIBC_MINOR__ < 38
#undef __GLIBC_MINOR__
#define __GLIBC_MINOR__ 38
#endif
#endif
