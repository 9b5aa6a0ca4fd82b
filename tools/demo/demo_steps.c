/* The first-boot steps: platform defaults, the home's settings, the package
 * generation, a WAN address conflict and the router after its reboot. */
#include "demo.h"

#include <zelt_nvram.h>
#include <zelt_shared.h>

#include <arpa/inet.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Carries out the boot steps that follow the factory one, each reading and writing the shared
   NVRAM store, so a later step depends on what earlier ones left there. The defaults step
   snapshots NVRAM around the library call and prints the difference; the settings step stores the
   values that the generation step turns into UCI packages and saves. The conflict step puts the
   WAN inside the LAN's subnet and shows what the library moved. After the reboot the same start-up
   calls run again and the summary reads the committed files. Library calls run between
   library_output_begin and library_output_end, and their results are printed after that. */
static void nv(const char *key, const char *value) { zeltNvramConfig_set(key, value); }

/* Host number host in the LAN's /24 (the demo's LAN masks are /24). */
static const char *lan_host(int host, char *buf, size_t size)
{
	struct in_addr a;
	if (!inet_aton(zeltNvramConfig_get("lan_ipaddr"), &a))
		a.s_addr = htonl(0xc0a80101);
	a.s_addr = htonl((ntohl(a.s_addr) & 0xffffff00u) | (unsigned)host);
	snprintf(buf, size, "%s", inet_ntoa(a));
	return buf;
}

/* ---- NVRAM listings ("nvram show", key=value per line) ------------------ */

struct listing {
	/* One allocation holds the whole file; the entries of lines point into it, so both must be
	   released together. */
	char *text;
	char **lines;
	size_t count;
};

/* Reads the file whole, then cuts it in place into lines. The memset comes first so that
   free_listing may be called after a failed load as well; a file that cannot be opened then counts
   as a listing without keys. */
static int load_listing(struct listing *l, const char *path)
{
	memset(l, 0, sizeof *l);
	FILE *f = fopen(path, "r");
	if (!f)
		return -1;
	size_t cap = 0, len = 0;
	char buf[4096];
	size_t n;
	while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
		/* The extra byte is for the terminator written after the loop. A full first block asks for
		   (4096 + 1) * 2 = 8194 bytes, so a second full block, needing 8193, fits without another
		   realloc. */
		if (len + n + 1 > cap) {
			size_t want = (len + n + 1) * 2;
			char *t = realloc(l->text, want);
			if (!t)
				break;
			l->text = t;
			cap = want;
		}
		memcpy(l->text + len, buf, n);
		len += n;
	}
	fclose(f);
	if (!l->text)
		return 0;
	l->text[len] = '\0';
	/* An upper bound: "a=1\nb=2\n" reserves 3 slots and fills 2. strtok_r skips empty lines, and
	   lines without "=" are dropped, which lets print_changes use strchr(line, '=') without a
	   check. */
	size_t lines = 1;
	for (size_t i = 0; i < len; i++)
		lines += l->text[i] == '\n';
	l->lines = calloc(lines, sizeof *l->lines);
	if (!l->lines)
		return -1;
	for (char *save = NULL, *line = strtok_r(l->text, "\n", &save); line; line = strtok_r(NULL, "\n", &save))
		if (strchr(line, '='))
			l->lines[l->count++] = line;
	return 0;
}

static void free_listing(struct listing *l)
{
	free(l->lines);
	free(l->text);
}

/* Compares up to the "=" and checks the lengths first, so lan_ipaddr does not match lan_ipaddr2. */
static int same_key(const char *a, const char *b)
{
	size_t ka = strcspn(a, "="), kb = strcspn(b, "=");
	return ka == kb && memcmp(a, b, ka) == 0;
}

/* The keys of after that are new or changed against before, two to a line
 * where they fit. */
static int print_changes(const struct listing *before, const struct listing *after)
{
	/* column is 1 while a short item waits in the left half of an unfinished line. Keys that exist
	   just in before are not reported, because the loop runs over after. */
	int changed = 0, column = 0;
	for (size_t i = 0; i < after->count; i++) {
		const char *line = after->lines[i];
		const char *old = NULL;
		for (size_t j = 0; j < before->count && !old; j++)
			if (same_key(before->lines[j], line))
				old = before->lines[j];
		if (old && strcmp(old, line) == 0)
			continue;
		const char *eq = strchr(line, '=');
		char item[160];
		int n = snprintf(item, sizeof item, "%-17.*s %s", (int)(eq - line), line, eq[1] ? eq + 1 : "\"\"");
		if (old)
			snprintf(item + n, sizeof item - (size_t)n, " (was %s)",
				 strchr(old, '=')[1] ? strchr(old, '=') + 1 : "\"\"");
		/* The left half is 36 characters wide. A longer item first ends a half-filled line and
		   then takes one to itself, so short, wide, short gives three lines, while short, short
		   gives one. */
		const int wide = strlen(item) > 36;
		if (column == 1 && wide) {
			fputs("\n", stdout);
			column = 0;
		}
		printf(column ? " %s" : "     %-36s", item);
		column = wide || column ? 0 : 1;
		if (!column)
			fputs("\n", stdout);
		changed++;
	}
	if (column)
		fputs("\n", stdout);
	return changed;
}

/* Writes the store as the nvram tool lists it, so the comparison works on key=value text and needs
   no list of the keys the library may touch. */
static int snapshot(const char *path)
{
	char tool[] = "/sandbox/bin/nvram", show[] = "show";
	char *const argv[] = {tool, show, NULL};
	return run_to_file(argv, path);
}

/* ---- 1. First-configuration defaults ------------------------------------ */

int demo_defaults(void)
{
	/* What the firmware image's default table sets before the platform
	 * step, and the Wi-Fi credentials printed on the unit's label. */
	static const char *const image[][2] = {
		{"lan_netmask", "255.255.255.0"}, {"lan_netmask2", "255.255.255.0"},
		{"guest_traffic_separation", "1"}, {"act_as_base", "1"}, {"nat_mode", "1"},
		{"enable_ap_mode", "0"}, {"wan_proto", "dhcp"}, {"wan_hwaddr_sel", "0"},
		{"wla_channel", "0"}, {"wlh_channel", "0"}, {"wlg_channel", "0"}, {"wli_channel", "37"},
		{"wla_ssid", "Kivo-5A17"}, {"wla_secu_type", "WPA2-WPA3-MIXED"},
		{"wla_passphrase", "tulip-harbor-42"}, {"wlh_secu_type", "WPA2-WPA3-MIXED"},
		{"wlh_passphrase", "tulip-harbor-42"}, {"wli_ssid", "Kivo-5A17"},
		{"wli_passphrase_independent", "tulip-harbor-42"}, {"wlh_ssid_2", "Kivo-Guest"},
		{"wlh_secu_type_2", "WPA2-PSK"}, {"wlh_passphrase_2", "guest-of-5a17"},
		{"wli_ssid_guest", "Kivo-Guest"}, {"wli_passphrase_guest", "guest-of-5a17"},
		{"wlg_ssid", "kivo-bh-5a17"}, {"wlg_secu_type", "WPA3-Personal"},
		{"wlg_passphrase", "bh-7c1e9a0d44f2"},
	};
	/* These values go in before the first snapshot, so the printed changes are those made by
	   setDefaultNvramForPlatform and not the table itself. */
	for (size_t i = 0; i < sizeof image / sizeof image[0]; i++)
		nv(image[i][0], image[i][1]);

	struct listing before, after;
	snapshot(DEMO_TMP "/nvram.before");
	int rc = setDefaultNvramForPlatform();
	snapshot(DEMO_TMP "/nvram.after");
	load_listing(&before, DEMO_TMP "/nvram.before");
	load_listing(&after, DEMO_TMP "/nvram.after");
	printf("   First-configuration defaults, setDefaultNvramForPlatform() = %d:\n", rc);
	int n = print_changes(&before, &after);
	if (n == 0)
		puts("     (no key changed)");
	free_listing(&before);
	free_listing(&after);

	printf("   ISP variant: is_2degrees() = %d (ODM version %s: %s)\n", is_2degrees(), getODMVersion(),
	       is_2degrees() ? "the ISP's build" : "the retail build");
	return 0;
}

/* ---- 2. The home's settings and the generation -------------------------- */

int demo_settings(void)
{
	/* LAN port 4 is an interface of its own on the five-port boards. */
	const int own_port4 = strcmp(get_platform_param(23), get_platform_param(20)) != 0;
	heading("2. The OpenWrt packages, generated from NVRAM through the library");
	puts("   The home's settings, as the set-up wizard stores them:");
	/* A NAS reachable from outside: its port-forwarding rule in both
	 * tables, its DHCP reservation, and the DMZ host next to it. */
	char nas[16], game[16], text[160];
	/* Both hosts are derived from the current lan_ipaddr, so the rules, the reservation and the
	   DMZ host lie in the LAN's subnet, where the later conflict step can move them. */
	lan_host(20, nas, sizeof nas);
	lan_host(30, game, sizeof game);
	/* Records end in "@" and their fields are separated by ";". The second field is the protocol:
	   6 for the tcp rule, -1 for the one described as tcp+udp. */
	snprintf(text, sizeof text, "NAS-HTTPS;6;8443;443;%s@Game;-1;3074;3074;%s@", nas, game);
	nv("pf_services_tbl", text);
	/* The NAT rule's copy holds the host as its network-order value in hex. */
	snprintf(text, sizeof text, "1:NAS-HTTPS:6:%08x:8443:8443:443-443", (unsigned)inet_addr(nas));
	nv("fwpt_count", "1");
	nv("fwpt0", text);
	nv("dhcp_resrv_mac", "02:11:22:33:44:55");
	nv("dhcp_resrv_ip", nas);
	nv("dmz_ipaddr", game);
	field("port forwarding", "NAS-HTTPS tcp 8443 -> %s:443, Game tcp+udp 3074", nas);
	field("reservation", "02:11:22:33:44:55 -> %s, DMZ host %s", nas, game);
	/* The ISP tags Internet traffic with VLAN 10; where LAN port 4 is a
	 * port of its own, it carries the ISP's IPTV service on VLAN 20. */
	nv("enable_vlan", "enable");
	/* The vlan_ lists are matched by position: the second entries together describe IPTV, with ID
	   20, priority 4 and ports 0x0008. Both branches write the same six keys, so no list keeps
	   entries from an earlier run with another layout. */
	if (own_port4) {
		nv("vlan_name", "Internet IPTV");
		nv("vlan_id", "10 20");
		nv("vlan_prio", "0 4");
		nv("vlan_ports", "0x0000 0x0008");
		nv("vlan_rule_enable", "1 1");
		nv("vlan_isp", "Kivonet Kivonet");
		field("ISP VLANs", "Internet on VLAN 10, IPTV on VLAN 20 at LAN port 4");
	} else {
		nv("vlan_name", "Internet");
		nv("vlan_id", "10");
		nv("vlan_prio", "0");
		nv("vlan_ports", "0x0000");
		nv("vlan_rule_enable", "1");
		nv("vlan_isp", "Kivonet");
		field("ISP VLANs", "Internet on VLAN 10");
	}
	field("Wi-Fi", "\"%s\" (guest \"%s\", backhaul \"%s\")", zeltNvramConfig_get("wla_ssid"),
	      zeltNvramConfig_get("wlh_ssid_2"), zeltNvramConfig_get("wlg_ssid"));
	return 0;
}

/* Shared by the first boot and the one after the reboot. The results are kept in variables until
   the library's output is released, as lines printed earlier would land in library.out. A failed
   call does not stop the later ones; any non-zero result makes the return value 1. */
int demo_network_startup(void)
{
	library_output_begin();
	int lan = config_lan_param2uci();
	int wan = config_wan_param2uci();
	int nss = config_nss_uci();
	int vlan = config_switch_vlan();
	int pf = convert_pf_param2uci();
	library_output_end();
	call_result("config_lan_param2uci()", lan, "network lan, guest; dhcp pools");
	call_result("config_wan_param2uci()", wan, "network wan");
	call_result("config_nss_uci()", nss, "network switch_ext (commits network)");
	call_result("config_switch_vlan()", vlan, "VLAN bridges (commits all)");
	call_result("convert_pf_param2uci()", pf, "firewall redirects");
	return lan || wan || nss || vlan || pf;
}

/* The network sections are written first, then the wireless and mesh packages. The commit and the
   NVRAM save come last, so that the state read back after the reboot includes what all these calls
   wrote. */
int demo_generate(void)
{
	puts("   The start-up calls, in boot order (result, what each writes):");
	int net = demo_network_startup();
	library_output_begin();
	int wlan = convert_wlan_params();
	int commit = zeltUciConfig_commit();
	int save = zeltNvramConfig_save();
	library_output_end();
	call_result("convert_wlan_params()", wlan, "wireless, mesh packages (commits all)");
	call_result("zeltUciConfig_commit()", commit, "every package to /etc/config");
	call_result("zeltNvramConfig_save()", save, "NVRAM to flash");
	return net || wlan || commit || save;
}

/* ---- 4. A WAN address inside the LAN, and the reboot -------------------- */

/* NVRAM keys the LAN relocation carries into the new subnet. */
static const char *const moved_keys[] = {
	"lan_ipaddr", "dhcp_start", "dhcp_end", "lan_ipaddr2", "dhcp_resrv_ip", "dmz_ipaddr", "pf_services_tbl", "fwpt0",
};
/* Also sizes the array of old values in demo_conflict, so index i means the same key in both. */
#define MOVED_COUNT (sizeof moved_keys / sizeof moved_keys[0])

static void print_lines_of(const char *path, const char *indent)
{
	FILE *f = fopen(path, "r");
	if (!f)
		return;
	char line[512];
	while (fgets(line, sizeof line, f))
		if (line[0] != '\n')
			printf("%s%s", indent, line);
	fclose(f);
}

/* A value, one "@"-ended record per line when it is a record table; the
 * first line continues the current one, later ones are indented. */
static void print_records(const char *text, int indent)
{
	/* "a@b@" prints "a@" and then "b@" below it, indented; a value without "@" comes out as one
	   line. An empty text prints nothing, not even a newline, which is why demo_conflict passes
	   two quotes for an empty old value. */
	const char *p = text;
	int first = 1;
	while (*p) {
		size_t len = strcspn(p, "@");
		if (p[len] == '@')
			len++;
		printf("%*s%.*s\n", first ? 0 : indent, "", (int)len, p);
		first = 0;
		p += len;
	}
}

int demo_conflict(void)
{
	heading("4. The WAN comes up inside the LAN's subnet");
	char wan[16], gateway[16];
	nv("wan_proto", "dhcp");
	nv("wan_ipaddr", lan_host(77, wan, sizeof wan));
	nv("wan_netmask", "255.255.255.0");
	nv("wan_gateway", lan_host(254, gateway, sizeof gateway));
	printf("   The modem leases %s/24 to the WAN, gateway %s;\n", wan, gateway);
	printf("   the LAN is %s/%s. The WAN daemon calls\n", zeltNvramConfig_get("lan_ipaddr"),
	       zeltNvramConfig_get("lan_netmask"));
	puts("   checkWanLanConflict(0, 0): reboot flag 0, the demo reboots the router below.");

	/* Copies taken before the check, which rewrites these keys; each is freed once its line is
	   printed. */
	char *before[MOVED_COUNT];
	for (size_t i = 0; i < MOVED_COUNT; i++)
		before[i] = strdup(zeltNvramConfig_get(moved_keys[i]));
	/* Removed first, so that the lines shown below come from this one call. */
	remove(DEMO_TMP "/library.out");
	library_output_begin();
	int moved = checkWanLanConflict(0, 0);
	library_output_end();
	printf("   checkWanLanConflict = %d; the library printed:\n", moved);
	print_lines_of(DEMO_TMP "/library.out", "     | ");
	puts("   NVRAM key        before -> after");
	for (size_t i = 0; i < MOVED_COUNT; i++) {
		const char *now = zeltNvramConfig_get(moved_keys[i]);
		const char *was = before[i][0] ? before[i] : "\"\"";
		if (!strcmp(before[i], now))
			printf("   %-16s %s (unchanged)\n", moved_keys[i], was);
		else if (strlen(was) + strlen(now) <= 56) {
			/* The fixed parts take 3 + 16 + 1 + 4 = 24 columns, so values of 56 characters
			   together just fill 80. */
			printf("   %-16s %s -> %s\n", moved_keys[i], was, now);
		} else {
			/* The old value starts at column 20, the indent given to print_records; 17 blanks and
			   "-> " line the new value up with it. */
			printf("   %-16s ", moved_keys[i]);
			print_records(was, 20);
			printf("%17s-> ", "");
			print_records(now, 20);
		}
		free(before[i]);
	}
	printf("   lanip_changed %s; the store is committed by the check itself.\n", zeltNvramConfig_get("lanip_changed"));
	return moved == 1 ? 0 : 1;
}

int demo_after_reboot(void)
{
	puts("   After the reboot (a fresh sandbox over the same flash folder):");
	field("NVRAM, committed", "lan_ipaddr %s, dhcp_start %s", zeltNvramConfig_get("lan_ipaddr"),
	      zeltNvramConfig_get("dhcp_start"));
	char lan_ip[64];
	/* Copied before the next zeltUciConfig_get, so the printed address does not depend on what
	   that call does with its result. */
	snprintf(lan_ip, sizeof lan_ip, "%s", zeltUciConfig_get("network.lan.ipaddr"));
	field("UCI, committed", "lan.ipaddr %s, dhcp lan.start %s", lan_ip, zeltUciConfig_get("dhcp.lan.start"));
	puts("   The network start-up writes the sections from NVRAM again:");
	int net = demo_network_startup();
	library_output_begin();
	int commit = zeltUciConfig_commit();
	library_output_end();
	call_result("zeltUciConfig_commit()", commit, "every package to /etc/config");
	/* demo_summary comes first in the expression so that it runs even when a start-up call failed.
	   It must follow the commit, because it reads the files and not pending changes. */
	return demo_summary(1) || net || commit;
}
