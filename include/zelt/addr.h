/*
 * IPv4, netmask, subnet and MAC address validation and formatting.
 *
 * IPv4 values in memory are 32-bit, network byte order (as inet_addr gives
 * them); NVRAM values are converted with inet_addr, so an unset or malformed
 * value is 255.255.255.255 and "0.0.0.0" is 0. A lies in the subnet of B
 * with mask M when (A xor B) and M is 0. Predicates return 1 or 0 and 0 for
 * a NULL text.
 */
#ifndef ZELT_ADDR_H
#define ZELT_ADDR_H

#include <stdint.h>

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* A host address: four numbers ("%ld.%ld.%ld.%ld"), the first and last in
 * 1..254, the middle two in 0..255, and inet_addr accepts the text. */
ZELT_API int isValidIpAddr(const char *text);
/* Four numbers ("%ld.%ld.%ld.%ld"), each 0..255; text after the fourth
 * number is not looked at. */
ZELT_API int isValidNetworkAddr(const char *text);
/* 255.0.0.0 .. 255.255.255.254 with contiguous one bits from the top. */
ZELT_API int isValidNetmask(const char *text);
/* The text converts to 127.0.0.1. */
ZELT_API int isLoopBack(const char *text);
/* inet_pton accepts the text as IPv4 or IPv6. */
ZELT_API int is_valid_ip(const char *text);
/* 0 when valid, -1 when not: only digits and '.', exactly four non-empty
 * parts of at most 3 digits split at '.', each 0..255. A fifth part makes
 * the text invalid ("1.2.3.4.5"). -1 for NULL. */
ZELT_API int vali_check_IP(const char *text);
/* 0 when every character is an ASCII letter, digit, '-', '.', '/' or ':'
 * (also for ""), else -1 (also for NULL). */
ZELT_API int vali_domain_name(const char *text);
/* Leading one bits of the mask; 0 when inet_pton refuses the text. */
ZELT_API int convertSubnetMaskToNetworkBit(const char *text);
/* Writes the network-order address as "%d.%d.%d.%d" into buf (16 bytes at
 * least) and returns buf; NULL for a NULL buf. */
ZELT_API char *inet_ntoa_b(uint32_t addr, char *buf);

/* Subnet tests of an address text against the settings in NVRAM:
 * lan_ipaddr/lan_netmask (and lan_ipaddr2 for the guest network), the VPN
 * tunnel (only when openvpnActive is "enable"), and the WAN address or the
 * PPPoE, PPTP or L2TP session address chosen by wan_proto. */
ZELT_API int isLanSubnet(const char *addr);
ZELT_API int isLanAndGuestSubnet(const char *addr);
ZELT_API int isOpenvpnLanSubnet(const char *addr);
/* 0 also when the session address or mask is 0.0.0.0. */
ZELT_API int isSecWanSubnet(const char *addr);
/* wan_ipaddr/wan_netmask when both are non-zero and match; else the session
 * subnet of wan_proto, here without the test for zero values. */
ZELT_API int isWanSubnet(const char *addr);

/* "XX:XX:XX:XX:XX:XX" (17 characters, hex pairs, ':'), not a group address,
 * not all zeros, not all ones. */
ZELT_API int isValidMacAddr(const char *text);
/* Reads up to six hex numbers, each followed by one separator of any kind,
 * into bytes[6] (cleared first). 1 when six were read, else 0. */
ZELT_API int ether_atoe(const char *text, unsigned char *bytes);
/* Upper-case "%02X:..." of bytes[6] into text (18 bytes); returns text,
 * NULL when a pointer is NULL. */
ZELT_API char *ether_etoa(const unsigned char *bytes, char *text);
/* Lower-case "%2.2x:..." of bytes[6] into text (18 bytes); 1, or 0 when a
 * pointer is NULL. */
ZELT_API int macNumToStr(const unsigned char *bytes, char *text);
/* The first 19 characters of text split at every ':' into bytes[6] (a
 * missing or empty field gives 0); 1, or 0 when a pointer is NULL. */
ZELT_API int macStrToNum(unsigned char *bytes, const char *text);
/* Removes every ':' in place from the first 17 characters (the rest is
 * dropped); returns text. */
ZELT_API char *trimMacAddr(char *text);
/* 12 hex digits become six pairs joined by ':' in place (the buffer holds
 * 18 bytes), the case kept; any other text is left as it is. Returns text. */
ZELT_API char *formatMacAddr(char *text);
/* Copies the (up to) 12 characters of src into dst (18 bytes) with ':'
 * between the pairs, prints the result on standard output; 0, or -1 when a
 * pointer is NULL. */
ZELT_API int getMacStringWithcolon(const char *src, char *dst);

/* Copies src into dst for use inside single quotes on a shell line, each
 * apostrophe written as '\''. size is dst's size in bytes: the result and
 * its NUL never take more (callers pass sizeof their buffer; a result of
 * size characters is refused rather than written one byte past it).
 * 0 on success; 2 for a size below 1 or a NULL pointer; 1 when the result
 * does not fit (dst is then ""). */
ZELT_API int input_vali_getstrtosys(const char *src, char *dst, int size);

ZELT_END_DECLS

#endif
