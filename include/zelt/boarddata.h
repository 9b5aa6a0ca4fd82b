/* Factory board-data records.
 *
 * The board data is a 65,536-byte image in the partition "board_data"
 * (/dev/mmcblk0pN on eMMC units, the MTD partition otherwise): fixed fields
 * in its first 32 KiB, tagged records (types 1-12) from offset 0x8000.
 * Every write reads the whole image, changes one field and writes the whole
 * image back; writers of several processes take turns on a lock, and a
 * write whose read of the image was incomplete writes nothing (-1).
 * Validation failures print their message and leave the flash unchanged.
 * A write returns the result of write_board_data: 0 on NAND, 65536 on eMMC.
 */
#ifndef ZELT_BOARDDATA_H
#define ZELT_BOARDDATA_H

#include <stdint.h>

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* The partition ("/dev/mmcblk0pN" or "board_data") into out (at most
 * length bytes); 1 for eMMC, else 0. */
ZELT_API int get_boarddata_partition(char *out, int length);
/* The 65,536-byte image into image (NAND: unreadable pages read as 0xFF).
 * 0, or -1 when the eMMC device cannot be read. */
ZELT_API int read_board_data(void *image);
/* Writes the whole image: eMMC 65536 (or -1), NAND 0 or -1. */
ZELT_API int write_board_data(const void *image);

/* Fixed fields. Reads return 0 or -1. */
ZELT_API int bd_read_board_id(char *out, int size);
ZELT_API int bd_write_board_id(const char *text);
ZELT_API int bd_read_eth_mac(unsigned char *first, unsigned char *second);
ZELT_API int bd_write_eth_mac(const unsigned char *first, const unsigned char *second);
/* out holds size + 1 bytes: a 32-character serial number comes back with
 * its terminator at out[32] for size 32. */
ZELT_API int bd_read_sn(char *out, int size);
/* At most 32 characters; on the KXD423 also "fw_setenv serial_number". */
ZELT_API int bd_write_sn(const char *text);
/* size counts characters as for bd_read_sn (out holds size + 1 bytes):
 * from size 8 on, the eight digits and the terminator at out[8], nothing
 * past it; -1 for a smaller size (nothing written) or when the stored PIN
 * is not eight digits ("PIN number not found!"). */
ZELT_API int bd_read_pin(char *out, int size);
/* Eight digits with a valid WPS checksum digit. */
ZELT_API int bd_write_pin(const char *text);
/* n bytes of the field (and what follows it, for n past 32). */
ZELT_API int bd_read_hwver(char *out, int n);
ZELT_API int bd_read_hwver_other(char *out, int n);
/* The 32-byte field from src: a shorter text is padded with NULs. */
ZELT_API int bd_write_hwver(const char *src);
ZELT_API int bd_write_hwver_other(const char *src);
/* The 16-bit bundle value (a uint16_t at out; size at least 2). */
ZELT_API int bd_read_bundle_data(void *out, int size);
ZELT_API int bd_write_bundle_data(const void *src);
/* The bundle's device type byte; 0 when the image cannot be read. */
ZELT_API int bd_read_bundle_dev_type(void);
/* The region code and its row of the region table (SKU, language, wireless
 * region, GMT offset); sizes at least 8, 32, 4 and 8. A code without a row
 * keeps the texts of row 0. */
ZELT_API int bd_read_sku_info(uint16_t *code, char *sku, int sku_size, char *language,
			      int language_size, char *wireless_region, int region_size, char *gmt,
			      int gmt_size);
/* Stores the region code, runs "fw_setenv region %04X", writes the image. */
ZELT_API int bd_write_sku_info(uint16_t code);

/* Tagged records: reads need the buffer's size (its last byte becomes NUL)
 * and check what was stored; set 2 and 3 choose the second and third
 * default credentials, any other value the first. */
ZELT_API int bd_read_ssid(char *out, int size, int set);
ZELT_API int bd_write_ssid(const char *text, int set);
ZELT_API int bd_read_passphrase(char *out, int size, int set);
ZELT_API int bd_write_passphrase(const char *text, int set);
ZELT_API int bd_read_httpsEnable(char *out, int size);
ZELT_API int bd_write_httpsEnable(const char *text);
ZELT_API int bd_read_sso(char *out, int size);
ZELT_API int bd_write_sso(const char *text);
ZELT_API int bd_read_geo(char *out, int size);
ZELT_API int bd_write_geo(const char *text);
ZELT_API int bd_read_als_lpl_data(char *out, int size);
ZELT_API int bd_write_als_lpl_data(const char *text);
ZELT_API int bd_read_hwrevision(char *out, int size);
ZELT_API int bd_write_hwrevision(const char *text);
ZELT_API int bd_read_xtrim(char *out, int size);
ZELT_API int bd_write_xtrim(const char *text);
/* The record reader and writer over a caller's 65,536-byte image (the
 * flash is not touched). Read: payload into out (at most size bytes), its
 * length into *length_out. 0 or -1. */
ZELT_API int bd_read_record_2(int type, void *out, const void *image, int *length_out, int size);
ZELT_API int bd_write_record_2(int type, const void *data, void *image, int length);

/* Region code from the boot-loader environment partition; 0 when none. */
ZELT_API int get_env_region(void);
ZELT_API int is_ru_region(void);
ZELT_API int is_china_specific_support(void);
ZELT_API int is_india_specific_support(void);
ZELT_API int is_russia_specific_support(void);

/* Device paths of the stored blocks cal_st_chksum checks. */
ZELT_API extern const char ml_mtd_rd_mapping[13][256];
/* Checksum of stored block index (0-12) into *out; 0 when it matches the
 * stored one, else -1. */
ZELT_API int cal_st_chksum(int index, uint32_t *out);

ZELT_END_DECLS

#endif
