/*
 * Firewall rule tables and DHCP reservations in NVRAM, and their move into
 * a new LAN subnet.
 *
 * Addresses are 32-bit values in network byte order (as inet_addr gives).
 * Moving an address A into the subnet of the new LAN address N under the old
 * LAN mask O gives (N & O) | (A & ~O); 0.0.0.0 and 255.255.255.255 stay.
 * Table addresses parse as inet_aton does. An updater that meets a record it
 * cannot read, or whose rewritten table would not fit the table's size,
 * returns -1 and leaves that table as it was. Nothing here commits.
 */
#ifndef ZELT_FIREWALL_H
#define ZELT_FIREWALL_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* Moves every firewall table into the subnet of lan_ip (with lan_mask), the
 * tables in a fixed order; the first that fails prints "<updater> Fail." and
 * ends the walk (tables moved before it stay moved). -1 also for a NULL,
 * unparsable, 0.0.0.0 or 255.255.255.255 address or mask. */
ZELT_API int updateFwRulesByLanSubnet(const char *lan_ip, const char *lan_mask, unsigned int old_mask);
/* The port-forwarding keys "fwpt_df<i>" (i below "fwpt_df_count") and
 * "fwpt<i>" (below "fwpt_count"); empty keys are skipped. A key that does
 * not read stops the walk with -1 (earlier keys stay moved). */
ZELT_API int updateFwPtRules(unsigned int lan_ip, unsigned int lan_mask, unsigned int old_mask);
/* The port-triggering table "port_tr_conf" (2,048 bytes). */
ZELT_API int updateFwPortTrRules(unsigned int lan_ip, unsigned int lan_mask, unsigned int old_mask);
/* "all_service_tbl" holds no addresses: always 0, nothing changes. */
ZELT_API int updateFwAllServiceRules(unsigned int lan_ip, unsigned int lan_mask);
/* "blk_srv_tbl" (512 bytes): type 0 untouched, 1 both addresses moved, 2
 * the first moved and the second set to lan_mask; another type fails. */
ZELT_API int updateFwBlkServiceRules(unsigned int lan_ip, unsigned int lan_mask, unsigned int old_mask);
/* updateFwPfServiceTable, then (when it succeeded) updateFwInBoundPolicies. */
ZELT_API int updateFwInBoundRules(unsigned int lan_ip, unsigned int lan_mask, unsigned int old_mask);
/* "pf_services_tbl" (8,192 bytes); a host field without '.' is not an
 * address and stays. */
ZELT_API int updateFwPfServiceTable(unsigned int lan_ip, unsigned int lan_mask, unsigned int old_mask);
/* "inbound_policy_tbl" (8,192 bytes): "%u;%u;%u;%u;%u;%s;%u;%u", the
 * external port range in numbers 4-5, the host, the internal range. */
ZELT_API int updateFwInBoundPolicies(unsigned int lan_ip, unsigned int lan_mask, unsigned int old_mask);
/* "filter_rule_tbl" (8,192 bytes): fields 3 and 4 move when field 17 is not
 * 0 and field 10 is above 1. */
ZELT_API int updateFwFilterRules(unsigned int lan_ip, unsigned int lan_mask, unsigned int old_mask);

/* Moves every reserved address of "dhcp_resrv_ip" (as many as there are
 * MACs) into the new subnet; one that does not parse is kept as it is. */
ZELT_API void lanCgiChangeReserveIp(unsigned int lan_ip, unsigned int lan_mask, unsigned int old_mask);
/* Splits "dhcp_resrv_mac" and "dhcp_resrv_ip" at spaces into arrays of 253
 * slots (entries cut to 127 characters); prints a line when the counts
 * differ. The smaller count, -1 for a NULL array. */
ZELT_API int getReservedAddr(char (*macs)[128], char (*ips)[128]);
/* Writes "/etc/ethers" afresh, "MAC    address" per reservation. 1 when a
 * line was written, 0 when none; the error number (after perror) when the
 * file cannot be written. */
ZELT_API int init_ip_resrv(void);
/* Device names in "dhcp_devname" are joined by '|', stored escaped:
 * '\' as "\\", '|' as "\v". filter_devname escapes a 128-byte buffer in
 * place (cut to 127 characters, never inside a pair); restore_devname undoes
 * it (a '\' before any other character stays). NULL is ignored. */
ZELT_API void filter_devname(char *name);
ZELT_API void restore_devname(char *name);
/* The restored names of "dhcp_devname" in up to 253 slots; their count, -1
 * for NULL. */
ZELT_API int getDevname(char (*names)[128]);

ZELT_END_DECLS

#endif
