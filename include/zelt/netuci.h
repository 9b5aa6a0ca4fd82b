/*
 * Network, switch and VLAN sections of the UCI packages (network, dhcp,
 * hyd, repacd, firewall) generated from NVRAM and the platform row; the
 * port-forwarding redirects; the UCI command-line entry.
 *
 * All writes go through the one-shot UCI wrapper (zelt/uciwrap.h); a failed
 * write is reported there and the generation goes on (a missing package is
 * skipped, never created).
 */
#ifndef ZELT_NETUCI_H
#define ZELT_NETUCI_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* Policy state reset by convert_pf_param2uci: lead -1, blocks 0-3 and 6
 * zeroed. 5476 bytes. */
struct policy_record {
	int lead;
	unsigned char block[8][684];
};

ZELT_API extern struct policy_record g_iPolicyRecord;

/* LAN, guest and DHCP sections; the access-point or router step after them.
 * Leaves saved changes for the caller's commit. 0. */
ZELT_API int config_lan_param2uci(void);
/* LAN and guest members of the access-point mode; removes the WAN; commits
 * "network". 0. */
ZELT_API int config_ap_mode(void);
/* The WAN interface section (removed in test mode). Leaves saved changes. 0. */
ZELT_API int config_wan_param2uci(void);
/* IPTV bridging of the LAN ports in "iptv_interfaces" into the WAN; commits
 * "network" and returns the commit's result. */
ZELT_API int config_vlan_map(void);
/* One bridge per ISP VLAN rule with its firewall rules; a rule whose VLAN ID
 * is not a decimal number 1-4094 is left out. Commits every package. 0. */
ZELT_API int config_switch_vlan(void);
/* The five switch_ext address-learning sections, added where missing;
 * commits "network". 0. */
ZELT_API int config_nss_uci(void);
/* Rebuilds the firewall redirect sections from "pf_services_tbl" (at most 20
 * entries) and "inbound_policy_tbl"; saves, does not commit. 0. */
ZELT_API int convert_pf_param2uci(void);
/* Command-line entry: argv[1] names the wrapper call, its operands follow.
 * Prints the call's name (or "Unknow."); a missing operand prints a usage
 * line on standard error and does nothing. Always 0. */
ZELT_API int zeltUciConfig_main(int argc, char **argv);

ZELT_END_DECLS

#endif
