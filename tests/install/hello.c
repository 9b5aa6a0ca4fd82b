/* A firmware program built against the installed library (pkg-config). */
#include <zelt_shared.h>

#include <stdio.h>

int main(void)
{
	cJSON *o = cJSON_CreateObject();
	cJSON_AddStringToObject(o, "library", "zelt_shared");
	char *text = cJSON_PrintUnformatted(o);
	printf("%s\n", text);
	cJSON_free(text);
	cJSON_Delete(o);
	return 0;
}
