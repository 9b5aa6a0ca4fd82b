/*
 * zelt-demo-boot: the firmware's first-boot steps over libzelt_shared, run
 * by scripts/demo inside the router sandbox. Each sub-command is one step;
 * they share NVRAM, the UCI packages under /etc/config and files under
 * /tmp/demo between calls, as the firmware's start-up programs do.
 */
#ifndef ZELT_DEMO_H
#define ZELT_DEMO_H

#include <stdio.h>

/* Scratch folder of the steps (RAM: gone at the next boot). */
#define DEMO_TMP "/tmp/demo"

/* One platform row as the factory leaves a unit of it. */
struct demo_row {
	const char *board_id;
	const char *sku;    /* product variant, "sku_name" */
	int region;         /* "wla_region" */
};

extern const struct demo_row demo_rows[6];

/* Model code a unit of row boots as ("hwver"). */
const char *demo_model(int row);
/* Row index from a text "0".."5"; -1 when it is not one. */
int demo_row_arg(const char *text);

int demo_list(void);
int demo_factory(int row);
int demo_defaults(void);
int demo_settings(void);
int demo_generate(void);
int demo_summary(int network_only);
int demo_conflict(void);
int demo_after_reboot(void);
/* The network start-up: LAN, WAN, switch, VLAN and redirect sections. */
int demo_network_startup(void);

/* Output helpers (demo_util.c). */
void heading(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
/* "   <label padded to 18> <value>" */
void field(const char *label, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
/* Sends the library's own standard output (section names that uci add and
 * deleteSections print) to DEMO_TMP/library.out and its reports on standard
 * error to DEMO_TMP/library.err while a step runs; scripts/demo shows the
 * reports after the step. */
void library_output_begin(void);
void library_output_end(void);
/* Runs argv without a shell, its standard output into path. 0 on success. */
int run_to_file(char *const argv[], const char *path);
/* "YES"/"no" */
const char *yes(int v);
/* Prints a call's name and result, with a note. */
void call_result(const char *call, int result, const char *note);

#endif
