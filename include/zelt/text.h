/* String and text helpers: case, comparison, bounded copies, conversions, Base64, escaping.
 *
 * Texts are single-byte and NUL-terminated; classification is that of the C
 * locale. Whitespace is the bytes 9-13 and space. A NULL text is never
 * dereferenced: each function then returns the result noted below. Functions
 * that change a text in place within a buffer size neither read nor write
 * past that size: a text without a terminator inside it ends there.
 */
#ifndef ZELT_TEXT_H
#define ZELT_TEXT_H

#include <stddef.h>
#include <string.h>

#include "zelt/api.h"

/* strlcpy/strlcat are ours on every C library. Newer ones (glibc 2.38+, musl,
 * uClibc) declare them too; in C our declaration is compatible with theirs.
 * A C++ caller on glibc 2.38+ keeps glibc's declaration alone, since C++
 * rejects a second one without its noexcept. */
#if defined(__cplusplus) && defined(__GLIBC__) && !defined(__UCLIBC__) && defined(__USE_MISC) && \
	(__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 38))
#define ZELT_LIBC_DECLARES_STRLCPY 1
#endif

ZELT_BEGIN_DECLS

/* ---- case and comparison ---- */

/* Lower-cases the text in place; returns 0. */
ZELT_API int strlwr(char *text);
/* Lower- or upper-case the text in place. */
ZELT_API void strToLower(char *text);
ZELT_API void strToUpper(char *text);
/* Upper-cases the first n bytes in place (stops early at the terminator). */
ZELT_API void convert2upper(char *text, int n);
/* Case-insensitive comparison: 0 equal, 1 when a sorts after b, else -1.
 * NULL compares as the empty text. */
ZELT_API int stricmp(const char *a, const char *b);
/* The same over at most n characters; 0 for n = 0. */
ZELT_API int strnicmp(const char *a, const char *b, size_t n);
/* First case-insensitive occurrence of needle, or NULL. An empty haystack
 * gives NULL; an empty needle matches at the start of a non-empty one. */
ZELT_API char *stristr(const char *haystack, const char *needle);
/* Non-overlapping occurrences of needle; 0 for NULL or an empty needle. */
ZELT_API int get_str_char_cnt(const char *haystack, const char *needle);

/* ---- copying ---- */

/* Copies at most size-1 bytes and terminates (nothing for size 0); returns
 * strlen(src). A NULL src copies as "". */
#ifndef ZELT_LIBC_DECLARES_STRLCPY
ZELT_API size_t strlcpy(char *dst, const char *src, size_t size);
/* Appends at most size - strlen(dst) - 1 bytes and terminates; returns
 * strlen(dst) + strlen(src). The length of dst is looked for within size
 * bytes only: a dst without a terminator there counts as size long, gets
 * nothing appended and gives size + strlen(src). */
ZELT_API size_t strlcat(char *dst, const char *src, size_t size);
#endif
/* Copies the smaller of n and max bytes; returns dst. */
ZELT_API void *memlcpy(void *dst, const void *src, size_t n, size_t max);
/* Byte copies of n bytes ("Unicode" here means plain bytes); return dst. */
ZELT_API char *ascToUni(char *dst, const char *src, int n);
ZELT_API char *uniToAsc(char *dst, const char *src, int n);
/* malloc'ed copies of len bytes of text plus a NUL (len+1 bytes); the caller
 * frees them. NULL when allocation fails, text is NULL or len < 0. */
ZELT_API char *ballocAscToUni(const char *text, int len);
ZELT_API char *ballocUniToAsc(const char *text, int len);

/* ---- checks (1 true, 0 false) ---- */

/* Every character '0'-'9' (also the empty text); 0 for NULL. */
ZELT_API int isNumber(const char *text);
ZELT_API int isHexDigit(int c);
/* Every character a hex digit (also the empty text); 0 for NULL. */
ZELT_API int isHexString(const char *text);
/* 1 for NULL or whitespace only. */
ZELT_API int is_blankLine(const char *text);
/* 0 when text is a decimal number in [min, max], else -1 (also for NULL and
 * min > max). A first character that is not a digit is a sign: '+' stays,
 * any other is replaced by '-' in the caller's text. */
ZELT_API int cliStr2NumCheck(char *text, int min, int max);

/* ---- number and hex conversions ---- */

/* Decimal text of value in a static 11-byte buffer, overwritten by the next call. */
ZELT_API char *itoa(unsigned int value);
/* Leading '+'/'-' (each '-' flips the sign), then decimal digits. */
ZELT_API int str2Integer(const char *text);
/* Optional "0x"/"0X", then hex digits up to the first other character. */
ZELT_API unsigned int hextoi(const char *text);
/* hextoi for "0x"/"0X" texts, else atoi. */
ZELT_API int gstrtoi(const char *text);
/* Each pair of hex characters becomes one byte of out (a character that is
 * not a hex digit adds nothing to its byte); out is terminated at
 * strlen(hex)/2 and must hold strlen(hex)/2 + 1 bytes. Returns strlen(hex). */
ZELT_API int HexToAscii(const char *hex, char *out);
/* Each byte as two upper-case hex digits; out holds 2*strlen(text)+1 bytes.
 * Returns out, or NULL for an empty or NULL text (out untouched). */
ZELT_API char *CharToHexString(const char *text, char *out);
/* 16*value(high) + value(low) mod 256; value is c-87 for 'a'-'z', else c-48. */
ZELT_API unsigned char cat2HexNumTochar(char high, char low);
/* UTF-16 file text (a byte-order mark first) to bytes: NULs and carriage
 * returns dropped. Returns the number of bytes stored plus one, 0 when there
 * is no mark, in_len <= 1, out_size <= 0 or a pointer is NULL. */
ZELT_API int unicodeFile_to_asciiStr(char *out, int out_size, const char *in, int in_len);

/* ---- trimming and replacing ---- */

/* Trims whitespace at both ends of the first length bytes and moves the rest
 * to the front; -1 for NULL or length <= 0, else 0. */
ZELT_API int trimstr(char *text, int length);
/* Removes leading and trailing spaces in place; returns text. */
ZELT_API char *trimwhitespace(char *text);
/* Each control character becomes a space, in place; 0, or -1 for NULL. */
ZELT_API int removeControlCharacters(char *text);
/* Every run of characters of the set pattern becomes replacement; the result
 * is cut to size-1 characters. 0, or -1 for NULL arguments or size <= 0. */
ZELT_API int replaceString(char *text, int size, const char *pattern, const char *replacement);

/* ---- Base64 (RFC 4648 alphabet, '=' padding) ---- */

/* Encodes the text into out: only whole groups of four characters that fit
 * with the terminator are written. An empty text leaves out untouched.
 * Returns out. */
ZELT_API char *base64enc(const char *text, char *out, int out_size);
/* Value of one Base64 character; 0 for any other (also '='). */
ZELT_API int base64val(char c);
/* Decodes in place, four characters at a time (a shorter tail is dropped);
 * the result is a text: a decoded zero byte ends it. Returns text. */
ZELT_API char *base64decode(char *text);

/* ---- escaping ---- */

/* HTML-escapes in place: '<' "&lt;", '>' "&gt;", and space " # & ' ( ) ;
 * backslash as "&#NN;". A text of spaces only becomes "&nbsp;". An item that
 * does not fit into size bytes with the terminator ends the text (so a buffer
 * under 7 bytes gets "" for a text of spaces). 0; -1 for NULL, size <= 0 or
 * an empty text; -2 when out of memory. */
ZELT_API int convert_string_prevent_xss(char *text, int size);
/* Undoes convert_string_prevent_xss in place ("&nbsp;" and other entities
 * stay). 1, or 0 for NULL or out of memory. */
ZELT_API int convert_xss_string_back(char *text);
/* Puts a backslash before each double quote, apostrophe and backslash, in
 * place, within size bytes; when the rest does not fit, the text ends there
 * and a note goes to /dev/console. 0; -1 for NULL or size <= 0; -2 when out
 * of memory. */
ZELT_API int convert_string_prevent_js(char *text, int size);
/* Turns each pair of backslashes into one, in place; the result ends before
 * the first byte that does not fit into size bytes with the terminator.
 * Texts of any length are handled. 0; -1 for NULL, size <= 0 or an empty
 * text; -2 when out of memory. */
ZELT_API int convert_string(char *text, int size);
/* Copies src to dst with a backslash before each " ` \ and $, for a text
 * inside double quotes on a shell line; dst holds 2*strlen(src)+1 bytes.
 * 0, or -1 for NULL. */
ZELT_API int convert_ascii_string(const char *src, char *dst);
/* Each control character (line feed included) within size bytes becomes a
 * space; 0, or -1 for NULL, size <= 0 or an empty text. */
ZELT_API int convert_string_prevent_json_parse_error(char *text, int size);

/* ---- other ---- */

/* A value from a to b inclusive; reseeds the C generator with the current
 * time on every call. When a > b the range is b to a. */
ZELT_API int random_number(int a, int b);

ZELT_END_DECLS

#endif
