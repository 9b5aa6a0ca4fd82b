/* Short summaries of the committed packages: per package the sections and
 * the options an engineer checks first. Every section and option shown is
 * also listed, as a UCI tuple with its value, in /overlay/demo/shown-boot
 * (first boot) or shown-reboot (after the reboot), which the demo's test
 * compares with the files. Secrets are never shown. */
#include "demo.h"

#include <uci.h>
#include <zelt_shared.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

/* Loads the committed UCI packages one after another, prints a short table of them and writes each
   recorded tuple to a file for comparison. demo_summary opens the libuci context and the record
   file, which the helpers reach through two static pointers, so they work only while it runs. Each
   package function loads its package, walks the sections, reads values through v, which also
   records them, prints a line with row and unloads the package. Values read through opt are used
   for tests and derived text and are not recorded. */
#define SHOWN_DIR "/overlay/demo"

static struct uci_context *uci;
/* NULL when the file could not be opened; note then does nothing and the summary is still printed. */
static FILE *shown;

/* The section's tuple name: its name, or @type[n] for an anonymous one. */
static const char *tuple_of(struct uci_section *s, char *buf, size_t size)
{
	/* The result is either the section's own name, valid until the package is unloaded, or buf,
	   valid until the caller reuses it. */
	if (!s->anonymous)
		return s->e.name;
	/* Counts the sections of the same type that precede s, named ones included, so the third
	   redirect becomes @redirect[2]. */
	int n = 0;
	struct uci_element *e;
	uci_foreach_element(&s->package->sections, e)
	{
		struct uci_section *o = uci_to_section(e);
		if (o == s)
			break;
		n += strcmp(o->type, s->type) == 0;
	}
	snprintf(buf, size, "@%s[%d]", s->type, n);
	return buf;
}

/* An option's value (list items joined by blanks) into buf; "" when absent. */
static const char *opt(struct uci_section *s, const char *name, char *buf, size_t size)
{
	/* Cleared first, so the result is a string in each case and callers can test its first
	   character without a NULL check. */
	buf[0] = '\0';
	struct uci_option *o = uci_lookup_option(uci, s, name);
	if (!o)
		return buf;
	if (o->type == UCI_TYPE_STRING) {
		snprintf(buf, size, "%s", o->v.string);
		return buf;
	}
	size_t len = 0;
	struct uci_element *e;
	uci_foreach_element(&o->v.list, e)
	{
		/* When an item does not fit, snprintf has cut and terminated the text, so stopping here
		   leaves a usable string and keeps len inside the buffer. */
		int n = snprintf(buf + len, size - len, "%s%s", len ? " " : "", e->name);
		if (n < 0 || (size_t)n >= size - len)
			break;
		len += (size_t)n;
	}
	return buf;
}

/* Records a shown section (option NULL) or option for the test. */
static void note(struct uci_section *s, const char *option, const char *value)
{
	if (!shown)
		return;
	/* A buffer of its own, because the caller's tuple name may still be in use for the summary
	   line. */
	char name[64];
	const char *t = tuple_of(s, name, sizeof name);
	if (option)
		fprintf(shown, "%s.%s.%s=%s\n", s->package->e.name, t, option, value);
	else
		fprintf(shown, "%s.%s=%s\n", s->package->e.name, t, s->type);
}

/* The value of an option, recorded as shown when it is present: as "uci
 * get" prints it, list items with a blank in quotes. */
static const char *v(struct uci_section *s, const char *name, char *buf, size_t size)
{
	opt(s, name, buf, size);
	if (!buf[0])
		return buf;
	/* Looked up again because opt gives back just text, and the record depends on the type. A list
	   of "a b" and "c" is recorded as 'a b' c, while buf, used for the summary line, holds a b c. */
	struct uci_option *o = uci_lookup_option(uci, s, name);
	if (o && o->type == UCI_TYPE_LIST) {
		char record[512];
		size_t len = 0;
		struct uci_element *e;
		record[0] = '\0';
		uci_foreach_element(&o->v.list, e)
		{
			const char *q = strchr(e->name, ' ') ? "'" : "";
			int n = snprintf(record + len, sizeof record - len, "%s%s%s%s", len ? " " : "", q, e->name, q);
			if (n < 0 || (size_t)n >= sizeof record - len)
				break;
			len += (size_t)n;
		}
		note(s, name, record);
	} else {
		note(s, name, buf);
	}
	return buf;
}
/* buf must be an array: with a pointer, sizeof would give the pointer's size and cut the value. */
#define V(s, name, buf) v(s, name, buf, sizeof buf)

static void row(const char *pkg, const char *sec, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
/* One summary line, cut to 80 columns. */
static void row(const char *pkg, const char *sec, const char *fmt, ...)
{
	char text[512];
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(text, sizeof text, fmt, ap);
	va_end(ap);
	/* The prefix takes 3 + 9 + 1 + 12 + 1 = 26 columns, which leaves 54 for the text. A longer
	   text keeps 51 characters and gets "..."; the fourth byte copied is the terminator. The
	   recorded values are not affected by this cut. */
	const size_t room = 80 - 26;
	if (strlen(text) > room)
		memcpy(text + room - 3, "...", 4);
	printf("   %-9s %-12s %s\n", pkg, sec, text);
}

/* On failure the line is printed here and the caller just skips the package. On success the caller
   must unload it. */
static struct uci_package *load(const char *name)
{
	struct uci_package *p = NULL;
	if (uci_load(uci, name, &p) != UCI_OK) {
		printf("   %-9s (cannot be read)\n", name);
		return NULL;
	}
	return p;
}

/* libuci's lists are circular and the list head is no section, so both the start and the step
   compare with the head. The comma expression sets s and keeps the condition true. The step reads
   the current element after the body, so the body must not delete that section. The trailing
   underscore keeps e_ apart from the buffers named e in wireless and firewall. */
#define EACH_SECTION(p, s)                                                                                             \
	for (struct uci_element *e_ = (p)->sections.next != &(p)->sections ? list_to_element((p)->sections.next) : NULL; \
	     e_ && ((s) = uci_to_section(e_), 1);                                                                      \
	     e_ = e_->list.next != &(p)->sections ? list_to_element(e_->list.next) : NULL)

static int is_type(struct uci_section *s, const char *type) { return strcmp(s->type, type) == 0; }

static void network(void)
{
	struct uci_package *p = load("network");
	if (!p)
		return;
	struct uci_section *s;
	char a[256], b[256], c[256], d[256], name[64];
	/* The switch_ext sections share one line, so their count and port numbers are gathered here
	   and printed after the loop. */
	int learn = 0;
	char learn_ports[64] = "";
	EACH_SECTION(p, s)
	{
		const char *n = tuple_of(s, name, sizeof name);
		/* The order of the tests matters: lan, guest and wan are taken by name first, so the
		   vlan_tagged test applies to the remaining interfaces. */
		if (is_type(s, "interface") && (!strcmp(n, "lan") || !strcmp(n, "guest"))) {
			note(s, NULL, NULL);
			V(s, "ipaddr", a);
			V(s, "netmask", b);
			V(s, "ifname", c);
			row("network", n, "%s/%s%s%s", a, b, c[0] ? " on " : "", c);
		} else if (is_type(s, "interface") && !strcmp(n, "wan")) {
			note(s, NULL, NULL);
			V(s, "ifname", a);
			V(s, "macaddr", b);
			row("network", n, "on %s, MAC %s", a, b);
		} else if (is_type(s, "interface") && !strcmp(opt(s, "vlan_tagged", d, sizeof d), "1")) {
			note(s, NULL, NULL);
			V(s, "ifname", a);
			V(s, "type", b);
			row("network", n, "VLAN %s %s: %s", n, b, a);
		} else if (is_type(s, "device") && opt(s, "ports", a, sizeof a)[0]) {
			note(s, NULL, NULL);
			V(s, "name", b);
			V(s, "ports", a);
			row("network", n, "%s ports %s", b, a);
		} else if (is_type(s, "switch_ext")) {
			if (learn++ == 0)
				note(s, NULL, NULL);
			size_t len = strlen(learn_ports);
			snprintf(learn_ports + len, sizeof learn_ports - len, "%s%s", len ? " " : "",
				 opt(s, "port_id", a, sizeof a));
		}
	}
	if (learn)
		row("network", "switch_ext", "%d address-learning controls, switch ports %s", learn, learn_ports);
	uci_unload(uci, p);
}

static void dhcp(void)
{
	struct uci_package *p = load("dhcp");
	if (!p)
		return;
	struct uci_section *s;
	char a[64], b[64], c[64], name[64];
	EACH_SECTION(p, s)
	{
		const char *n = tuple_of(s, name, sizeof name);
		/* Passes over sections of other types, and pools other than lan and guest. */
		if (!is_type(s, "dhcp") || (strcmp(n, "lan") && strcmp(n, "guest")))
			continue;
		note(s, NULL, NULL);
		V(s, "start", a);
		V(s, "limit", b);
		V(s, "leasetime", c);
		row("dhcp", n, "pool from %s, %s addresses, lease %s", a, b, c);
	}
	uci_unload(uci, p);
}

/* A radio's band, from its section name in the access-point generation. */
static const char *band_of(const char *radio)
{
	static const char *const bands[] = {"2.4 GHz", "5 GHz low", "5 GHz high", "6 GHz"};
	/* "wifi2" gives "5 GHz high". The test of radio[5] rejects longer names such as "wifi10"; an
	   unknown name gives an empty band and the radio is still listed. */
	if (strncmp(radio, "wifi", 4) == 0 && radio[4] >= '0' && radio[4] <= '3' && !radio[5])
		return bands[radio[4] - '0'];
	return "";
}

static void wireless(void)
{
	struct uci_package *p = load("wireless");
	if (!p)
		return;
	struct uci_section *s;
	char a[256], b[64], c[64], d[64], e[64], name[64];
	int ifaces = 0;
	EACH_SECTION(p, s)
	{
		const char *n = tuple_of(s, name, sizeof name);
		if (is_type(s, "wifi-device")) {
			if (!strcmp(opt(s, "disabled", a, sizeof a), "1"))
				continue; /* a radio of the base package this board has not */
			note(s, NULL, NULL);
			V(s, "channel", a);
			V(s, "hwmode", b);
			V(s, "htmode", c);
			V(s, "country", d);
			row("wireless", n, "%-10s channel %-4s %-6s %-7s country %s", band_of(n), a, b, c, d);
		} else if (is_type(s, "wifi-iface")) {
			ifaces++;
			note(s, NULL, NULL);
			/* The interface name fills the section column of the line, as it tells more than a
			   tuple such as @wifi-iface[3]. */
			V(s, "ifname", e);
			V(s, "device", b);
			V(s, "network", c);
			V(s, "ssid", a);
			V(s, "encryption", d);
			char sae[8];
			/* Points to the plain encryption value unless sae is "1"; then psk2, for example, is
			   shown as psk2+sae. The record keeps the stored value without the suffix. */
			const char *security = d;
			char sec_text[80];
			if (!strcmp(opt(s, "sae", sae, sizeof sae), "1")) {
				snprintf(sec_text, sizeof sec_text, "%s+sae", d);
				security = sec_text;
			}
			row("wireless", e, "%-5s %-8s %-18s %s", b, c, a, security);
		}
	}
	printf("   %-9s %-12s %d interfaces; keys set, not shown\n", "", "", ifaces);
	uci_unload(uci, p);
}

static void firewall(void)
{
	struct uci_package *p = load("firewall");
	if (!p)
		return;
	struct uci_section *s;
	char a[64], b[64], c[64], d[64], e[64], name[64];
	int rules = 0, zones = 0;
	EACH_SECTION(p, s)
	{
		if (is_type(s, "redirect")) {
			note(s, NULL, NULL);
			V(s, "name", a);
			V(s, "proto", b);
			V(s, "src_dport", c);
			V(s, "dest_ip", d);
			V(s, "dest_port", e);
			row("firewall", tuple_of(s, name, sizeof name), "%-10s %-7s wan:%-5s -> %s:%s", a, b, c, d, e);
		}
		/* is_type gives 0 or 1, so adding it counts the sections without a branch. */
		rules += is_type(s, "rule");
		zones += is_type(s, "zone");
	}
	printf("   %-9s %-12s %d zones, %d rules\n", "", "", zones, rules);
	uci_unload(uci, p);
}

/* The mesh daemons' packages: the switches an engineer checks first, then
 * how many options the generation left in each package. */
static void mesh(void)
{
	/* Each row is a package, a section and the options to show, separated by blanks. A package may
	   appear in several rows, since each pass loads and unloads it. */
	static const char *const checks[][3] = {
		{"ezmesh", "MultiAP", "EnableController EnableAgent MapVersion"},
		{"ezmesh", "MultiAP", "VlanIDNwPrimary VlanIDNwOne"},
		{"repacd", "repacd", "Enable ConfigREMode"},
		{"repacd", "MAPConfig", "FronthaulSSID BackhaulSSID"},
		{"wsplcd", "config", "MapMaxBss"},
		{"ezlbd", "APSteer", "LowRSSIAPSteerThreshold_SIG"},
	};
	static const char *const packages[] = {"ezmesh", "repacd", "hyd", "wsplcd", "lbd", "ezlbd", "mcsd"};
	for (size_t i = 0; i < sizeof checks / sizeof checks[0]; i++) {
		struct uci_package *p = load(checks[i][0]);
		if (!p)
			continue;
		struct uci_section *s = uci_lookup_section(uci, p, checks[i][1]);
		char line[256] = "", names[128], value[128];
		if (s) {
			note(s, NULL, NULL);
			/* strtok_r writes into the text it splits, so it gets a copy and not the constant
			   table. */
			snprintf(names, sizeof names, "%s", checks[i][2]);
			for (char *save = NULL, *o = strtok_r(names, " ", &save); o; o = strtok_r(NULL, " ", &save)) {
				size_t len = strlen(line);
				/* An absent or empty option is shown as "-", for example "Enable 1, ConfigREMode
				   -"; v does not record it. */
				snprintf(line + len, sizeof line - len, "%s%s %s", len ? ", " : "", o,
					 v(s, o, value, sizeof value)[0] ? value : "-");
			}
		}
		row(checks[i][0], checks[i][1], "%s", s ? line : "(missing)");
		uci_unload(uci, p);
	}
	char counts[256] = "";
	for (size_t i = 0; i < sizeof packages / sizeof packages[0]; i++) {
		struct uci_package *p = load(packages[i]);
		if (!p)
			continue;
		/* Adds up the options of all sections; a list counts as one option however many items it
		   has. */
		size_t options = 0;
		struct uci_section *s;
		EACH_SECTION(p, s)
		{
			struct uci_element *e;
			uci_foreach_element(&s->options, e) options++;
		}
		size_t len = strlen(counts);
		snprintf(counts + len, sizeof counts - len, "%s%s %zu", len ? ", " : "", packages[i], options);
		uci_unload(uci, p);
	}
	printf("   %-9s %s\n", "options", counts);
}

int demo_summary(int network_only)
{
	uci = uci_alloc_context();
	if (!uci)
		return 1;
	/* The committed files alone, as the daemons read them. */
	uci_set_confdir(uci, "/etc/config");
	/* libuci merges uncommitted changes from its save directory when it loads a package. Another
	   folder keeps pending changes in the usual one out of the summary. */
	uci_set_savedir(uci, DEMO_TMP "/no-changes");
	mkdir(SHOWN_DIR, 0755);
	/* Separate names keep the first boot's record when the summary runs again after the reboot. */
	shown = fopen(network_only ? SHOWN_DIR "/shown-reboot" : SHOWN_DIR "/shown-boot", "w");
	if (!network_only)
		heading("3. What the packages hold (committed files)");
	network();
	dhcp();
	firewall();
	if (!network_only) {
		wireless();
		mesh();
	}
	/* Closing flushes the record to disk. Both pointers are then reset, so no helper can reach a
	   closed file or a freed context. */
	if (shown)
		fclose(shown);
	shown = NULL;
	uci_free_context(uci);
	uci = NULL;
	return 0;
}
