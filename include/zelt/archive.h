/*
 * Small files kept inside NVRAM: a file or directory is packed with tar and
 * gzip into /tmp/FTN.gz and stored as upper-case hex in the keys
 * "<prefix>_0", "<prefix>_1", ... (1,792 archive bytes per key, at most 50
 * keys, so an archive of at most 89,600 bytes). Paths reach the shell as one
 * literal word each. Messages begin with "[function line]".
 */
#ifndef ZELT_ARCHIVE_H
#define ZELT_ARCHIVE_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* The size of the file in bytes, 0 when it cannot be stat'ed (or is empty,
 * or path is NULL); sizes past INT_MAX read as INT_MAX. */
ZELT_API int FileExist(const char *path);

/* Replaces archive with a gzip tar of source ("tar czvf"); returns the new
 * archive's size, 0 when it is missing. */
ZELT_API int FileCompress(const char *source, const char *archive);

/* Unpacks archive below / ("tar xzvf ... -C /"). 1 when tar succeeded, 0
 * when the archive is missing or tar failed. */
ZELT_API int FileDecompress(const char *archive);

/* Packs path and stores the archive under prefix, then commits NVRAM. Chunk
 * keys of a longer earlier archive are unset, so the keys always hold
 * exactly the new archive. 0 on success, -1 when path is missing, the
 * archive cannot be made, is over 89,600 bytes, or a key cannot be set. */
ZELT_API int FileToNvram(const char *path, const char *prefix);

/* Unsets "<prefix>_0", "_1", ... while the key exists (at most 50), then
 * commits. Returns the number of keys unset, -1 for a NULL prefix. */
ZELT_API int FileToNvram_clear(const char *prefix);

/* Restores the archive stored under prefix: decodes the chunks from _0 up
 * to the first empty or missing one into /tmp/FTN.gz, byte for byte, and
 * unpacks it. The chunk keys are unset (not committed) only once the
 * archive unpacked. A chunk that is not hex pairs (odd length, a non-hex
 * character, over 3,584 characters) refuses the whole restore and leaves
 * every key as it was. 1 when restored, 0 when "<prefix>_0" does not exist,
 * -1 on failure. */
ZELT_API int NvramToFile(const char *prefix);

ZELT_END_DECLS

#endif
