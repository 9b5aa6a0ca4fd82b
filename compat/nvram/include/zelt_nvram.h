/*
 * The router's NVRAM settings store: flat key/value texts shared by every
 * process on the unit.
 *
 * - A set or unset is visible to every process at once. The live state sits
 *   in a file on tmpfs (ZELT_NVRAM_LIVE, default /tmp/.zelt_nvram); the first
 *   process after boot fills it from the persistent image (ZELT_NVRAM_IMAGE,
 *   default /overlay/nvram/zelt_nvram.img). Both files are mode 0600: settings
 *   hold passphrases. Paths are read at a process's first call, and again in
 *   a forked child.
 * - Changes become durable only with zeltNvramConfig_save(), which replaces
 *   the image atomically: after a crash or power cut it holds the old or the
 *   new committed state, never a mix.
 * - A damaged image (bad magic, version, length, checksum or records) is
 *   reported on standard error and never used: it is kept as <image>.bad and
 *   the store starts empty.
 * - Keys: 1 to 255 bytes, without '=' or a line end. Values: up to 1 MiB,
 *   any byte but NUL (line ends included; `nvram show` prints them as they
 *   are). All values together: up to 32 MiB.
 * - A get of an unchanged store makes no system call. Within a process one
 *   thread uses the store; processes need no locks of their own.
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

/* The value of key; never NULL: an absent (or NULL) key reads as "", a
 * writable one-byte buffer emptied again on every absent read. The text stays
 * valid and in place until that key is changed or unset (by any process);
 * changes of other keys do not move it. */
ZELT_NVRAM_API char *zeltNvramConfig_get(const char *key);
/* Stores value under key ("" stores an empty value); value may point into
 * the store (set(k, get(k))). 0, or -1 on failure: NULL or empty key, a key
 * with '=' or a line end, a key or value too long, NULL value, store full or
 * not writable. */
ZELT_NVRAM_API int zeltNvramConfig_set(const char *key, const char *value);
/* Nonzero when the value as zeltNvramConfig_get gives it equals text, so
 * match(key, "") tests for an unset or empty key. 0 for a NULL text. */
ZELT_NVRAM_API int zeltNvramConfig_match(const char *key, const char *text);
/* Nonzero when the key holds a value different from text; 0 when equal, when
 * the key is absent (an absent key holds no value to differ) or text is NULL. */
ZELT_NVRAM_API int zeltNvramConfig_invmatch(const char *key, const char *text);
/* Nonzero when the key is present (also with an empty value). */
ZELT_NVRAM_API int zeltNvramConfig_exist(const char *key);
/* Removes the key (an absent key is no error). 0, or -1 for an invalid key
 * or a store that cannot be written. */
ZELT_NVRAM_API int zeltNvramConfig_unset(const char *key);
/* Copies the value into buf as text of at most size bytes with its
 * terminator (truncated to size - 1 bytes); an absent key gives "". Returns
 * the value's full length (0 when absent), or -1 for a NULL buf or a size
 * below 1 (nothing written) or a NULL key (buf holds ""). */
ZELT_NVRAM_API int zeltNvramConfig_read(const char *key, char *buf, int size);
/* Commits the current state to the persistent image: temp file in the same
 * folder (created when missing), fsync, rename, fsync of the folder. 0 or -1. */
ZELT_NVRAM_API int zeltNvramConfig_save(void);

/* A number that changes whenever the store's contents may have changed, by
 * this or any other process: callers that keep values derived from
 * settings read them again only when it differs from the one they kept
 * (0 means "unknown": read again). No system call on an unchanged store. (This tree's store only: a program
 * that must also run with another NVRAM library declares it weak and reads
 * the settings at every call where it is missing.) */
ZELT_NVRAM_API unsigned long zeltNvramConfig_generation(void);

/* Calls fn for every key in byte order of the keys, over a copy taken at the
 * call (fn may change the store); stops early when fn returns nonzero.
 * Returns the number of keys visited (fn may be NULL: then the key count),
 * or -1 when the store cannot be read (fn is not called).
 * Used by the `nvram show` command. */
ZELT_NVRAM_API int zeltNvramConfig_foreach(int (*fn)(const char *key, const char *value, void *ctx),
					   void *ctx);

#ifdef __cplusplus
}
#endif

#endif
