/* Attached devices and Wi-Fi stations, device names, the device
 * identification table. */
#ifndef ZELT_DEVICES_H
#define ZELT_DEVICES_H

#include "zelt/access.h"
#include "zelt/api.h"

#include <stdint.h>

ZELT_BEGIN_DECLS

/* One attached device (28 bytes). ip is in network order, 0 unknown. */
struct attached_dev {
	uint32_t ip;
	unsigned char mac[6];
	int wired;                      /* 1 wired, 0 Wi-Fi */
	char ifname[10];                /* interface the tracking module saw it on */
};

/* One Wi-Fi station (116 bytes). name is filled by the naming functions'
 * callers, not by the station lists. */
struct sta_dev {
	uint32_t ip;
	unsigned char mac[6];
	char name[65];
	char rate[13];                  /* transmit rate, decimal Mbit/s */
	int signal;
	char band[10];                  /* "2g" or "5g" */
	char ifname[14];
};

/* What the device-identification service learnt from a device's DHCP. */
struct dhcp_info {
	char vendor[32];
	char host[33];
	char params[128];
};

/* One device-identification record as stored in "devDataStructure"
 * (1152 bytes, little-endian numbers), and the next node. */
#define DEV_ID_RECORD_SIZE 1152
typedef struct node {
	unsigned char rec[DEV_ID_RECORD_SIZE];
	struct node *next;
} node;

/* One row of the attached-devices page (128 bytes). The last 48 bytes are
 * the caller's and never written. */
struct dev_sort_entry {
	uint32_t ip;                    /* offset 0, network order */
	unsigned char mac[6];           /* 4 */
	char name[65];                  /* 10 */
	int conn_type;                  /* 76: 1 wired, 0 Wi-Fi */
	unsigned char caller[48];       /* 80 */
};

/* Merged device list, its names (same index), stations and count. */
ZELT_API extern struct attached_dev devices[512];
ZELT_API extern char deviceName[256][64];
ZELT_API extern struct sta_dev devices_sta[256];
ZELT_API extern int g_numDevices;

/* Station lists; each returns the count filled, at most max. */
ZELT_API int get_sta_dev(struct sta_dev *sta, int max);
ZELT_API int get_sta_dev_by_band(struct sta_dev *sta, int max, const char *band);
ZELT_API int get_sta_cli_dev(struct sta_dev *sta, int max);
ZELT_API int get_sta_cli_dev_by_band(struct sta_dev *sta, int max, const char *band);
ZELT_API int get_wlanconfig_dev(struct sta_dev *sta, int max);
ZELT_API int get_wlanconfig_dev_by_band(struct sta_dev *sta, int max, const char *band, const char *ifname);

/* Attached-device lists; each returns the count filled, at most max. */
ZELT_API int get_attach_dev(struct attached_dev *dev, int max);
ZELT_API int get_arp_dev(struct attached_dev *dev, int max);
ZELT_API int get_arp_dev2(struct attached_dev *dev, int max, int module_only);
ZELT_API int get_bdg_dev(struct attached_dev *dev, int max);
ZELT_API int get_bdg_dev2(struct attached_dev *dev, int max, int module_only);

/* ARP: one probe (0 or -1), a probe awaiting the reply (1 with the MAC in
 * out[6], else 0; addresses in network order, sender 0 = none), and the ARP
 * table's MAC text for an address (out holds 18 bytes). */
ZELT_API int arp_request(const char *ifname, const char *own_ip, const char *target_ip, const char *netmask);
ZELT_API int check_arp(const char *ifname, uint32_t sender, uint32_t target, const unsigned char *own_mac, unsigned char *out);
ZELT_API int arp_table_lookup(const char *ip, char *out);
/* The upstream gateway's MAC text into out (size bytes): out, or NULL. */
ZELT_API char *getUplinkGatewayMac(char *out, int size);
ZELT_API int device_is_connected_to_uplink(const char *gateway_mac, const char *device_mac);
ZELT_API int hitport(const char *base_ports, const char *device_ports);
ZELT_API int has_ethernet(void);

/* A station's link speed in Mbit/s as text into out (12 bytes), and its
 * signal as the Wi-Fi tool reports it plus 106 (0 when unknown). */
ZELT_API void get_sta_link_speed(const char *mac, char *out);
ZELT_API int get_sta_signal_strength(const char *mac, const char *ifname);

/* An interface's hardware address: 0, the system error number, -1 for
 * missing arguments. */
ZELT_API int get_eth_mac(const char *ifname, unsigned char *mac);
ZELT_API int set_eth_mac(const char *ifname, const unsigned char *mac);
ZELT_API int calc_virtual_mac(const unsigned char *in, unsigned char *out);
/* 1 the device answers the Wi-Fi tool, 2 its neighbour address does, else 0. */
ZELT_API int wds_mac_check(const struct attached_dev *dev);
/* MACs of the Wi-Fi tool's access-control list into the records' MAC
 * fields; the count read. */
ZELT_API int get_acl_table(struct ac_mac_entry *acl, int max);
/* The identification service's DHCP details and address (out holds 16
 * bytes) of a device given by its MAC text; 0, or -1. */
ZELT_API int getDhcpInfoByMac(const char *mac, struct dhcp_info *info);
ZELT_API int getDHCPIPByMac(const char *mac, char *out);

/* Device names. name arrays hold at least as many slots as the count. */
ZELT_API int GetDeviceInfo(int *num_devices, int *num_sta, struct attached_dev *dev, char (*names)[64], struct sta_dev *sta, int module_only);
ZELT_API int soap_getDeviceName(struct attached_dev *dev, char (*names)[64], int count);
ZELT_API void getDevNameFromDhcpd(struct attached_dev *dev, char (*names)[64], int count);
ZELT_API void update_wlan_devname(int count);
ZELT_API void getDevNameFromDHCPSniffer(const unsigned char *mac, char *out, int size);
/* out holds 65 bytes; mac in capitals with colons. */
ZELT_API int cgi_getDevNameFromACL(char *out, const char *mac);
/* out holds num_devices + num_sta entries; the count written. */
ZELT_API int getDevInfo2SortTable(int num_devices, int num_sta, struct attached_dev *dev, struct sta_dev *sta, char (*names)[64], struct dev_sort_entry *out);
ZELT_API int soap_saveAttachedDevStatus(void);

/* Device identification table. Nodes come from calloc; the caller frees
 * them. Chooser outputs hold 65 bytes. */
ZELT_API int createDevIdNode(node **out);
ZELT_API int readDevIdTablefromFile(node **head);
ZELT_API int searchDevIdNodeByMac(node **pos, const char *mac);
ZELT_API void print_dev_table(node *first);
ZELT_API int getDeviceNameByPriority(node *rec, char *out);
ZELT_API int getDeviceModelByPriority(node *rec, char *out);
ZELT_API int getDeviceTypeByPriority(node *rec, char *out);

ZELT_END_DECLS

#endif
