/*
 * NVRAM list fields: value lists, "@" record lists and token lists.
 *
 * Encodings (none has an escape: a field never holds its separators):
 *  - value list   fields separated by ';'            a;b;c
 *  - record list  records of ';' fields ended by '@' 1;80;ftp@2;443;web@
 *  - token list   words between runs of separators   "eth0  eth1"
 * Tables too long for one value spread over numbered keys (racat).
 */
#ifndef ZELT_LIST_H
#define ZELT_LIST_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* Field n (from 0) of a ';' list; empty fields are skipped (a;;b has the two
 * fields a and b). Writes NULs into text: pass a copy. NULL for a NULL text,
 * a static "" when there are fewer fields or n is negative. */
ZELT_API char *getNthValue(int n, char *text);

/* The list with field n (0..7) replaced by value (cut to 255 characters), in
 * a 2,048-byte static buffer that the next call overwrites. The list is split
 * at every ';' (empty fields kept) and padded with empty fields up to n.
 * At most 8 fields are kept: fields past the eighth are dropped. An n outside
 * 0..7 changes nothing (the list comes back, limited the same way). A NULL
 * list or value reads as "". */
ZELT_API char *setNthValue(int n, const char *list, const char *value);

/* 0 for NULL; else 1 plus the number of ';' after the first character. */
ZELT_API int getValueCount(const char *text);

/* 1 when text contains ';', else 0 (also for NULL). */
ZELT_API int checkSemicolon(const char *text);

/* Field n of a list split at every sep (empty fields kept) into buf, cut to
 * size-1 bytes and terminated. 0, or -1 for a NULL text or buffer, a size
 * below 1, a negative n or a text that ends before field n starts; a -1
 * with a usable buffer leaves "" in it. */
ZELT_API int getNthValueSafe(int n, const char *text, char sep, char *buf, int size);

/* Removes the fields listed in the ascending array idx (count entries) from
 * text in place, each with one adjacent separator. Indexes past the last
 * field, and indexes not above the previous one, remove nothing.
 * 0, or -1 for a NULL text or (with count > 0) a NULL array. */
ZELT_API int deleteNthValueMulti(const int *idx, int count, char *text, char sep);

/* prefix followed by the decimal number i, in a 64-byte static buffer that
 * the next call overwrites (cut to 63 characters). NULL prefix reads as "". */
ZELT_API char *racat(const char *prefix, int i);

/* Splits text (its first 16,383 characters) at runs of characters of seps
 * and stores up to max tokens, each cut to 127 characters, in 128-byte
 * slots; the first byte of every slot not filled (up to max) is set to NUL.
 * slots may be NULL to only count. Returns the number of tokens stored:
 * 0 for a NULL or empty text, a NULL seps or max below 1. */
ZELT_API int getTokens(const char *text, const char *seps, char (*slots)[128], int max);

/* Splits text in place at runs of characters of seps, storing a pointer to
 * each token in out (the caller sizes it) and their number in *count.
 * Does nothing for a NULL or empty text or seps, or NULL out or count. */
ZELT_API void split_str(char *text, const char *seps, char **out, int *count);

/* Adds (op 1) or removes (op 0) item in the token list of NVRAM key, whose
 * tokens are separated by sep; max tokens of the value are compared with
 * item. Add appends sep and item unless a token equals item; remove keeps
 * every other token in order joined by sep (tokens past the first max are
 * kept too, and tokens are kept whole). Returns 1 when the value was set
 * (not committed), else 0: also for NULL arguments, an empty item, an op
 * other than 0 or 1, and for a new value over 255 characters, which is
 * refused whole so the stored list never loses entries by a cut. */
ZELT_API int config_nvram_list(const char *key, const char *item, const char *sep, int op, int max);

ZELT_END_DECLS

#endif
