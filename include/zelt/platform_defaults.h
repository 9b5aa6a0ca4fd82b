/* First-configuration NVRAM defaults of the platform, and the ISP variant. */
#ifndef ZELT_PLATFORM_DEFAULTS_H
#define ZELT_PLATFORM_DEFAULTS_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* Sets the platform's default keys, in order: the 2.4 GHz mode by model
 * ("hwver" compared exactly), the backhaul channel and mode defaults, the
 * LAN address plan, then by "sku_name" ("NA", "AP": the 5 GHz low channel;
 * else EHT80 on the 5 GHz high radio of the models that default to it),
 * which overrides the backhaul defaults. Nothing is committed. 0, or -1
 * when any of these sets failed. */
ZELT_API int setDefaultNvramForPlatform(void);
/* 1 when the ODM version text (/etc/odm_version) holds three numbers
 * "%d.%d.%d" and the second is 18, else 0. */
ZELT_API int is_2degrees(void);

ZELT_END_DECLS

#endif
