/*
 * WAN-LAN address conflict detection: when an upstream address lies in the
 * LAN or guest subnet (or the two overlap), the network that must move is
 * relocated, "lanip_changed" marks a main-LAN move, the store is committed
 * and, on request, the router reboots once no firmware upgrade runs.
 */
#ifndef ZELT_CONFLICT_H
#define ZELT_CONFLICT_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* Router mode. skip_wan_address leaves out the WAN interface's own
 * address; reboot reboots after a relocation. 1 when something moved. */
ZELT_API int checkWanLanConflict(int skip_wan_address, int reboot);
/* Access-point mode (guest conflicts only). 0; with reboot set after a
 * relocation it does not return. */
ZELT_API int checkWanLanConflict_AP_mode(int unused, int reboot);
/* Moves the main LAN unconditionally, powers the LAN ports off and
 * restarts the firmware's processes. Does not return. */
ZELT_API void vantoProcessWanLanConflict(void);

ZELT_END_DECLS

#endif
