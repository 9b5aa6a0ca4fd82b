/* Service configuration: the VPN servers and client profiles, the UPnP
 * daemon, the file-sharing account backup, the web server certificate and
 * the parental-control DNS.
 *
 * Generated files are written whole (a temp file renamed into place): an
 * old file or a symlink in its place is replaced, never written through.
 * Values taken from NVRAM end at their first line end, so no setting adds a
 * line to a configuration file. Files holding a key or a password are mode
 * 0600.
 *
 * Settings with defaults (absent or empty keys read as the default):
 *   "ddns_quendal_domain"    domain of the maker's dynamic-DNS service
 *   "opendns_servers"        the two parental-control resolvers
 *   "upnp_presentation_url", "upnp_manufacturer_url", "upnp_model_url"
 */
#ifndef ZELT_SERVICES_H
#define ZELT_SERVICES_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* ---- VPN server ---- */

/* Writes /tmp/server_tun.conf, /tmp/server_tap.conf, /tmp/client1.ovpn,
 * /tmp/client2.conf and /tmp/smart_phone.ovpn (0600: the client key inline)
 * from NVRAM; a file that cannot be written is skipped. Runs nothing.
 * Returns 0. */
ZELT_API int openvpn_make_config_file(void);
/* Keeps "openvpn_tun_ipaddr" when its network is not the LAN's and meets
 * no upstream address (WAN network, gateway, tunnel, first three ISP DNS
 * servers, "lan1_ipaddr"); else stores (and commits) the first free one of
 * the LAN address with its third octet counted up. 1 when it changed, else
 * 0 (also when no candidate is free: the stored address stays). */
ZELT_API int openvpn_set_lan_ip(void);
/* Makes a new authority, server and client certificate (20 years) with
 * openssl in /tmp/new_opencrt/ from its openssl.cnf, serial.start and
 * index.txt.start. 0, or -1 when a step fails or leaves its file missing. */
ZELT_API int openvpnCrtGenerate(void);
/* Installs ca.crt, client.crt, client.key, server.crt and server.key of
 * /tmp/new_opencrt/ into /tmp/openvpn/ and /tmp/openvpn_run/ (keys 0600),
 * sets "openvpncrt_sha256" to "1" and commits. -1 with nothing copied
 * unless all five are there and not empty. */
ZELT_API int openvpnCrtBackgroundUpdate(void);
/* The address of the complete ARP entry (flags 0x2) whose HW address is
 * mac (any case) copied into out (256 bytes): 1; 0 when there is none; -1
 * for NULL or when the lookup cannot be run. */
ZELT_API int GetIpAddrFromMac(const char *mac, char *out);

/* ---- UPnP daemon ---- */

/* Writes /tmp/miniupnpd.conf from NVRAM and the platform's UPnP texts; an
 * unwritable file is left as it was. Makes "miniupnpd_uuid" once (from the
 * kernel, committed). Runs nothing. Returns 0. */
ZELT_API int miniupnpd_make_config_file(void);
/* Opens and closes a TCP connection to the first address of host and
 * service: 0; the errno when socket or connect fails; 2 when the name does
 * not resolve ("getaddrinfo: <reason>" on stderr); -1 for NULL. */
ZELT_API int check_connection(const char *host, const char *service);

/* ---- file-sharing accounts ---- */

/* Adds the guest and the user account with pdbedit (the password through a
 * 0600 scratch file) and stores the gzip'd tar of the two account files as
 * Base64 in "tdb_base64" (not committed). 0; -1 for NULL, an empty or
 * unusable user name (nothing run), a failed tar or gzip ("tdb_base64"
 * unchanged), or an archive over 3,072 bytes ("tdb_base64" emptied). */
ZELT_API int samba_tdb_backup(const char *user, const char *password);
/* Unpacks "tdb_base64" into the two account files (only those). -1 when it
 * is empty (nothing run), does not decode or tar fails; else 0. */
ZELT_API int samba_tdb_restore(void);

/* ---- web server certificate ---- */

/* 0 when /tmp/media/persistent/certs/httpsd.pem (key) and ca.pem exist, are
 * not empty and the certificate parses and has not expired; else -1. */
ZELT_API int ca_validate(void);
/* Makes a new self-signed key and certificate (10 years) with openssl and
 * /usr/sbin/quendal.config, both renamed into place when whole (key 0600).
 * 0, or -1 when openssl fails (the old files stay). */
ZELT_API int ca_gen(void);

/* ---- parental-control DNS ---- */

/* Insert / delete the rule that sends the DHCP range's DNS queries on the
 * LAN interface to the router (iptables nat PREROUTING). */
ZELT_API void opendns_generate_dns_redirect_rule(void);
ZELT_API void opendns_delete_dns_redirect_rule(void);
/* 1 on: saves the DNS choice (once), uses the parental-control resolvers,
 * redirects LAN DNS. 0 off: restores the saved choice, drops the rule.
 * Writes /tmp/opendns.flag, commits, rewrites /tmp/dns/resolv.conf and
 * sends SIGHUP to dnsmasq. 0; -1 for another value (nothing touched), an
 * unwritable flag or resolver file or a failed NVRAM set. */
ZELT_API int openDNSParentalEnable(int enable);

ZELT_END_DECLS

#endif
