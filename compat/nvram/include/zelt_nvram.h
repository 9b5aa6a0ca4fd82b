/*
 * The router's NVRAM settings store: flat key/value texts shared by every
 * process on the unit. A set is visible to all processes at once; changes
 * become durable only with zeltNvramConfig_save().
 */
#ifndef ZELT_NVRAM_H
#define ZELT_NVRAM_H

#if defined(__GNUC__)
#define ZELT_NVRAM_API __attribute__((visibility("default")))
#else
#define ZELT_NVRAM_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The value of key; never NULL: an absent key reads as "". The text stays
 * valid until that key is changed or unset. */
ZELT_NVRAM_API char *zeltNvramConfig_get(const char *key);
/* Stores value under key ("" stores an empty value). 0, or nonzero on failure
 * (NULL or empty key, a key with '=' or a line end, or a text too long). */
ZELT_NVRAM_API int zeltNvramConfig_set(const char *key, const char *value);
/* Nonzero when the value as zeltNvramConfig_get gives it equals text. */
ZELT_NVRAM_API int zeltNvramConfig_match(const char *key, const char *text);
/* Nonzero when the key holds a value different from text; 0 when equal or
 * when the key is absent. */
ZELT_NVRAM_API int zeltNvramConfig_invmatch(const char *key, const char *text);
/* Nonzero when the key is present (also with an empty value). */
ZELT_NVRAM_API int zeltNvramConfig_exist(const char *key);
/* Removes the key. 0, or nonzero on failure. */
ZELT_NVRAM_API int zeltNvramConfig_unset(const char *key);
/* Copies the value into buf as text of at most size bytes with its
 * terminator; an absent key gives "". Returns the value's full length, or -1
 * for bad arguments. */
ZELT_NVRAM_API int zeltNvramConfig_read(const char *key, char *buf, int size);
/* Commits every pending change to the persistent image, atomically. 0 or -1. */
ZELT_NVRAM_API int zeltNvramConfig_save(void);

/* Calls fn for every key in key order; stops early when fn returns nonzero.
 * Returns the number of keys visited. Used by the `nvram show` command. */
ZELT_NVRAM_API int zeltNvramConfig_foreach(int (*fn)(const char *key, const char *value, void *ctx),
					   void *ctx);

#ifdef __cplusplus
}
#endif

#endif
