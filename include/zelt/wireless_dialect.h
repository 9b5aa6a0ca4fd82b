/* NVRAM dialect conversion: the native band-prefix keys ("wla_ssid") and the
 * radio/virtual-access-point keys of the management side ("radio2.vap1.ssid"),
 * Wi-Fi credentials from the wireless package back into NVRAM, the ifdown
 * options of the two optional networks, and the Wi-Fi restart on request of
 * the mesh daemons. Radio 1 is the 5 GHz low band (wlh), radio 2 the 2.4 GHz
 * band (wla), radio 3 the 5 GHz high band (wlg). */
#ifndef ZELT_WIRELESS_DIALECT_H
#define ZELT_WIRELESS_DIALECT_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* One key of each dialect; translate 1: the value differs between them. */
struct nvram_mapping_row {
	const char *qndl, *native;
	int translate;
};

/* Rows 0-78; rows 3-5 (the radio names) have the native key "", which both
 * conversions skip; row 79 has NULL keys and ends the table. */
ZELT_API extern const struct nvram_mapping_row nvram_mapping[80];

/* The management-side value of a translated native key into out (64 bytes
 * suffice); out is left as it was for other keys. The transmit-power keys
 * give "100", and the asked key is set to "100", when either band is "75"
 * or "tpc_has_reset" is not "1". Returns out (NULL for a NULL out). */
ZELT_API char *transQNDLValue(const char *key, char *out);
/* Native to management keys for every row, "tpc_has_reset" "1", then the
 * MU-MIMO keys of the six interfaces. Nothing committed. 0. */
ZELT_API int convert_nvram_to_qndl_nvram(void);
/* Management to native keys for every row (untranslated; where rows share a
 * native key the last wins), then "enable_mu_mimo". Nothing committed. 0. */
ZELT_API int convert_qndl_nvram_to_nvram(void);
/* SSIDs, passphrases, security types, channels and modes of the wireless
 * package (three-radio layout) into NVRAM, then an NVRAM commit. 0. */
ZELT_API int uci2nvram_credentails_wireless(void);
/* Index 0-10 of the wifi-iface section whose ifname equals name; -1 when
 * none does (an empty or NULL name never matches). */
ZELT_API int getIfaceIndexByIfname(const char *name);
/* ifdown of the first 2.4 GHz and 5 GHz fronthaul interfaces from the two
 * optional networks' enable keys. The last write's result; -1 when the
 * second interface is not found and nothing was written for it. */
ZELT_API int shared_update_uci_gui_ifname_disabled(void);
/* Stores value in "Gui_wifi_fire" and restarts Wi-Fi in the background;
 * the command's wait status. */
ZELT_API int applyWiFiSettingByWifiSON(int value);

ZELT_END_DECLS

#endif
