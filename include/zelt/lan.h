/*
 * LAN and guest subnet relocation and the LAN settings apply.
 *
 * Address texts parse as inet_addr does. Nothing here commits the NVRAM
 * store, except the static-route pruning when it removed a route.
 */
#ifndef ZELT_LAN_H
#define ZELT_LAN_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* Move the main LAN (qzLanIpWorkaround) or the guest network (2: after a
 * WAN-guest conflict; 3 and 3_AP_mode: after a LAN-guest conflict, the
 * latter in access-point mode) from the current address ip to the first
 * free subnet of their candidate lists, then remove the DHCP server's
 * lease file. An ip that does not parse prints "Invalid input lan_ip". */
ZELT_API void qzLanIpWorkaround(const char *ip);
ZELT_API void qzLanIpWorkaround2(const char *ip);
ZELT_API void qzLanIpWorkaround3(const char *ip);
ZELT_API void qzLanIpWorkaround3_AP_mode(const char *ip);
/* Applies router address ip with mask 255.255.255.0 and the pool .2-.254:
 * to the main LAN (qzApplyLanSetting) or the guest network (2). Their
 * result. */
ZELT_API int qzLanIpWkaroundChange(const char *ip);
ZELT_API int qzLanIpWkaroundChange2(const char *ip);
/* Applies a new main LAN address, mask and DHCP pool, carrying the routes,
 * reservations, DMZ and trusted host and firewall tables into the new
 * subnet (or clearing them when the subnet shrank). 0, or -1 with nothing
 * changed for a NULL text or an address or mask that does not parse or is
 * 0.0.0.0 or 255.255.255.255. */
ZELT_API int qzApplyLanSetting(const char *ip, const char *mask, const char *start, const char *end);
/* Sets the guest address, mask and pool where they differ. 0, or -1 as
 * above. */
ZELT_API int qzApplyLanSetting2(const char *ip, const char *mask, const char *start, const char *end);
/* Move "bs_trustedip" (and "bs_trustedip_temp") or "dmz_ipaddr": mode 1 to
 * the network address of lan_ip under 255.255.255.0, mode 2 into lan_ip's
 * subnet keeping the host part under old_mask (an empty or unparsable
 * value stays); other modes change nothing. lan_mask is not used. */
ZELT_API void lanCgiChangeTrustedIp(const char *lan_ip, const char *lan_mask, int mode, unsigned int old_mask);
ZELT_API void lanCgiChangeDMZIp(const char *lan_ip, const char *lan_mask, int mode, unsigned int old_mask);
/* Writes the default LAN, guest, DHCP, trusted, DMZ and TFTP addresses of
 * the unit's address plan (isNewDefaultIP). */
ZELT_API void setDefaultLANIPNvram(void);

ZELT_END_DECLS

#endif
