// Entry points kept for callers written for other chip families: on this
// platform they do nothing and return a fixed result (no NVRAM, file,
// command or system call).
#include "zelt/wireless_util.h"

extern "C" {

ZELT_API int get_wlan_mode(void) { return 0; }
ZELT_API int is_wps_monitor_up(void) { return 0; }
ZELT_API int should_stop_wps(void) { return 0; }
ZELT_API int is_secure_wl(void) { return 0; }
ZELT_API int send_wps_led_cmd(void) { return 0; }
ZELT_API int gen_random_ssid_passphrase(void) { return 0; }
ZELT_API int gen_random_ssid_passphrase_for_dual_radio(void) { return 0; }
ZELT_API int set_led_settings(void) { return 0; }
ZELT_API int get_mac_table(void) { return 0; }
ZELT_API int get_mac_table_num(void) { return 0; }
ZELT_API int get_mac_list(void) { return 0; }
ZELT_API int get_wlan_assoclist(void) { return 0; }
ZELT_API int get_sta_info(void) { return 0; }
ZELT_API int get_dfs_block_ch(void) { return 0; }
ZELT_API int get_dfs_block_ch_time(void) { return 0; }
ZELT_API int is_dfs_block_ch_channel(void) { return 0; }
ZELT_API int get_ap_signal_strength(void) { return 0; }
ZELT_API int start_site_survey(void) { return 0; }
ZELT_API int wait_site_survey(void) { return 0; }
ZELT_API int get_site_survey_result(void) { return 0; }
ZELT_API int set_wifi_band(void) { return 0; }
ZELT_API int wlan_ap_check_2g_assoclist(void) { return 0; }
ZELT_API int wlan_ap_check_5g_assoclist(void) { return 0; }
ZELT_API int is_check_pass_up(void) { return 0; }
ZELT_API int wlan_cli_disconnect(void) { return 0; }
ZELT_API int wlan_cli_prepare_join_network(void) { return 0; }
ZELT_API int wlan_cli_get_param(void) { return 0; }
ZELT_API int wlan_cli_connect(void) { return 0; }
ZELT_API int clean_or_set_nvram(void) { return 0; }
ZELT_API int wlan_cli_restart(void) { return 0; }
ZELT_API int wlan_cli_do_assoc(void) { return 0; }
ZELT_API int wlan_cli_check_assoc(void) { return 0; }
ZELT_API int wlan_cli_assoc_network_common(void) { return 0; }
ZELT_API int wlan_cli_assoc_network(void) { return 0; }
ZELT_API int wlan_cli_assoc_network_fast(void) { return 0; }
ZELT_API int wlan_ap_reload(void) { return 0; }
ZELT_API int wlan_cli_join_network(void) { return 0; }
ZELT_API int wlan_cli_finish_join_network(void) { return 0; }
ZELT_API int apcli_clean_specifi_bssid(void) { return 0; }
ZELT_API int apply_wlan_fast(void) { return 0; }
ZELT_API int set_mask_for_fast_restart_wlan(void) { return 0; }
ZELT_API int reconfig_wlan_fast(void) { return 0; }
ZELT_API int wps_set_setup_lock_param(void) { return 0; }
ZELT_API int wps_set_oob_param(void) { return 0; }
ZELT_API int wps_set_uuid(void) { return 0; }
ZELT_API int wps_pin_check(void) { return 0; }
ZELT_API int wps_set_pincode(void) { return 0; }
ZELT_API int wps_set_mode_enable(void) { return 0; }
ZELT_API int wps_get_mode_enable(void) { return 0; }
ZELT_API int wps_set_config_state(void) { return 0; }
ZELT_API int wps_get_config_state(void) { return 0; }
ZELT_API int getWscPeerInfo(void) { return 0; }
ZELT_API int getWscProfile(void) { return 0; }
ZELT_API int getAPPIN(void) { return 0; }
ZELT_API int getWscStatus(void) { return 0; }
ZELT_API int getCurrentWscProfile(void) { return 0; }
ZELT_API int getWscStatusStr(void) { return 0; }
ZELT_API int wps_convert_wsc_status(void) { return 0; }
ZELT_API int wps_get_status_str(void) { return 0; }
ZELT_API int wps_get_state(void) { return 0; }
ZELT_API int send_led_state_cmd(void) { return 0; }
ZELT_API int wps_get_sta_mac(void) { return 0; }
ZELT_API int wps_reconfig_wlan(void) { return 0; }
ZELT_API int wps_config_wlan(void) { return 0; }
ZELT_API int wps_stop_upnpd(void) { return 0; }
ZELT_API int restart8021XDaemon(void) { return 0; }
ZELT_API int wps_restart(void) { return 0; }
ZELT_API int check_conf(void) { return 0; }
ZELT_API int wps_addenrollee(void) { return 0; }
ZELT_API int wps_setup_lock(void) { return 0; }
ZELT_API int wps_enroll(void) { return 0; }
ZELT_API int acl_set_policy_by_band(int, int) { return 0; }
ZELT_API int acl_set_policy(void) { return 0; }
ZELT_API int acl_add_entry_by_band(int, const char *) { return 0; }
ZELT_API int acl_del_entry_by_band(int, const char *) { return 0; }
ZELT_API int acl_del_entry(void) { return 0; }
ZELT_API int acl_clr_entry_by_band(int) { return 0; }
ZELT_API int acl_clr_entry(void) { return 0; }
ZELT_API int get_band_if_type(void) { return 0; }
ZELT_API int is_radio_enable(void) { return 0; }
ZELT_API int wlan_disconnect_sta(void) { return 0; }
ZELT_API int preset_ap_mode(int) { return 0; }
ZELT_API int config_port_triggering_param2uci(void) { return 0; }

ZELT_API int wlan_cli_is_enabled(void) { return 1; }
ZELT_API int get_ack_sup_state(void) { return -1; }
ZELT_API int set_ack_sup_state(void) { return -1; }

ZELT_API void set_wifi_country_code(void) {}
ZELT_API void disconnectWithRootAP(void) {}
ZELT_API void connectWithRootAP(void) {}
ZELT_API void blockTrafficWithRootAP(void) {}
ZELT_API void unblockTrafficWithRootAP(void) {}
ZELT_API void ralink_shutdown_all_wifi(void) {}

} // extern "C"
