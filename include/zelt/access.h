/*
 * Access control: the process-wide table of client MACs with allow/block
 * status, names, connection type and two recency stamps, kept in NVRAM
 * ("ac_mac_list%d", "ac_mac_order%d", "ac_dev_name%d"); the mesh satellite
 * table; and the kernel filter control devices (/dev/br_hijack_cli,
 * /dev/ipv6_spi_cli, /dev/att_dev_cli, /dev/packet_filter_dev_cli,
 * /dev/bt_igmp_cli), one open-ioctl-close per setting.
 *
 * Records in use are contiguous from index 0 and end at the first all-zero
 * MAC. A record claimed by a setter other than set_mac_status has status -1
 * until its status is set: lookups still find it by its MAC, the saver
 * leaves it out (the kernel module reads -1 as the end of the list). An
 * all-zero MAC is never a device: setters refuse it, lookups never find it.
 * NULL pointers give -1 (or the lookup's default).
 */
#ifndef ZELT_ACCESS_H
#define ZELT_ACCESS_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

#define C_MAX_NUM_AC_RULES 256
#define C_MAX_NUM_AC_SATELLITES 8

/* One access-control record (92 bytes, as the kernel module reads it). */
struct ac_mac_entry {
	unsigned char mac[6];
	int status;        /* 1 allowed, 0 blocked, -1 free or not decided */
	char devName[65];  /* "--" when unknown */
	int connType;      /* 0 or 1 as set, -1 unknown */
	int order;         /* recency stamp, 0-65535 */
	int schedule;      /* second recency stamp, 0-31535999 */
};

/* One mesh satellite (76 bytes). */
struct ac_satelite_mac {
	unsigned char mac[6];
	int flag;          /* 1 present; 0 or -1 none */
	char name[64];
};

ZELT_API extern struct ac_mac_entry ac_mac_list[C_MAX_NUM_AC_RULES];
ZELT_API extern int acl_rule_curr_order;
ZELT_API extern int acl_rule_curr_schedule;
/* Images of the NVRAM keys of the last load or save. */
ZELT_API extern char access_control_list[8][512];
ZELT_API extern char access_control_order[8][512];
ZELT_API extern char access_control_devName[10][512];
ZELT_API extern char access_control_schedule[8][512];
ZELT_API extern struct ac_satelite_mac ac_satelite_mac_list[C_MAX_NUM_AC_SATELLITES];

/* Rebuilds the table from NVRAM; malformed text ends parsing, what was read
 * stays. 0. */
ZELT_API int load_ac_mac_list(void);
/* Writes the table: "ac_mac_list%d" to NVRAM directly, orders and names
 * through set_nvram_val (staged during a transaction). No commit. 0. */
ZELT_API int save_ac_mac_list(void);

/* Setters: the record with the MAC, or the first free one (claimed). 0, or
 * -1 for NULL, an all-zero MAC or a full table (all 256 records). */
ZELT_API int set_mac_status(unsigned char *mac, int status);
ZELT_API int set_mac_status_2(unsigned char *mac, int status);
ZELT_API int set_mac_connType(unsigned char *mac, int type);
ZELT_API int set_mac_schedule(unsigned char *mac, int schedule);
/* At most 64 characters kept; NULL stores "--". */
ZELT_API int set_mac_devName(unsigned char *mac, char *name);

/* The record's status; for a MAC not listed (or not decided): 1 unless
 * access control is on and new devices are blocked, then 1 only for a
 * satellite ("soapc_sat_%d_mac"). -1 for NULL. */
ZELT_API int get_mac_status(unsigned char *mac);
/* The record's name (in the table), "--" when not listed. */
ZELT_API char *get_mac_devName(unsigned char *mac);
/* -1 when not listed. */
ZELT_API int get_mac_connType(unsigned char *mac);
/* 0 when not listed. */
ZELT_API int get_mac_schedule(unsigned char *mac);
/* 1 when any of the 256 records carries the MAC. */
ZELT_API int check_duplicate_mac(unsigned char *mac);
/* Removes the (last) record with the MAC, moving later ones down. 0. */
ZELT_API int del_ac_mac_entry(unsigned char *mac);
/* 1 when the first 128 records are in use. */
ZELT_API int is_acl_list_full(void);

/* Recency counters: increments (rescaling all stamps near their limit) and
 * stamping a record with counter + 1 (-1 when the MAC is not listed). */
ZELT_API int inc_acl_mac_curr_order(void);
ZELT_API int acl_update_mac_order(unsigned char *mac);
ZELT_API int inc_acl_mac_curr_schedule(void);
ZELT_API int acl_update_mac_schedule(unsigned char *mac);
/* Evicts the least recent record by order, its MAC into out (6 bytes). */
ZELT_API int del_acl_smallest_order_mac(unsigned char *out);
ZELT_API int del_acl_smallest_schedule_mac(void);

/* 1 allowed, 0 blocked, for the device whose hardware address SIOCGIFHWADDR
 * on the descriptor gives (the request names no interface: the descriptor is
 * the caller's choice). A failed request answers with the new-device policy. */
ZELT_API int accessCtrl_isAllowedDevice(int fd);
/* For each decided record whose status differs from value: ++*counter and
 * "%d;%02X%02X%02X%02X%02X%02X@" (the new count, the MAC) appended to text,
 * at most 17 characters per record (counts below 1,000). 0, -1 for NULL. */
ZELT_API int soap_getDeviceListByMode(int *counter, char *text, int value);

/* Satellite table from "store_satellite_mac", sent to the kernel filter. */
ZELT_API int initSatelliteTable(void);
/* Satellite table from "soapc_sat_%d_mac" and names; not sent. */
ZELT_API int init_ac_satelite_mac_list(void);
/* Satellite table from "soapc_sat_%d_mac", sent to the kernel filter. */
ZELT_API int setSatelliteTable(void);
/* 1 when access control is on, new devices are blocked and a satellite
 * record carries the (non-zero) MAC. */
ZELT_API int check_is_ac_satelite_mac(unsigned char *mac);

/* Kernel filter settings: 0, or -1 when the device cannot be opened or
 * refuses the request. The IPv6 group prints "Can't open device file: %s\n"
 * or "[%s]:ioctl_set_msg failed:%d\n". Texts reach the device at the
 * caller's address. */
ZELT_API int shared_set_dhcp_sniffing_enable(int enable);
ZELT_API int shared_set_dns_hijack_enable(int enable);
/* With 0 first runs "dal_service dil_set_DILTableupgradestatus". */
ZELT_API int shared_set_blank_state(int state);
ZELT_API int shared_set_dns_hijack_domain_name(char *domain);
ZELT_API int shared_set_http_hijack_enable(int enable);
ZELT_API int shared_set_multi_ssid_enable(int enable);
ZELT_API int shared_set_multi_ssid_guest_interface(char *ifname);
/* The two built-in lists of domains never redirected, the second only when
 * the first was accepted. */
ZELT_API int shared_set_dns_not_hijack_domain_name(void);
/* table: 8 satellite records. */
ZELT_API int shared_set_satellite_table(void *table);
ZELT_API int shared_set_tm_dns_hijack(int enable);
ZELT_API int shared_set_ipv6_link_local(void);
/* State 0 with flag other than 1 first leaves the blank state (dal_service,
 * fw_setenv blank_state 0, "kivo_wiz_stage" = "0"). */
ZELT_API int shared_set_balnk_state_ACS_enable(int state, int flag);
/* Sends the MACs of /tmp/maclist (one per line, at most 256) as a table;
 * nothing when the file has no line. 0. */
ZELT_API int shared_set_blank_state_acl_rule(void);
/* The caller's buffer, passed unchanged. */
ZELT_API int shared_set_force_white_list(void *list);

ZELT_API int shared_ipv6_dump_conn_table(void);
ZELT_API int shared_ipv6_spi_mode(int mode);
ZELT_API int shared_ipv6_spi_lan_hook(char *ifname);
ZELT_API int shared_ipv6_spi_wan_hook(char *ifname);
ZELT_API int shared_ipv6_drop_all_packet(int enable);
ZELT_API int shared_ipv6_enable_wan_ping(int enable);
ZELT_API int shared_ipv6_set_listen_port(int a, int b, int c, int d, int e);
ZELT_API int shared_ipv6_enable_wan_ping_to_lan(int enable);

ZELT_API int shared_set_att_dev_enable(int enable);
ZELT_API int shared_set_base_mode_enable(int enable);
ZELT_API int shared_set_attadev_base_backhaul_interface(char *ifnames);
ZELT_API int shared_set_attadev_satellite_backhaul_interface(char *ifnames);
ZELT_API int shared_set_vlan_wan_enable(int enable);
ZELT_API int shared_set_vlan_wan_interface(char *ifname);

ZELT_API int shared_set_pkt1905_filter_enable(int enable);
ZELT_API int shared_set_wan_port(char *ifname);
ZELT_API int set_wan_port_ifname_for_bt_igmp(char *ifname);

/* Start-up sequences: every step runs, failures are ignored; 0. */
ZELT_API int deviceAccessControlInit(void);
ZELT_API int attachDeviceInit(int is_base);
ZELT_API int pkt1905_filter_init(void);
/* Creates /dev/bt_igmp_cli (kept when present), loads the PPPoE IGMP module
 * for the WAN and "pppoe_ifname", sends the WAN name, rp_filter off on both;
 * an invalid interface name skips its rp_filter line. 0. */
ZELT_API int bt_igmp_init(void);
/* Unloads the module, rp_filter back on. 0. */
ZELT_API int bt_igmp_disable(void);

ZELT_END_DECLS

#endif
