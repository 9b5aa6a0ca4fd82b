/*
 * zelt-demo-boot STEP [ROW]: one step of a board's first boot over
 * libzelt_shared, as scripts/demo runs it inside the router sandbox:
 *   list            the platform rows and the model each boots as
 *   factory ROW     identity as manufacturing leaves it
 *   defaults        the image's defaults and the platform's first-configuration defaults
 *   settings        the home's settings (port forwarding, ISP VLANs)
 *   generate        the OpenWrt packages from NVRAM, committed
 *   summary         what the committed packages hold
 *   conflict        a WAN address inside the LAN's subnet
 *   after-reboot    the committed state read back, network sections again
 */
#include "demo.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

int main(int argc, char **argv)
{
	setvbuf(stdout, NULL, _IOLBF, 0);
	mkdir(DEMO_TMP, 0755);
	const char *step = argc > 1 ? argv[1] : "";
	if (!strcmp(step, "list"))
		return demo_list();
	if (!strcmp(step, "factory")) {
		int row = demo_row_arg(argc > 2 ? argv[2] : NULL);
		if (row < 0) {
			fprintf(stderr, "zelt-demo-boot: factory needs a row 0-5\n");
			return 2;
		}
		return demo_factory(row);
	}
	if (!strcmp(step, "defaults"))
		return demo_defaults();
	if (!strcmp(step, "settings"))
		return demo_settings();
	if (!strcmp(step, "generate"))
		return demo_generate();
	if (!strcmp(step, "summary"))
		return demo_summary(0);
	if (!strcmp(step, "conflict"))
		return demo_conflict();
	if (!strcmp(step, "after-reboot"))
		return demo_after_reboot();
	fprintf(stderr, "usage: zelt-demo-boot list|factory ROW|defaults|settings|generate|summary|conflict|after-reboot\n");
	return 2;
}
