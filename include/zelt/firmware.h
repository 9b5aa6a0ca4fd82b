/* Firmware check, download and upgrade state.
 *
 * Status files ("/tmp/fw_*_status", "/tmp/device_info_*", ...) hold one
 * decimal number and a line end and are replaced whole. Download result
 * codes come from "/tmp/wget-checkfw-response-code", check results from
 * "/tmp/fw_check_base_result_callback"; "/tmp/upgrade.tmp" marks the flash
 * write. The root-file-system record is the 0x20000-byte block of the
 * "latest_rootfs" partition: "RTFS", the image index (32-bit little-endian),
 * then 0xFF. Texts returned as char * live in process-wide buffers until
 * the next call of the same function.
 */
#ifndef ZELT_FIRMWARE_H
#define ZELT_FIRMWARE_H

#include "zelt/api.h"

/* The capacity gen_ftp_url assumes of its output, terminator included. */
#define ZELT_FTP_URL_SIZE 512

ZELT_BEGIN_DECLS

/* Writes n as the file's whole content ("%d\n"). 0, or -1 when it cannot. */
ZELT_API int set_fw_check_status(const char *path, int n);
/* The number in the file's first line; -1 for an empty first line (or a
 * NULL path); a missing file is created holding 0 and 0 is returned. */
ZELT_API int get_fw_check_status(const char *path);
/* The five firmware-check files to 0, NVRAM "new_firmware_integrity" to "". */
ZELT_API void reset_all_fw_check_status(void);
/* The six device-information check files to 0. */
ZELT_API void reset_all_device_info_check_status(void);
/* Replaces the file's content with text (no line end added). */
ZELT_API void set_new_fw_releaseNote(const char *path, const char *text);
/* First line of the file without its line end into buf (4,096 bytes); ""
 * when the file is missing. */
ZELT_API void get_new_fw_releaseNote(const char *path, char *buf);
/* buf cleared, then the file's first line without its line end, at most
 * size - 2 characters. 0; -1 for a NULL argument or size <= 0. */
ZELT_API int get_new_fw_release_note(const char *path, char *buf, int size);
/* Removes leading and trailing spaces in place (other blanks stay);
 * returns text (NULL stays NULL). */
ZELT_API char *trim_(char *text);
/* "V" and the trimmed first line of /etc/version (at most 30 characters of
 * it), or "V0.0.0.0" when the file is missing. 32-byte buffer. */
ZELT_API char *getSWVersion(void);
/* Trimmed first line of /etc/odm_version (at most 31 characters), or
 * "0.0.0" when the file is missing. 32-byte buffer. */
ZELT_API char *getODMVersion(void);
/* The update service's region folder for NVRAM "sku_name" ("us", "ca",
 * ...; "ww" for any other and whenever flag is non-zero). */
ZELT_API char *get_firmware_update_folder(int flag);
/* "ww" into a (3 bytes at least), "" into b; NULL buffers are skipped. */
ZELT_API void get_country_code(char *a, char *b);
/* NVRAM "product_name" when set, else the hardware version (getHWVersion);
 * at most 63 characters. */
ZELT_API char *gen_product_name(void);
/* 1 when NVRAM "hwver" equals getHWVersion()'s text, else 0. */
ZELT_API int isTriBand(void);

/* The number in "/tmp/wget-checkfw-response-code"; -1 when missing. */
ZELT_API int DL_ReadErrorCode(void);
/* The number in "/tmp/fw_check_base_result_callback"; -1 when missing. */
ZELT_API int get_check_fw_responseCode(void);
/* The download code of a wget/ftpc log: the first table text found decides
 * each line (lines read in pieces of 510 characters); 0x93 saved, 0x92
 * progress (reading goes on), 0x94/0x95/0x98/0x9B/0x9E failures, 0x9D for
 * no decision or a log that cannot be opened. Appends the code to
 * "/tmp/dbg_log". */
ZELT_API int wget_download_errorCode(const char *log);
/* The result class 0-6 of DL_ReadErrorCode() (147 -> 0, 146 -> 5, ...). */
ZELT_API int get_DL_resErrorCode(void);

/* One ping to the search host (NVRAM "fw_ping_host"), one-second resolver
 * limits added to /tmp/dns/resolv.conf for it and the file restored after.
 * 0 when a reply came, else -1. */
ZELT_API int ping_ckeck(void);
/* Ping of the connectivity host (NVRAM "fw_ping_limit_host"), "-4" for
 * family 4, else "-6"; retried up to five times while no count was written.
 * 0 reachable, -1 not. */
ZELT_API int limit_ping_ckeck(int family);

/* Creates the upgrade marker "/tmp/upgrade.tmp". */
ZELT_API void create_upgrade_file(void);
/* Removes the marker ("rm /tmp/upgrade.tmp"). */
ZELT_API void remove_upgrade_file(void);
/* 1 while the marker exists, else 0. */
ZELT_API int check_upgrade_status(void);
/* Creates the marker, stops the services that hold files open, signals
 * heartbeat (SIGUSR1) and sleeps a second. 0. */
ZELT_API int prepare_write_firmware(void);
/* Sets "fw_upgrading", stops services, daemons (mode 0 keeps httpd, 1
 * miniupnpd, 2 check_fw), unloads modules, signals heartbeat, sleeps two
 * seconds, dumps the state to /dev/console. The last command's status. */
ZELT_API int remove_running_modules(int mode);
/* 1 when the root-file-system record holds "RTFS" and index 1, else 0. */
ZELT_API int get_current_load_firmware(void);
/* Writes the record for index; the flash write's result (0 or -1). */
ZELT_API int set_current_load_firmware(int index);
/* Local time "%Y_%m.%d_%H:%M:%S" into "firmwareLastUpdat" and
 * "aws_fw_last_upgrade_time" and committed; before 2006 (clock not set)
 * "firmwareLastUpdat" is emptied, not committed. */
ZELT_API void set_firmwareLastUpdatTime(void);

/* The background download command "ftpc SERVER -d DIR -u USER -p PASSWORD
 * -f FILE -s SAVE &", each value one quoted shell word, into out (at most
 * size - 2 characters); the save path (c when it starts with '/', else
 * "/a/b/c" of the non-empty parts) into save. 0; -1 with out emptied for
 * shell characters ;<>"'%`\ in user or dir, a missing or empty argument,
 * or a command or save path that does not fit. */
ZELT_API int gen_ftpc_cmd(char *out, int size, const char *server, const char *dir, const char *user, const char *password, const char *file, const char *a, const char *b, const char *c, char *save, int save_size);
/* "ftp://FIRST:SECOND" HOST and the path built as for gen_ftpc_cmd into out
 * (ZELT_FTP_URL_SIZE bytes). 0; -1 with out emptied for missing arguments,
 * an empty host or c, or a URL that does not fit. */
ZELT_API int gen_ftp_url(char *out, const char *host, const char *first, const char *second, const char *a, const char *b, const char *c);

/* Starts "qzFifo A B [N] &" (N only when non-zero; values quoted); a line
 * of more than 63 characters is not run. */
ZELT_API void initial_qzfifo(const char *a, const char *b, unsigned n);
/* 1 when a qzFifo process for name shows in ps, else 0. */
ZELT_API int qzfifo_is_running_or_not(const char *name);
/* Number of differing bytes of two files of equal size (0: identical); 1
 * when a file cannot be examined or opened, or the sizes differ. Reports on
 * /dev/console and in "/tmp/dbg_log". */
ZELT_API int compare_two_binary_files(const char *a, const char *b);
/* The comparison tool's usage line on /dev/console. */
ZELT_API void usage(void);
/* 1 when the telnet-enabling daemon is to be started ("te_test_mode",
 * "sku_name", "gui_region", "wla_region"), else 0. */
ZELT_API int need_to_run_telnetenabled(void);

ZELT_END_DECLS

#endif
