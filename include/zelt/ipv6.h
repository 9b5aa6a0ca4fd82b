/* IPv6 address texts, the own parser and formatter of the kernel-filter
 * code, 6rd rules in NVRAM, the IPv6 connection type and its tear-down.
 *
 * "ipv6rd_rule": up to 10 records "name;enable;mask_len;prefix;relay;@"
 * (read with or without the ';' before '@', written with it);
 * "ipv6rd_rule_auto": one record from the DHCP 6rd option.
 */
#ifndef ZELT_IPV6_H
#define ZELT_IPV6_H

#include <netinet/in.h>
#include <stdint.h>

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* The standard compressed text of addr into out (at least 128 bytes).
 * 0, or -1 for a text that does not parse. */
ZELT_API int compress_ipv6_addr(const char *addr, char *out);
/* The EUI-64 interface identifier of a MAC "XX:XX:XX:XX:XX:XX" as
 * "%02X%02X:%02XFF:FE%02X:%02X%02X" into out (at least 20 bytes).
 * 0, or -1 (out "") for a text that is no such MAC. */
ZELT_API int mac_addr_to_interface_id(const char *mac, char *out);
/* The first prefix_len bits of prefix, the rest from "::" iface_id, as text
 * into out (at least 46 bytes). 0, or -1 after perror("inet_pton failed")
 * (also for a length outside 0-128) or perror("inet_ntop failed"). */
ZELT_API int create_ipv6_addr(const char *prefix, int prefix_len, const char *iface_id, char *out);
/* 1 when the first prefix_len (0-128) bits of addr equal prefix's, else 0. */
ZELT_API int is_ipv6_prefix_match(const char *addr, const struct in6_addr *prefix, int prefix_len);

struct ipv6_ll_info {
	int ifindex, prefix_len, scope, flags;
	char addr[40]; /* eight colon-separated four-digit groups */
};
/* The link-local address of ifname from /proc/net/if_inet6; info stays as
 * it was when there is none. 0 (-1 for NULL arguments). */
ZELT_API int get_inet6_link_local_info(const char *ifname, struct ipv6_ll_info *info);
/* The IPv6 addresses of the space-separated host names, each followed by a
 * space but the last, into out (1,200 bytes; only whole addresses). 0. */
ZELT_API int get_IPv6_addr(const char *names, char *out);

/* Strict dotted quad into 4 bytes: 0, or 1 (out unchanged). */
ZELT_API int shared_StringToV4Addr(const char *text, uint8_t *out);
/* IPv6 text (hex groups, one "::", a dotted-quad tail) into 16 bytes:
 * 0, or 1 with out all zero. */
ZELT_API int shared_StringToV6Addr(const char *text, uint8_t *out);
/* "%x:%x:%x:%x:%x:%x:%x:%x" into out (at least 40 bytes). 0. */
ZELT_API int shared_V6AddrToString(const uint8_t *addr, char *out);
/* out = a AND b (16 bytes); returns out. Prints both and the result. */
ZELT_API uint8_t *shared_ipv6_and(uint8_t *out, const uint8_t *a, const uint8_t *b);
/* 1 when the 16-byte values are equal, else 0. Prints them. */
ZELT_API int shared_ipv6_match(const uint8_t *a, const uint8_t *b);

struct ipv6rd_rule {
	char name[32];
	uint8_t enable;
	uint32_t mask_len;
	char prefix[32]; /* "prefix/length" */
	char relay[64];  /* border relay IPv4 address */
};
/* rule NULL: the number of rules (at most 10). Else fills rule from rule n
 * (from 1): 0, or -1 for n outside 1..count or a malformed record. */
ZELT_API int getinst_ipv6rd_rules_shared(struct ipv6rd_rule *rule, int n);
/* Replaces rule n (1..count) by rule, the others kept as stored: 0, or -1
 * with nothing written (other n, texts holding ';' or '@'). */
ZELT_API int insert_ipv6rd_rules_shared(const struct ipv6rd_rule *rule, int n);
/* The DHCP 6rd option (/tmp/udhcpc.ipv6rd, /etc/6rd.bin when "debug_6rd"
 * is "1") into rule and "ipv6rd_rule_auto": 0, else 1. */
ZELT_API int get_6rd_auto_params(struct ipv6rd_rule *rule);
/* "ipv6_proto" by code: 1 autoconfig, 2 6to4, 3 passthrough, 4 6rd,
 * 5 orange_france, other dhcp. */
ZELT_API void assign_ipv6_proto(int code);
/* Stops the IPv6 connection: tunnel route and sit0, the IPv6 clients and
 * servers, their files; the WAN link-local address removed and added back
 * (when it has one). 0. */
ZELT_API int ipv6_clean_up(void);

ZELT_END_DECLS

#endif
