/* Wireless restart and status: the regeneration and daemon restart after a
 * Wi-Fi change, the reconfiguration markers, the optional (guest) networks'
 * on/off state, radio status and channel, run-time modes, the interface
 * names of the 6 GHz and backhaul networks, interface flags, and the nominal
 * link rate of a band.
 *
 * Interface names are outside input: in shell lines each is one quoted
 * word, and a name holding '/' or equal to "." or ".." never builds a /sys
 * path. Bands of the link-rate functions: 1 2.4 GHz, 2 5 GHz (the whole band
 * on full-band platforms), 4 5 GHz high, 8 6 GHz, 16 second 6 GHz. */
#ifndef ZELT_WIRELESS_RESTART_H
#define ZELT_WIRELESS_RESTART_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* ---- restart and markers ---- */

/* Waits 30 s while a Wi-Fi script runs; regenerates the wireless package,
 * saves NVRAM, commits UCI; then by "Gui_wifi_fire": 1002/1052 guest
 * cloning, 1001/1006 repacd restart when "doWIFIReset" is "1" (then "0"),
 * else the wsplcd restart; clears the reconfiguration mark; the result of
 * set_backhaul_restart_status(0). */
ZELT_API int qca_restartWiFi(void);
/* The 2.4 GHz guest state ("wla_sec_profile_enable_3") to the ifdown option
 * of both guest sections (a section not found is skipped), commit, the
 * guest interfaces down (and up when on); 1002/1052 restart wsplcd. 0. */
ZELT_API int configGuestNeworkCloning(int code);
/* 1 when the process list shows a /sbin/wifi script or the repacd init
 * script, else 0 (also when the list cannot be read). */
ZELT_API int check_qca_wifi_process(void);
/* "config_wifi_in_progress" "1" (unless "config_wifi_in_progress_bypass"
 * is "1"); stop_hyd: killall hyd, 3 s pause. 0. */
ZELT_API int start_of_wifi_config(int stop_hyd);
/* restart_hyd: hyd restart; then "config_wifi_in_progress" "0" (unless
 * bypassed). 0. */
ZELT_API int end_of_wifi_config(int restart_hyd);
/* 1 while "config_wifi_in_progress" is "1", else 0. */
ZELT_API int is_wifi_under_config(void);
/* n into /tmp/log/backhaul_restart_status; the shell's status. */
ZELT_API int set_backhaul_restart_status(int n);
/* The number in that file; -1 for an empty first line; a missing file is
 * created with 0 and gives 0. */
ZELT_API int get_backhaul_restart_status(void);
/* Kind 1 SIGHUP, 2 SIGUSR1, 3 SIGUSR2 to the process of
 * /var/run/wlanconfigd.pid (only a whole decimal above 1); other kinds and
 * other pid files send nothing. 0. */
ZELT_API int reconfig_wlan(int kind);
/* Main and guest interfaces up or down from "wla_wlanstate",
 * "wlh_wlanstate" and the guest enable keys. 0. */
ZELT_API int setup_wifi_on_off_state(void);
/* Guest interfaces up or down, and their ifdown options, from the guest
 * enable keys; hyd restart; nothing committed. 0; -1 when
 * "guest_traffic_separation" is "1" or a guest interface is missing. */
ZELT_API int checkGuestNetworkInterfaceExistAndTurnOff(void);
/* 1 when "/etc/init.d/hyd" mentions USE_PROCD (or grep cannot start), else 0. */
ZELT_API int checkHydUseProcd(void);

/* ---- status ---- */

/* Name "2g", "5g_2", "5g", "guest2g", "guest5g_2", "guest5g" (by prefix):
 * 1 when its interface reports a current frequency, 0 when not; -1 for
 * another or NULL name or unreadable output. */
ZELT_API int get_wlan_radio_status(const char *name);
/* Current channel and, with "wla_obss_coex" "0", the secondary channel
 * (both 0 first). 0; -1 when no try (three, 3 s apart) reported a
 * frequency, for a NULL argument, or unreadable output. */
ZELT_API int get_wlan_channel(const char *ifname, int *channel, int *second);
/* The number /sbin/wifi_status.sh prints; -1 when it prints nothing. */
ZELT_API int sharedGetWiFiStatusByQNDLScript(void);
/* The interface's run-time PHY mode text (such as "11AEHT160"), at most
 * size-1 characters, into out ("" when none). Returns out (NULL for a NULL
 * out). */
ZELT_API char *sharedGetRunTimeWLANMode(char *out, const char *ifname, int size);
/* Interface names of "wli_primary_ifname", "wli_guest_ifname",
 * "base_bh_ifname", "base_bh_guest_ifname" (the NVRAM key when present,
 * else from the run-time 6 GHz names) in a static 128-byte text; other
 * names leave the text as it was. */
ZELT_API char *getWiFiInterfaceByQNDL(const char *name);
/* 0 when both backhaul (30, 31) / fronthaul (33, 34) interfaces exist, else -1. */
ZELT_API int checkBothBackHaulInterfaceExist(void);
ZELT_API int checkFrontHaulInterfaceExist(void);
/* 1 when both optional networks are on, else 0. */
ZELT_API int isGuestNetworkAllEnable(void);
/* The hexadecimal flags of the interface; 1 when they cannot be read. */
ZELT_API int get_interface_flags(const char *ifname);
/* 1 when the operstate is "down" or cannot be read, else 0. */
ZELT_API int isInterfaceDown(const char *ifname);
/* The file's first line cut at the first blank or line end into buf. 0;
 * -1 when the file cannot be read or an argument is bad (buf emptied when
 * it has room). */
ZELT_API int readFirstLine(const char *path, char *buf, int size);

/* ---- link rates ---- */

/* The nominal rate of the band's current mode ("%.10g") into out (at least
 * 32 bytes); out unchanged when no rate applies. Returns out. */
ZELT_API char *sharedGetLinkRateWithMbps(int band, char *out);
/* The same rate as "wlan_mode_5765" or "wlan_mode_2882_5" (HT20 codes read
 * as HT40), at most size-1 characters. Returns out. */
ZELT_API char *sharedGetLinkRateStringTag(int band, char *out, int size);

ZELT_END_DECLS

#endif
