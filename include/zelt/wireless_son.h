/* Mesh steering and Wi-Fi SON parameters: the UCI packages of the mesh
 * daemons (ezmesh, repacd, hyd, wsplcd, lbd, ezlbd, mcsd), written as saved
 * changes through the UCI wrapper; failed writes are reported there and do
 * not stop a sequence. */
#ifndef ZELT_WIRELESS_SON_H
#define ZELT_WIRELESS_SON_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* A UCI tuple, its expected value and an always empty third text. */
struct wifison_param {
	const char *tuple;
	const char *value;
	const char *extra;
};

/* The expected Wi-Fi SON values: rows 0-85, then a row of "" texts. */
ZELT_API extern const struct wifison_param def_wifison_param[87];

/* The EasyMesh profile, then a commit of every package; in manufacturing
 * test mode ("te_test_mode" "1") only the mesh daemons switched off,
 * nothing committed. The commit's result (test mode: the last write's). */
ZELT_API int config_ezmesh_params(void);
/* The Wi-Fi SON profile of FB1 hardware ("hwrev"); 0 without writing on
 * other hardware. */
ZELT_API int config_wifison_param2uci(void);
/* Copies the NVRAM keys named like lbd tuples into UCI, then the three
 * steering keys; commits lbd, hyd, repacd. 0; -1 when the NVRAM listing
 * cannot be started. */
ZELT_API int convert_wlan_lbd_params(void);
/* Compares every row with UCI and prints each result and a total; returns
 * the total line's printf count. */
ZELT_API int qca_wifison_check(void);
/* Writes the rows (never the wireless ones; nothing with
 * "keep_existing_uci_settings" "1"), then commits every package; the
 * commit's result. */
ZELT_API int qca_wifison_default(void);
/* Prints every row as "tuple=value". */
ZELT_API void qca_wifison_list(void);
/* checkwifison check|default|list. 0. */
ZELT_API int checkwifison_main(int argc, char **argv);

ZELT_END_DECLS

#endif
