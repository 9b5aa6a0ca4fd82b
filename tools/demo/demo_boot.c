/*
 * zelt-demo-boot: a firmware start-up step over libzelt_shared, as the
 * demo runs it on a throwaway router: reads the unit's identity from NVRAM
 * and the platform table, exports the time zone, writes a UCI setting and
 * commits it.
 */
#include <zelt_shared.h>
#include <zelt_nvram.h>

#include <stdio.h>
#include <time.h>

static const char *yes(int v) { return v ? "yes" : "no"; }

int main(void)
{
	printf("   model %s, board %s\n", zeltNvramConfig_get("hwver"), zeltNvramConfig_get("board_id"));
	printf("   WAN port %s, LAN ports %s, radios %s %s %s\n", get_platform_param(19),
	       get_platform_param(0), get_platform_param(25), get_platform_param(26), get_platform_param(27));
	printf("   Wi-Fi 7: %s, 6 GHz: %s, 10G: %s, front LED on I2C: %s\n", yes(get_platform_is_WIFI7()),
	       yes(get_platform_is_6E()), yes(get_platform_is_10G()), yes(get_platform_is_i2c_led()));

	char tz[64];
	getTimeZoneString(tz, sizeof tz);
	sys_set_timezone();
	time_t now = time(NULL);
	struct tm local;
	char when[64];
	my_localtime_r(&now, &local);
	strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
	printf("   time zone %s (written to /tmp/TZ), local time %s\n", tz, when);

	zeltUciConfig_set("wireless.demo_ap", "wifi-iface");
	zeltUciConfig_set("wireless.demo_ap.ssid", zeltNvramConfig_get("wla_ssid"));
	zeltUciConfig_set("wireless.demo_ap.device", get_platform_param(25));
	zeltUciConfig_set("wireless.demo_ap.mode", "ap");
	zeltUciConfig_commit();
	printf("   wireless settings written through UCI and committed\n");
	return 0;
}
