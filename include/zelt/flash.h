/* MTD, NAND and eMMC partition access.
 *
 * Partitions are found by name in /proc/mtd (MTD units) or in
 * /tmp/mmc_parts (eMMC units, one "mmcblk0pN:PARTNAME=..." line per slot
 * 1-31). The unit's flash kind is cached for all processes in the POSIX
 * shared-memory object "/partition_check_shm" (1 eMMC, 0 NAND).
 * Lengths are byte counts; a negative length is refused with -1.
 */
#ifndef ZELT_FLASH_H
#define ZELT_FLASH_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* Opens /dev/mtdN of the first /proc/mtd line containing name anywhere;
 * when none does, opens name itself as a path. Descriptor or -1. */
ZELT_API int mtd_open(const char *name, int flags);
/* N of the /proc/mtd partition named exactly name; -1 when none. */
ZELT_API int shared_get_mtd_index(const char *name);
/* Opens /dev/mtdN for shared_get_mtd_index(name); -1 when it fails. */
ZELT_API int shared_mtd_open(const char *name, int flags);
/* Copies "/dev/mtdblockN" of the "brcmnand" partition into buffer (length
 * with the NUL). 0, or -1 (buffer unchanged) when there is none or it does
 * not fit. */
ZELT_API int GetBrcmnamdFsPath(char *buffer, int length);

/* Writes /tmp/mmc_parts (one line per slot 1-31, by a shell loop). 0. */
ZELT_API int shared_gen_mmc_index(void);
/* The slot number of the last /tmp/mmc_parts line containing name
 * (generating the file when missing); -1 when none. */
ZELT_API int shared_get_mmc_index(const char *name);
/* Creates "/partition_check_shm" (exclusively) with 1 when /dev/mmcblk0 can
 * be opened, else 0. 0, or -1 when it cannot be created (or exists). */
ZELT_API int detect_partition_type(void);
/* 1 for an eMMC unit, 0 for NAND; -1 when the cache does not exist after
 * eleven attempts or cannot be opened. */
ZELT_API int get_partition_type(void);
/* eMMC unit: "/dev/mmcblk0pN" of name into out (at most out_length bytes),
 * returns 1. Otherwise the result of get_partition_type (out untouched);
 * 0 for an empty or NULL name. */
ZELT_API int get_specified_partition(char *out, int out_length, const char *name);

/* Reads length bytes from the partition named name, erase block by erase
 * block from offset 0, skipping bad blocks. 0, or -1 (a block that could not
 * be read is reported; the rest is still read). Never writes past
 * buffer[length-1]. */
ZELT_API int nand_mtd_read(const char *name, void *buffer, int length);
/* Erases and programs the partition named name with length bytes (a whole
 * number of pages), skipping bad blocks; a block whose write fails with EIO
 * is marked bad and its data goes to the next block. 0, or -1 (also when
 * the partition has no room left for all of the data). */
ZELT_API int nand_mtd_write(const char *name, const void *buffer, int length);
/* device containing "mtd" (any case): MTD mode (whole pages, bad blocks
 * skipped, each block unlocked and erased before it is written); otherwise a
 * block device, zeroed with dd, then written at offset 0. 0 or -1. */
ZELT_API int mtd_write(const char *device, const void *buffer, int length);
/* Unlocks and erases every good erase block of the partition mtd_open(name)
 * finds. 0 or -1. */
ZELT_API int mtd_erase(const char *name);
/* Copies the first 131,072 bytes of path into buffer through a read-only
 * mapping. 0, or -1 (also when path is shorter than that). */
ZELT_API int read_mtd_data(void *buffer, const char *path);
/* The same for length bytes. */
ZELT_API int read_mtd(void *buffer, const char *path, int length);

/* Flash usage from df, in 1K blocks. */
ZELT_API float GetBrcmnandAvaliableMemorySize(void);
ZELT_API float GetNandFlashSize(void);
/* out[0] total, out[1] available of /overlay; 0, or -1 with out untouched. */
ZELT_API int GetNandFlashSize2(float *out);

ZELT_END_DECLS

#endif
