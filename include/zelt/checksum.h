/* Checksums, MD5 and the text scrambler. */
#ifndef ZELT_CHECKSUM_H
#define ZELT_CHECKSUM_H

#include <stdint.h>

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* MD5 state; the field order is part of the interface (callers embed it). */
typedef struct MD5Context {
	uint32_t count[2];      /* message length in bits, low word first */
	uint32_t state[4];      /* A, B, C, D */
	unsigned char buffer[64]; /* a partial block */
	unsigned char digest[16]; /* filled by MD5Final */
} MD5_CTX;

/* Running two-sum checksum over stored blocks, one at a time per process.
 * step 0 resets the sums, step 1 adds length bytes of data, step 2 folds both
 * sums to 16 bits and returns A | B << 16. Steps 0, 1 and unknown steps
 * return 1 (unknown steps change nothing). */
ZELT_API uint32_t calculate_checksum(int step, const void *data, int length);
/* Internet checksum (RFC 1071) over host-order 16-bit words; 0xFFFF for an
 * empty area. */
ZELT_API uint16_t hd_cksum(const void *data, int length);

/* MD5 of RFC 1321. MD5Final stores the digest in the context and in digest. */
ZELT_API void MD5Init(MD5_CTX *context);
ZELT_API void MD5Update(MD5_CTX *context, const void *data, unsigned int length);
ZELT_API void MD5Final(unsigned char digest[16], MD5_CTX *context);

/* 1 when the n bytes agree (also for n <= 0), else 0. Reads all n bytes
 * whatever they hold, so its time does not tell where a difference lies. */
ZELT_API int corvo_mem_compare(const void *a, const void *b, int n);

/* Scrambles or unscrambles a text in place (the same call both ways) by
 * XOR with the fixed byte 0x5A, which never changes since stored texts
 * depend on it. A byte equal to 0x5A stays as it is, so the result is never
 * cut short and applying the call twice gives the text back. Returns text. */
ZELT_API char *StringEncDec(char *text);

ZELT_END_DECLS

#endif
