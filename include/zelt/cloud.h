/* Cloud agent data, the cloud's device-location service and time sync,
 * and diagnostic log collection.
 *
 * Agent values come from NVRAM, or through the configuration tool "d2"
 * ("hubagentcfg[0].<item>") on units that have it. Requests to the
 * device-location service run curl over HTTPS with the certificate checked;
 * headers and body travel in 0600 files, never on the command line. The
 * service's base addresses and the claim URLs are NVRAM settings
 * ("nimbus_location_url[_dev|_qa]", "nimbus_claim_url[_dev|_qa]").
 * Files: "/tmp/nimbus_syncTime", "/tmp/nimbus_wanip_file",
 * "/tmp/nimbus_sync_once_file", "/tmp/timesync", "/tmp/atd.log".
 * Texts in the records are NUL-terminated, at most 31 characters.
 */
#ifndef ZELT_CLOUD_H
#define ZELT_CLOUD_H

#include <stdint.h>

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* The syncTime answer. */
struct nimbus_sync_info {
	char type[32];
	int32_t timestamp;   /* seconds since 1970 */
	int32_t zoneOffset;  /* seconds east of UTC */
};

/* The resolve answer: where the unit's public address is. */
struct nimbus_wan_info {
	char type[32];
	char country[32];
	char timeZone[32];
	int32_t zoneOffset;
	char region[32];
	char city[32];
	char zip[32];
	char ip[32];
	char isp[32];
};

/* A country code and the index of its time zone. */
struct nimbus_geo_zone {
	char code[4];
	int32_t index;
};

/* CA, the US and its territories, TW, AU, NZ, JP, KR, IN, HK, SG, AE. */
ZELT_API extern struct nimbus_geo_zone zone_by_geo[17];

/* which: 1 agent ID, 2 claim code, 3 advisor URL, 4 registered, 5 claimed.
 * NVRAM without /usr/bin/d2, else the first line of "d2 -s <path>"; at most
 * size - 1 characters into out. Other which, NULL out or size <= 0: out
 * untouched. */
ZELT_API void getHubagentInformation(int which, char *out, int size);
/* Empties out (512 bytes); with /usr/bin/d2 and a path, the first line of
 * "d2 -s PATH" (at most 511 characters) into out and 1; else 0. */
ZELT_API int nimbus_zeltD2Config_get(const char *path, char *out);
/* 1 when the configuration daemon /usr/bin/d2d exists. */
ZELT_API int nimbus_is_dal_supported(void);
/* Agent values: through d2 when nimbus_is_dal_supported(), else NVRAM; at
 * most size - 1 characters. 0 (nothing written for NULL out or size <= 0). */
ZELT_API int nimbus_get_hubagent_id(char *out, int size);
ZELT_API int nimbus_get_hubagent_claimed(char *out, int size);
ZELT_API int nimbus_get_hubagent_claim_code(char *out, int size);
ZELT_API int nimbus_get_hubagent_registered(char *out, int size);
ZELT_API int nimbus_get_vanto_remote_url(char *out, int size);
/* 0: the unit's agent is never taken for a non-production stage. */
ZELT_API int isHubagentNotProdStage(void);

/* The syncTime request into file (only with NVRAM "RA_enable" "1" and when
 * the file does not exist yet). The request's wait status; 0 when not
 * made. */
ZELT_API int nimbus_get_wan_info(const char *file);
/* Parses a syncTime answer; 1 when type, timestamp and offset were found. */
ZELT_API int nimbus_parsesyncTimeInformation(struct nimbus_sync_info *info, const char *file);
/* Parses a pretty-printed resolve answer line by line; 1 once read, 0 for a
 * missing or empty file. */
ZELT_API int nimbus_parseWANInformation(struct nimbus_wan_info *info, const char *file);
/* The resolve request into "/tmp/nimbus_wanip_file" (needs agent ID and
 * claim code; NVRAM "nimbus_fake_ip" is sent as the consumer address). */
ZELT_API void nimbus_get_wan_info_from_nimbus(void);
/* At most 1,023 bytes of "/tmp/nimbus_wanip_file" and a terminator into out
 * (1,024 bytes). 0, or -1 when the file cannot be opened. */
ZELT_API int nimbus_get_content(char *out);
/* JSON resolve answer into info (non-empty texts and the offset); text that
 * is not JSON makes the answer file go. */
ZELT_API void nimbus_parse_content(const char *text, struct nimbus_wan_info *info);
/* Clears info, then fills it from the answer file. */
ZELT_API void nimbus_get_wan_info_from_file(struct nimbus_wan_info *info);
/* 1 when "/tmp/nimbus_wanip_file" exists. */
ZELT_API int nimbus_check_file_exists_or_not(void);
/* Asks the service when no answer is kept or refresh is 1, then fills info. */
ZELT_API void nimbus_get_wan_ip_info(int refresh, struct nimbus_wan_info *info);
/* Writes "1\n" into the file. */
ZELT_API void nimbus_create_sync_file(const char *path);
/* 1 when "/tmp/nimbus_sync_once_file" exists. */
ZELT_API int nimbus_check_sync_once_file(void);
/* Time-zone index of the country in zone_by_geo; 0 when not listed; -1 for
 * an empty text. */
ZELT_API int nimbus_check_geo_region(const char *country);
/* Board-data geo flag "1" / "0"; without one, 1 for "sku_name" PA, NA, US,
 * CA or AP. */
ZELT_API int nimbus_support_geo_location(void);
/* Adds a time-sync line to "/tmp/atd.log" (past 10 MiB, at the NVRAM offset
 * "atd_log_offset"). */
ZELT_API void sendATDLog(void);
/* Time and zone from the cloud: 1 nothing to do, 2 no usable answer, 3 the
 * clock and/or the zone handled. "time_state" becomes "Cloud" only when the
 * clock was set. */
ZELT_API int start_active_autoTimeZone_detect(int wan_up);

/* Starts a debug-log capture; -1 when "/sbin/qndllog_start" is missing,
 * else the wait status of starting it. */
ZELT_API int debugLogCollectStart(void);
/* Stops the capture and zips it with a system report into path; the NVRAM
 * commit's result, or -1 when the archive command would pass the 1,279
 * characters of doSystem (then no archive, the rest still runs). */
ZELT_API int debugLogCollectSave(const char *path);
/* Records a user-requested reboot with its reason in the analytics store.
 * The last command's wait status. */
ZELT_API int RA_reboot_reason(int reason);

ZELT_END_DECLS

#endif
