/* Access-point (and station) mode: the unit's own address and the NAT and
 * filter rules of the mode.
 *
 * Portal addresses: web requests from the LAN to two public addresses are
 * answered by the unit itself. They are the NVRAM settings
 * "apmode_portal_ip1" and "apmode_portal_ip2" (defaults 203.0.113.80 and
 * 203.0.113.81 when unset or empty).
 */
#ifndef ZELT_APMODE_H
#define ZELT_APMODE_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* 1 in access-point or station mode when "lan_ipaddr" is a dotted quad
 * other than 0.0.0.0 and outside 169.254.0.0/16, else 0. */
ZELT_API int has_apmode_ip(void);
/* Appends the four portal DNAT rules (ports 80, 443) to nat PREROUTING. */
ZELT_API void ap_mode_nat_rules(void);
/* Flushes the nat INPUT chain and inserts the mode's filter rules that keep
 * guest clients off the unit and the main LAN. */
ZELT_API void ap_mode_iptables_rules(void);

ZELT_END_DECLS

#endif
