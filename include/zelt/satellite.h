/*
 * Mesh satellites: the SOAP client's action codes and its single-instance
 * start (/usr/sbin/soapc <code>), the satellite mirror in NVRAM
 * ("soapc_sat_<i>_*", i = 0-7) learnt from the topology scan log
 * /tmp/net_scan.log, the history of satellite MACs ("store_satellite_mac",
 * each followed by "@"), backhaul and Internet checks, and the state of the
 * security service.
 *
 * The connectivity-check host ("internet_check_host"), the two public
 * resolvers ("internet_check_dns1", "internet_check_dns2"), the search-engine
 * host ("internet_check_search_host") and the speed-test host
 * ("speedtest_host") are NVRAM settings; empty means the built-in default.
 * NULL pointers give the failure or not-found result.
 */
#ifndef ZELT_SATELLITE_H
#define ZELT_SATELLITE_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* Consecutive scans that found the backhaul down. */
ZELT_API extern int count_lose_backhaul;

/* Name of an action code ("SOAPC_ConfigPush", ...); any other code as its
 * decimal text in a static buffer, valid until the next such call. */
ZELT_API char *getSoapcName(int code);
/* 1 when a ps line shows the client ("soapc" as the program's name) with
 * the code as the word after it, else 0. */
ZELT_API int check_soapc_index_running(const char *code);
/* Starts /usr/sbin/soapc with the code, detached, without waiting. 1 when a
 * client with the same code runs (nothing started); 0 otherwise, also for
 * codes outside 1-9998 (ignored). */
ZELT_API int hook_soapc(int code);
/* 1 when a client runs one of the configuration-setting codes, else 0. */
ZELT_API int check_set_soapc(void);

/* The topology scan: mirrors the satellites of /tmp/net_scan.log into
 * "soapc_sat_<i>_*" and returns the number in use ("soapc_sat_access_count");
 * 0 while the backhaul is down (the twelfth such scan in a row sets the count
 * to 0). A missing log gives the DHCP lease count. */
ZELT_API int get_satellite_mac(void);
/* Clears the satellite mirror (start-up of the mesh controller). No commit. */
ZELT_API void reset_all_sat_database(void);

/* 1 when the MAC is not in "store_satellite_mac", 0 when it is (or NULL). */
ZELT_API int checkIsNewSatelliteMac(const char *mac);
/* Appends the MAC and "@": the NVRAM set's result; 0 when already known;
 * -1 for NULL, a MAC holding "@", or a history that would reach 1,024
 * characters. */
ZELT_API int storeSatelliteMac(const char *mac);
/* Up to eight stored MACs into out[i] without ":" and "-" (12 characters
 * kept). The length of the stored text; -1 for NULL. */
ZELT_API int formatMacAddresses(char (*out)[13]);
/* 12 characters in pairs joined by ":" into out (18 bytes); any other length
 * prints "Invalid input format." on /dev/console and leaves out alone. */
ZELT_API void formatToColonFormat(const char *in, char *out);

/* Index 0 .. "soapc_sat_access_count"-1 whose "soapc_sat_<i>_mac" equals the
 * MAC; -1 when none (an empty MAC never matches). */
ZELT_API int getSatIndexByMac(const char *mac);
/* 1 when a satellite in use has this IP (an empty IP never matches). */
ZELT_API int is_Satellite_IP(const char *ip);
/* 1-based index of the "DB_<i>" of /tmp/net_scan_json's "Satellite" whose
 * "MAC_address" equals the MAC; 0 when none or unreadable. */
ZELT_API int get_emt_sat_index(const char *mac);

/* 1 when the backhaul station interface of the band (1 2.4 GHz, 2 5 GHz) is
 * associated with a non-zero BSSID, which goes to "bh2g_mac" / "bh5g_mac";
 * else 0. */
ZELT_API int check_backhaul_wifi_connected(int band);
/* 1 when either band's backhaul is connected. */
ZELT_API int backhaul_alive(void);
/* Station lists of the 2.4 and 5 GHz backhaul interfaces through
 * /tmp/sta_info (at most 2 entries in all); the count of the 5 GHz read. */
ZELT_API int get_satellits_data_rate(void);
/* "soapc_newest_timestamp" = the local-time stamp of now (as
 * setCurrentTimeStamp computes it); commits NVRAM. */
ZELT_API void GenerateConfigurationTimestamp(void);

/* Sets "soapc_sat_router_fire", then waits (4 s, then up to 9 s) for the
 * client to set "soapc_action" to "0". 1 when it did, 0 on timeout. */
ZELT_API int setSoapRouterFire(const char *value);
/* 1 when the speed-test host resolves (or IPv6 transition gives Internet
 * without a WAN IPv4 address), else 0. */
ZELT_API int getSpeedtestInternetStatus(void);
/* Six checks (ping the check host and two resolvers, look up the check and
 * search hosts, htmlget), 3 s apart, until one succeeds: 0, or -1. */
ZELT_API int check_internet_status(void);
/* 1 not activated, 2 protecting, 0 otherwise, -1 when d2 cannot be run. */
ZELT_API int getGardexStatus(void);
/* 1 when more than limit seconds of uptime passed since start, else 0. */
ZELT_API int IsTimeout(long start, long limit);

ZELT_END_DECLS

#endif
