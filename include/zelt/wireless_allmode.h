/* Flat wireless configurations with one interface per radio: every radio an
 * access point under an SSID from the serial number, or every radio a
 * station of the upstream networks; both start from the package skeleton,
 * written once per boot. Nothing is committed here: the caller commits
 * "wireless". The all-AP key and the skeleton's SAE password come from
 * NVRAM "wlan_flat_default_key" ("59027146" when absent or empty). */
#ifndef ZELT_WIRELESS_ALLMODE_H
#define ZELT_WIRELESS_ALLMODE_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* Unless /tmp/.wireless.created exists: /etc/config/wireless replaced by
 * the board's skeleton; then the flag file. 0; -1 when the flag cannot be
 * created. */
ZELT_API int create_config_wireless_file(void);
/* All radios access points. 0. */
ZELT_API int convert_wlan_params_3ap(void);
/* All radios stations; also sets /tmp/fwrc_in_process. 0. */
ZELT_API int convert_wlan_params_3sta(void);

ZELT_END_DECLS

#endif
