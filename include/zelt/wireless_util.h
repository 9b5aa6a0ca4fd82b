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

/* ---- security-type names (other texts copied unchanged; every result cut
 * to 31 characters, so 32-byte outputs suffice) ---- */

/* "WPA2-PSK" -> "WPA2-PSK[AES]", "WPA-AUTO-PSK" ->
 * "WPA-PSK[TKIP]+WPA2-PSK[AES]", "WPA3-Personal" -> "WPA3-Personal[SAE]".
 * Returns out (NULL for a NULL out; a NULL type gives ""). */
ZELT_API char *convertSecuTypeFullName(const char *type, char *out);
/* "WPA-AUTO-PSK" -> "WPA/WPA2-Personal", "WPA2-PSK" -> "WPA2-Personal",
 * "WPA3-Personal" -> "WPA3-Personal", "WPA2-WPA3-MIXED" -> "WPA2/WPA3-Personal". */
ZELT_API void convertNvramSecuTypeToSoapSecuType(const char *type, char *out);
/* The reverse of the above; returns out. */
ZELT_API char *convertSoapSecuTypeToNvramSecuType(const char *type, char *out);

/* ---- fixed capability answers ---- */

/* Each given output of a..e set to 1, rx and tx to 2 ("2x2"). 0. */
ZELT_API int get_wlan_mode_param(int band, int *a, int *b, int *c, int *d, int *e, int *rx, int *tx);
/* Entry index (0-15) of the mode capability table; 0 for other indexes. */
ZELT_API int get_wlan_mode_cap(int index);
/* Bandwidth capability: b 1 -> 14, 2 or 3 -> 30, 0 -> 6 (a 1) or 2; else 0. */
ZELT_API int get_wlan_bw_cap(int a, int b);
/* The radio's channel is not known here: channel 0, first 0, width 4 and
 * -1; -1 also for a NULL or empty name or a NULL output (nothing written). */
ZELT_API int get_wlan_op_channels(const char *ifname, int *channel, int *first, int *width);

/* ---- operating mode, access-point mode, WPS ---- */

/* Wired (nonzero) or wireless operating mode in NVRAM ("wire_mode",
 * "nat_mode", "wl_rpt_wlanstate2", "dhcp_server_mac"); the switch is
 * announced on standard error. 0. */
ZELT_API int setup_opmode(int wired);
/* apply nonzero: "wire_mode" follows "enable_ap_mode". Zero: the staged
 * "temp_enable_ap_mode" and, for a static AP-mode LAN, the staged
 * "lan_*_tmp" keys replace their settings and are removed (a key that was
 * not staged keeps its setting). 0. */
ZELT_API int apply_ap_mode_settings(int apply);
/* WPS state keys back to idle. */
ZELT_API void wps_nvram_reset(void);
/* "iwpriv <ifname> set WscStop=1" (the name one literal shell word). 0; -1
 * for a NULL name. */
ZELT_API int wps_stop(const char *ifname);
/* acl_add_entry_by_band for bands 1 and 2: -1 when either fails, else 0. */
ZELT_API int acl_add_entry(const char *mac);

/* ---- stubs: no effect, a fixed result (0 unless noted) ---- */
ZELT_API int get_wlan_mode(void);
ZELT_API int is_wps_monitor_up(void);
ZELT_API int should_stop_wps(void);
ZELT_API int is_secure_wl(void);
ZELT_API int send_wps_led_cmd(void);
ZELT_API int gen_random_ssid_passphrase(void);
ZELT_API int gen_random_ssid_passphrase_for_dual_radio(void);
ZELT_API int set_led_settings(void);
ZELT_API int get_mac_table(void);
ZELT_API int get_mac_table_num(void);
ZELT_API int get_mac_list(void);
ZELT_API int get_wlan_assoclist(void);
ZELT_API int get_sta_info(void);
ZELT_API int get_dfs_block_ch(void);
ZELT_API int get_dfs_block_ch_time(void);
ZELT_API int is_dfs_block_ch_channel(void);
ZELT_API int get_ap_signal_strength(void);
ZELT_API int start_site_survey(void);
ZELT_API int wait_site_survey(void);
ZELT_API int get_site_survey_result(void);
ZELT_API int set_wifi_band(void);
ZELT_API int wlan_ap_check_2g_assoclist(void);
ZELT_API int wlan_ap_check_5g_assoclist(void);
ZELT_API int is_check_pass_up(void);
ZELT_API int wlan_cli_disconnect(void);
ZELT_API int wlan_cli_prepare_join_network(void);
ZELT_API int wlan_cli_get_param(void);
ZELT_API int wlan_cli_connect(void);
ZELT_API int clean_or_set_nvram(void);
ZELT_API int wlan_cli_restart(void);
ZELT_API int wlan_cli_do_assoc(void);
ZELT_API int wlan_cli_check_assoc(void);
ZELT_API int wlan_cli_assoc_network_common(void);
ZELT_API int wlan_cli_assoc_network(void);
ZELT_API int wlan_cli_assoc_network_fast(void);
ZELT_API int wlan_ap_reload(void);
ZELT_API int wlan_cli_join_network(void);
ZELT_API int wlan_cli_finish_join_network(void);
ZELT_API int apcli_clean_specifi_bssid(void);
ZELT_API int apply_wlan_fast(void);
ZELT_API int set_mask_for_fast_restart_wlan(void);
ZELT_API int reconfig_wlan_fast(void);
ZELT_API int wps_set_setup_lock_param(void);
ZELT_API int wps_set_oob_param(void);
ZELT_API int wps_set_uuid(void);
ZELT_API int wps_pin_check(void);
ZELT_API int wps_set_pincode(void);
ZELT_API int wps_set_mode_enable(void);
ZELT_API int wps_get_mode_enable(void);
ZELT_API int wps_set_config_state(void);
ZELT_API int wps_get_config_state(void);
ZELT_API int getWscPeerInfo(void);
ZELT_API int getWscProfile(void);
ZELT_API int getAPPIN(void);
ZELT_API int getWscStatus(void);
ZELT_API int getCurrentWscProfile(void);
ZELT_API int getWscStatusStr(void);
ZELT_API int wps_convert_wsc_status(void);
ZELT_API int wps_get_status_str(void);
ZELT_API int wps_get_state(void);
ZELT_API int send_led_state_cmd(void);
ZELT_API int wps_get_sta_mac(void);
ZELT_API int wps_reconfig_wlan(void);
ZELT_API int wps_config_wlan(void);
ZELT_API int wps_stop_upnpd(void);
ZELT_API int restart8021XDaemon(void);
ZELT_API int wps_restart(void);
ZELT_API int check_conf(void);
ZELT_API int wps_addenrollee(void);
ZELT_API int wps_setup_lock(void);
ZELT_API int wps_enroll(void);
ZELT_API int acl_set_policy_by_band(int band, int policy);
ZELT_API int acl_set_policy(void);
ZELT_API int acl_add_entry_by_band(int band, const char *mac);
ZELT_API int acl_del_entry_by_band(int band, const char *mac);
ZELT_API int acl_del_entry(void);
ZELT_API int acl_clr_entry_by_band(int band);
ZELT_API int acl_clr_entry(void);
ZELT_API int get_band_if_type(void);
ZELT_API int is_radio_enable(void);
ZELT_API int wlan_disconnect_sta(void);
ZELT_API int preset_ap_mode(int enable);
ZELT_API int config_port_triggering_param2uci(void);
/* 1 */
ZELT_API int wlan_cli_is_enabled(void);
/* -1 */
ZELT_API int get_ack_sup_state(void);
ZELT_API int set_ack_sup_state(void);
/* no result */
ZELT_API void set_wifi_country_code(void);
ZELT_API void disconnectWithRootAP(void);
ZELT_API void connectWithRootAP(void);
ZELT_API void blockTrafficWithRootAP(void);
ZELT_API void unblockTrafficWithRootAP(void);
ZELT_API void ralink_shutdown_all_wifi(void);

ZELT_END_DECLS

#endif
