/* Interfaces and IPv4 routes of the WAN and LAN set-up, static routes from
 * NVRAM, DHCP-client signals, PPP waits, interface counters, the WAN MTU.
 *
 * "static_route": entries separated by spaces (the first 32 are read, each
 * cut to 127 characters), fields separated by ':': destination, netmask,
 * gateway, metric, active flag (0: inactive), then fields carried along.
 */
#ifndef ZELT_NETIF_H
#define ZELT_NETIF_H

#include <stdint.h>

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* Sets the interface flags; with an address also the address, with a
 * netmask also the netmask and the broadcast address (address | ~mask).
 * 0, or the error number of the first failing request after perror(name).
 * A NULL name, a name of 16 or more characters or an address or mask that
 * is no dotted quad gives EINVAL, nothing set. */
ZELT_API int ifconfig(const char *name, int flags, const char *addr, const char *netmask);
/* Adds (deletes) the IPv4 route through name (NULL: no device); NULL
 * texts leave their field 0. metric is the route's metric as the kernel
 * lists it. Prints "add route ..." ("del route ...") and returns 0, or
 * prints "interface: %s, errno: %d, errstr: %s" and returns the error
 * number (EINVAL for a text that is no dotted quad). */
ZELT_API int route_add(const char *name, int metric, const char *dst, const char *gw, const char *mask);
ZELT_API int route_del(const char *name, int metric, const char *dst, const char *gw, const char *mask);
/* lo up as 127.0.0.1/8 with its 127.0.0.0/8 route. */
ZELT_API void config_loopback(void);
/* Adds the active static routes whose gateway is 0.0.0.0 or inside the
 * interface's own subnet ("ppp0", "lan_ifname", "wan_ifname" by protocol).
 * 1 when "static_route" holds no entry, else 0. */
ZELT_API int add_routes(const char *name);
/* Deletes every static route of the list (at least four fields, each
 * entry cut to 79 characters) from the interface, active or not. 0. */
ZELT_API int del_routes(const char *name);
/* The default route through name, then add_routes(name). 0. */
ZELT_API int preset_wan_routes(const char *name);
/* ppp0 up (6 tries, 1 s apart), "wan_ipaddr"/"wan_netmask"/"wan_gateway"
 * from its addresses (a failed read sets nothing), then the WAN routes. 0. */
ZELT_API int pppoe_add_wan_default_route(void);
/* The unit of a WAN interface name: the digits after "ppp" or "atm", else
 * the n (0-7) whose "wan%d_ifname" equals it. -1 when none, for NULL or "",
 * and for "ppp"/"atm" without digits. */
ZELT_API int GetUnitFromIfname(const char *name);
/* Carries "wan_mtu" to the new protocol's default (pppoe 1492, 1454 for
 * the old pppoe default of "sku_name" "JP"; pptp 1436, l2tp 1428, else
 * 1500): the default when it held the old one (or was empty or no
 * positive number), else the smaller of the two. old NULL: "wan_proto".
 * 0, or -1 for a NULL new protocol. Not committed. */
ZELT_API int setNewProtoMTU(const char *old_proto, const char *new_proto);
/* SIGUSR1 (renew) / SIGUSR2 (release, after "dhcp_offer_ip" 0.0.0.0) to the
 * process of /var/run/udhcpc0.pid; the result of kill(), or -1 when the
 * file does not hold a process number above 1. */
ZELT_API int dhcp_lease_renew(void);
ZELT_API int dhcp_lease_release(void);
/* Wait up to 6 (ppp1) or 5 (ppp0) seconds for the link to leave
 * /proc/net/dev. 0, or -1 when the file cannot be opened. */
ZELT_API int wait_for_ppp1_to_terminate(void);
ZELT_API int wait_for_ppp_to_terminate(void);

/* Counters of one interface from /proc/net/dev (40 bytes). */
struct if_counters {
	char name[12]; /* at most 11 characters */
	uint32_t rx_bytes, rx_packets, rx_frame_errors, rx_multicast,
		tx_bytes, tx_packets, collisions;
};
/* Clears max records and fills them from /proc/net/dev, in its order. */
ZELT_API void getStatsFromFile(struct if_counters *records, int max);
/* The record of the interface named name (among the first 60). 0 or -1. */
ZELT_API int get_if_stats(const char *name, struct if_counters *record);
/* Cable-login state: 4 when the WAN link is down or /tmp/bpa.conf cannot
 * be read, else by its first number: 0-6 -> 1, 7-10 -> 3, 11-13 -> 2,
 * other -> 4. */
ZELT_API int bpaloginGetConnectionStatus(void);

ZELT_END_DECLS

#endif
