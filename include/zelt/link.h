/*
 * Ethernet link status and port control: switch port readers, the WAN/LAN
 * status files under /tmp, port speeds and power, the WAN bonding state,
 * offload switching, radio channel width and the satellite table hand-over.
 *
 * Link texts are "%dM/Full", "%dM/Half" or "Link Down". Label ports are the
 * LAN port numbers printed on the case (1-5).
 */
#ifndef ZELT_LINK_H
#define ZELT_LINK_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* Switch port of label port 1-5 (platform parameters 10-14); the WAN's
 * switch port (parameter 9) for any other number. */
ZELT_API int label_port_to_switch_port(int label_port);
/* One LAN port: kind 0 link (1 up), 1 speed code (10000->5, 5000->4,
 * 2500->3, 1000->2, 100->1, else 0), 2 duplex (1 full or unknown, 0 half);
 * 0 for other kinds and when the switch tool cannot run. */
ZELT_API int get_lan_status(int kind, int label_port);
/* Mask of linked LAN ports, 1 << n for label port n: port by port, or from
 * one switch listing (three tries, 1 s apart, on an empty listing). */
ZELT_API int get_lan_port_link_status(void);
ZELT_API int get_lan_port_link_status_2(void);
/* Writes "/tmp/net_status" afresh and copies the LAN (which 0) or WAN
 * (which 1) link text with its line end into buf (32 bytes suffice).
 * 0, or 1 when the file cannot be read back or buf is NULL. */
ZELT_API int get_eth_link_status(int which, char *buf);
/* Refresh "/tmp/wan_status" and "/tmp/net_status", then 1 when the LAN
 * bridge is up / the WAN link is up, else 0. */
ZELT_API int get_lan_link_status(void);
ZELT_API int get_wan_link_status(void);
ZELT_API int get_wan_port_link_status(void);
/* The speed in "/tmp/wan_status" without refreshing it (0 when down or
 * missing); *full_duplex becomes 1 for a full-duplex link, else 0, and is
 * left alone when the file is missing. 0 for NULL. */
ZELT_API int get_wan_link_speed(int *full_duplex);
/* The number in "/proc/lan_speed", 0 when missing. */
ZELT_API int get_lan_port_speed_status(void);
/* 1 when the WAN interface's operstate begins with 'u', else 0. The file
 * stays open between calls; a nonzero close_flag closes it afterwards. */
ZELT_API int check_wan_up_status(int close_flag);
/* 1 when the 10 Gbit/s WAN port linked at 100 or 10 Mbit/s, else 0. */
ZELT_API int need_10G_port_workaround(void);
/* Channel width of a radio interface: 0 for 20 MHz, 1 for 40 MHz (0 when
 * unknown); -1 when the query cannot run or ifname is NULL. */
ZELT_API int get_iface_htmode(const char *ifname);
/* Limit the LAN or WAN ports to mbps (1000, 2500, 5000, 10000): 0, or -1
 * with nothing run for another speed. */
ZELT_API int set_lan_speed(int mbps);
ZELT_API int set_wan_speed(int mbps);
/* Power the LAN switch ports off or on; the "2" forms pick the ports by
 * board ID. The WAN forms do nothing. */
ZELT_API void qzDisableLanEthernetPort(void);
ZELT_API void qzEnableLanEthernetPort(void);
ZELT_API void qzDisableLanEthernetPort2(void);
ZELT_API void qzEnableLanEthernetPort2(void);
ZELT_API void qzDisableWanEthernetPort(void);
ZELT_API void qzEnableWanEthernetPort(void);
/* Speeds of the two WAN bonding members and the first one's full-duplex
 * flag, from "/proc/net/bonding/bond0" through the pointers; always -1. */
ZELT_API int qzGetLacpLinkSpeed(int *speed1, int *speed2, int *full_duplex);
/* Aggregation of bond1 (bond 0) or bond0 (other values): 1 up, 0 down, -1
 * when the file is missing or unreadable. */
ZELT_API int qzGetLacpStatus(int bond);
/* 1 when bond0 holds both the WAN interface and LAN port 1's interface, 0
 * when not, -1 when its slave list is missing or unreadable. */
ZELT_API int qzGetLacpSlaves(void);
/* On the KXD513: receive offload off on the LAN interfaces for PPPoE, on
 * otherwise. 0. */
ZELT_API int Disable_Enable_LAN_etherPort_GRO(void);
/* Hands ac_satelite_mac_list to the bridge driver over one kept socket:
 * 0, or -1. */
ZELT_API int device_access_satelite_control(void);

ZELT_END_DECLS

#endif
