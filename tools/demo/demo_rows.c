/* The platform rows and a unit of each as the factory leaves it. */
#include "demo.h"

#include <zelt_nvram.h>
#include <zelt_shared.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Row i of the platform table is chosen by board_id; the model code of a
 * row's unit is the model of UPnP row i. Regions: 5 Europe, 11 United
 * States, 27 Common Asia. */
const struct demo_row demo_rows[6] = {
	{"Q77M758T00_QUENDAL", "AP", 27},
	{"Q77M734T00_QUENDAL", "EU", 5},
	{"Q77M781T00_QUENDAL", "EU", 5},
	{"Q77M792T00_QUENDAL", "NA", 11},
	{"Q77M805T00_QUENDAL", "NA", 11},
	{"Q77M792T02_QUENDAL", "EU", 5},
};

const char *demo_model(int row) { return g_platform_upnp[row].model_name; }

int demo_row_arg(const char *text)
{
	if (!text || text[0] < '0' || text[0] > '5' || text[1])
		return -1;
	return text[0] - '0';
}

static const char *region_name(int region)
{
	return region >= 0 && region < g_region_count ? g_region_info[region].name : "?";
}

int demo_list(void)
{
	printf("%-3s %-8s %-5s %-18s %-16s %-3s %s\n", "row", "hwver", "label", "board ID", "chips", "LAN",
	       "bands (GHz)");
	for (int row = 0; row < 6; row++) {
		const struct platform_info *p = &g_platform_info[row];
		char chips[40];
		snprintf(chips, sizeof chips, "%s+%s", p->board_chip, p->radio_chip);
		printf("%-3d %-8s %-5s %-18s %-16s %-3d %s%s%s\n", row, demo_model(row), g_platform_upnp[row].label,
		       demo_rows[row].board_id, chips, p->lan_port_count,
		       p->is_penta_band ? "2.4/5/5/6/6" : p->is_6e ? "2.4/5/5/6" : "2.4/5/5", p->is_10g ? ", 10G" : "",
		       p->is_i2c_led ? ", I2C LED" : "");
	}
	return 0;
}

/* A MAC address of this unit: the same stem, the last byte per use. */
static void mac(const char *key, int row, int last)
{
	char text[18];
	snprintf(text, sizeof text, "02:5a:17:%02x:00:%02x", (unsigned)row, (unsigned)last);
	zeltNvramConfig_set(key, text);
}

int demo_factory(int row)
{
	const struct demo_row *r = &demo_rows[row];
	char region[8];
	snprintf(region, sizeof region, "%d", r->region);
	/* What manufacturing writes: identity, variant, region, addresses. */
	zeltNvramConfig_set("board_id", r->board_id);
	zeltNvramConfig_set("hwver", demo_model(row));
	zeltNvramConfig_set("sku_name", r->sku);
	zeltNvramConfig_set("wla_region", region);
	mac("lan_hwaddr", row, 0x01);
	mac("lan_macaddr", row, 0x01);
	mac("wan_hwaddr", row, 0x02);
	mac("wan_hwaddr2", row, 0x03);
	mac("0:macaddr", row, 0x10);
	mac("2:macaddr", row, 0x11);
	mac("1:macaddr", row, 0x12);
	mac("6e_macaddr", row, 0x13);
	for (int port = 1; port <= 5; port++) {
		char key[32];
		snprintf(key, sizeof key, "lanport%d_macaddr", port);
		mac(key, row, 0x20 + port);
	}

	const struct platform_info *p = &g_platform_info[row];
	heading("1. First boot of row %d: %s on board %s", row, demo_model(row), r->board_id);
	printf("   As the factory leaves it: hwver %s, board_id %s,\n   sku_name %s, wla_region %d (%s)\n",
	       demo_model(row), r->board_id, r->sku, r->region, region_name(r->region));
	/* The library picks the row from board_id on every call. */
	if (get_platform_param(0) != p->lan_ifnames) {
		fprintf(stderr, "zelt-demo-boot: board %s does not select row %d\n", r->board_id, row);
		return 1;
	}
	char product[64];
	snprintf(product, sizeof product, "%s", getProducDescript());
	product[strcspn(product, "\n")] = '\0';
	if (product[0] && product[strlen(product) - 1] == ' ')
		product[strlen(product) - 1] = '\0';
	field("identity", "\"%s\", board %s, label %s", product, getBoardID(), get_platform_upnp_param(0));
	field("chips", "%s + %s; Wi-Fi 7 %s, 6 GHz %s, 10G %s", p->board_chip, p->radio_chip,
	      yes(get_platform_is_WIFI7()), yes(get_platform_is_6E()), yes(get_platform_is_10G()));
	field("WAN / LAN", "%s / %s (%d LAN port%s)", get_platform_param(19), get_platform_param(0),
	      get_platform_port_index(18), get_platform_port_index(18) == 1 ? "" : "s");
	const char *guest_wan = get_platform_param(4);
	const char *dot = strchr(guest_wan, '.');
	field("guest VLAN", "%s on %.*s and the LAN ports", dot ? dot + 1 : "?", dot ? (int)(dot - guest_wan) : 0,
	      guest_wan);
	return 0;
}
