/*
 * VLAN rule lists, ISP profiles and the shared PPPoE login.
 */
#ifndef ZELT_VLAN_H
#define ZELT_VLAN_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* One VLAN rule; each value cut to its field. */
struct vlan_rule {
	char name[128];
	char id[6];
	char prio[4];
	char ports[10];
	char enable[4];
	char isp[32];
};

/* The names of "vlan_name" (at most 10), restored, into names; the count,
 * 0 for NULL. */
ZELT_API int getVlanname(char (*names)[128]);
/* One record per name into rules (10 records); a refused value ends its
 * rule. 1, or 0 for NULL. */
ZELT_API int getVlanRule(struct vlan_rule *rules);
/* "<prefix>_DHCP", "<prefix>_PPPoE" or "none" into out (the prefix plus 7
 * bytes suffice). 0, or -1 for NULL. */
ZELT_API int OrangeISP_getServiceType(const char *prefix, char *out);
/* 1 when IPv4 and IPv6 share one PPPoE login, else 0. */
ZELT_API int is_single_session_pppoe(void);
/* Turns the shared-login IPv6 off when IPv4 is no longer PPPoE (not
 * committed). 0. */
ZELT_API int single_session_pppoe_check(void);

ZELT_END_DECLS

#endif
