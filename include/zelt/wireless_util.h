/* Wireless utility interface: country codes, region predicates, extender-mode
 * key naming, security-type names, wireless-extension queries, band and role
 * to interface, fixed capability answers, operating-mode switches, and the
 * stubs kept for callers written for other chip families.
 *
 * Bands of the queries: 1 2.4 GHz, 2 5 GHz, 4 5 GHz high, 8 6 GHz, 16 second
 * 6 GHz, 48 both 6 GHz. Bands of the key naming: 2 is 5 GHz, any other value
 * 2.4 GHz. */
#ifndef ZELT_WIRELESS_UTIL_H
#define ZELT_WIRELESS_UTIL_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

struct iwreq;

/* ---- country and region (the table of 29 rows, by NVRAM "wla_region") ---- */

/* QCA country code (ISO 3166 numeric) of the row of "wla_region", searched
 * from row 1; 840 when none. */
ZELT_API int shared_get_qcawifi_countrycode(void);
/* Three-letter name of that row ("USA" when none) into out (4 bytes
 * suffice); returns out, NULL for a NULL out. */
ZELT_API char *shared_get_countryname(char *out);
/* Region of the first row whose two-letter code (a 2-character name) or
 * three-letter name (other names) equals name; 11 when none matches, the
 * region found is 0, or name is NULL. */
ZELT_API int shared_get_qcawifi_countrycode_by_countryname(const char *name);
/* Two-letter code and three-letter name ("PAS" given as "CAN") of the first
 * row of region into code and name (4 bytes each suffice). 0; -1 when no
 * row matches or an output is NULL (nothing copied). */
ZELT_API int shared_get_countrynameall_by_countrycode(int region, char *code, char *name);
/* Region predicates: 1 or 0. */
ZELT_API int isNotSupportBandFourRegion(int region);
ZELT_API int isNotSupport6GBandSixRegion(int region);
/* 1 when "sku_name" is "AP" and the model offers region as an APS region. */
ZELT_API int shared_check_is_APS_region(int region);

/* ---- extender-mode key naming: prefix + field + suffix ---- */

/* Prefix (10 bytes suffice) and suffix (3 bytes) of band and role from the
 * current mode texts ("ap_mode_cur", "sta_band_cur", "ap_band_cur"). 0; -1
 * for a NULL output or an invalid station/access-point band (warning on
 * standard error; nothing written). */
ZELT_API int get_cur_prefix_suffix(int band, int role, char *prefix, char *suffix);
/* The same from the pending texts ("ap_support_mode", "sta_band",
 * "ap_band"); "temp_" is appended to a non-empty prefix. */
ZELT_API int get_tmp_prefix_suffix(int band, int role, char *prefix, char *suffix);
/* out = prefix + field + suffix (NULL parts read as ""); out must hold all
 * three. Returns out (NULL for a NULL out). */
ZELT_API char *set_nvram_name(const char *prefix, const char *suffix, const char *field, char *out);
/* Sets the key of field for band and role, from the current (pending 0) or
 * pending mode texts, to value; its name (at most 255 characters) goes to
 * name when given. 0; -1 for a NULL field or value, a failed naming, an
 * empty prefix, or a key the store refuses. */
ZELT_API int set_wlan_setting(int band, int role, const char *field, const char *value, int pending, char *name);
/* The value of that key (the store's text); "" on the same failures. */
ZELT_API char *get_wlan_setting(int band, int role, const char *field, int pending, char *name);
/* Copies the ten extender fields from the keys named by the first mode texts
 * to those named by the second, for (band, role) (1,1), (1,2), (2,1), (2,2).
 * 0, or -1 for a NULL text or a failed naming. */
ZELT_API int convert_mode_params(const char *mode1, const char *sta1, const char *ap1, const char *mode2, const char *sta2, const char *ap2);
/* WEP key length of a key-size index: "1" 5, "2" 13, "3" 16, else 0. */
ZELT_API int idxStrToLen(const char *index);

/* ---- wireless-extension queries ----
 * Interface names: 1-15 characters, not "." or "..", without '/', present
 * under /sys/class/net. */

/* Copies ifname into req and issues request on an AF_INET datagram socket.
 * 0; -1 for a refused name, a NULL req or a failed request. */
ZELT_API int iwpriv_ioctl(const char *ifname, int request, struct iwreq *req);
/* The SSID (the request is made twice) into buf, terminated within size.
 * 0; -1 (buf "" when size >= 1). */
ZELT_API int wlan_cli_get_ap_ssid(const char *ifname, char *buf, int size);
/* Sets the SSID of length 1-32 bytes (no byte read past a shorter text's
 * end). 0 or -1. */
ZELT_API int wlan_cli_set_ap_ssid(const char *ifname, const char *ssid, int length);
/* The 6-byte access-point address into out (size at least 6). 0; -1, with
 * "***func(line):ioctl failed!!" on standard output once the request ran. */
ZELT_API int wlan_cli_get_ap_bssid(const char *ifname, unsigned char *out, int size);
/* The same into out; the failure line goes to /dev/console; with
 * "DBGP_SHARED" "1" the address is printed on standard error. */
ZELT_API int wlan_cli_get_conn_status(const char *ifname, char *out, int size);
/* 1 when the interface of (band, 16) has an SSID and a non-zero access-point
 * address, else 0. */
ZELT_API int wlan_cli_is_assoc(int band);
/* Interface of band and role: get_platform_param's text (valid until its
 * next call) or a static "". */
ZELT_API char *get_wlan_ifname(int band, int role);

ZELT_END_DECLS

#endif
