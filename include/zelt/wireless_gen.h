/* Wireless configuration of the mesh access-point mode: the UCI package
 * "wireless" (radio sections wifi0-wifi3, the interface sections of each
 * band), regulatory board data, the backhaul channel and mode defaults, NSS
 * offload files, airtime fairness and the manufacturing mode. UCI writes are
 * saved changes; the generation commits at its end (config_ezmesh_params).
 *
 * Interfaces of the generation (index: name, network, role):
 *   0-3  ath00 lan fronthaul, ath01 lan monitor, ath02 backhaul, ath03 guest
 *   4-6  ath1 lan fronthaul, ath11 lan monitor, ath12 guest
 *   7    ath2 backhaul
 *   8-10 ath3 lan fronthaul, ath31 lan monitor, ath32 guest (6 GHz boards) */
#ifndef ZELT_WIRELESS_GEN_H
#define ZELT_WIRELESS_GEN_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* The whole generation: board data, the base package once per boot, NSS
 * files, the mesh tool, every band, the mesh packages and the commit. In
 * manufacturing test mode ("te_test_mode" "1") the manufacturing script
 * instead, and the mesh daemons off. 0. */
ZELT_API int convert_wlan_params(void);
/* Announces itself on /dev/console and converts the native NVRAM keys to the
 * management dialect (convert_nvram_to_qndl_nvram). 0. */
ZELT_API int convert_wlan_params_boot(void);
/* Radio section "wifi<radio>" of one band and its interface sections from
 * index first; the next free index (first itself, nothing written, for a
 * negative first). */
ZELT_API int config_wlan_param_ezmesh_2g_ap(int radio, int first);
ZELT_API int config_wlan_param_ezmesh_5gl_ap(int radio, int first);
ZELT_API int config_wlan_param_ezmesh_5gh_ap(int radio, int first);
ZELT_API int config_wlan_param_ezmesh_6g_ap(int radio, int first);
/* Copies the regulatory board data of "wla_region" into the board and the
 * radio folders under /lib/firmware; the last copy's wait status (a failed
 * copy is reported on standard error). */
ZELT_API int load_qcawifi_boardData(void);
/* NVRAM defaults of the MLO backhaul channels, mode and puncturing by
 * platform and region; nothing with "wlg_mode_skipped" "1". 0. */
ZELT_API int setDefaultMLOBHChannelAndMode(void);
/* Writes (or, with NVRAM "wireless.qcawifi.nss_wifi_olcfg" "0", removes) the
 * NSS offload files under /lib/wifi; the last command's wait status, 0 when
 * skipped ("wireless.qcawifi.nss_wifi_olcfg.skipped" "1"). */
ZELT_API int set_wlan_nss_wifi_olcfg(void);
/* "wireless.qcawifi.atf_mode" from "enable_atf_qca"; the last write's
 * result. */
ZELT_API int set_wlan_atf(void);
/* Runs the manufacturing script with "hwver" as one argument and "sta"
 * (station nonzero) or "ap"; its wait status, -1 when the script is
 * missing (reported). */
ZELT_API int config_mfg_wifi(int station);

ZELT_END_DECLS

#endif
