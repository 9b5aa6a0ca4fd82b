/* A firmware program built against the installed library, run in the router
 * sandbox: NVRAM get/set/commit, a UCI wrapper call, the formatter, a time
 * zone conversion and cJSON, all through <zelt_shared.h> alone. */
#include <zelt_shared.h>

#include <stdio.h>
#include <string.h>
#include <time.h>

int main(void)
{
	char when[32], line[64];
	struct tm tm;
	time_t t = 86400; /* 1970-01-02 00:00 UTC */
	FILE *f;
	cJSON *o;
	char *text;

	if (zeltNvramConfig_set("install_probe", "on") != 0 || zeltNvramConfig_save() != 0)
		return 10;
	f = fopen("/etc/config/probe", "w");
	if (!f)
		return 11;
	fclose(f);
	if (zeltUciConfig_set("probe.main", "probe") != 0 || zeltUciConfig_set("probe.main.mode", "mesh") != 0)
		return 12;
	my_localtimebytz_r(&t, &tm, 8, 0); /* a zone of the table, no DST */
	strftime(when, sizeof when, "%H:%M", &tm);
	fmtStatic(line, sizeof line, "%s/%s/%s", zeltNvramConfig_get("install_probe"),
		  zeltUciConfig_get("probe.main.mode"), when);

	o = cJSON_CreateObject();
	cJSON_AddStringToObject(o, "library", "zelt_shared");
	cJSON_AddStringToObject(o, "probe", line);
	text = cJSON_PrintUnformatted(o);
	printf("%s\n", text);
	cJSON_free(text);
	cJSON_Delete(o);
	return 0;
}
