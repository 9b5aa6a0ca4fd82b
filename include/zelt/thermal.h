/* Temperature sensor at slave_addr (0x48) on I2C bus 0. */
#ifndef ZELT_THERMAL_H
#define ZELT_THERMAL_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* The sensor's 7-bit bus address; 0x48 at load. */
ZELT_API extern int slave_addr;

/* The register byte as read (0-255), or -1 when the transfer fails. */
ZELT_API int M7533_getTemp(void);
ZELT_API int M7533_getThreshold(void);
/* -65..127 degrees, written as its low eight bits; outside the range prints
 * "Cutoff Threshold Range is 127 ~ -65" and writes nothing. */
ZELT_API int M7533_setThreshold(int degrees);
ZELT_API float M7533_getConvertrate(void);
/* One of the nine rates 0.0625 .. 16 Hz, else "invalid input of Convertrate". */
ZELT_API int M7533_setConvertrate(float hz);
/* Code 0-8 to its rate; 0.0 for larger codes. */
ZELT_API float convert_rate_to_float(unsigned int code);
/* Exact rate to its code, -1 for any other value. */
ZELT_API int convert_rate_to_int(float hz);
ZELT_API unsigned int swap_uint16(unsigned int v);
/* thermalctrl get|set temp|threshold|convertrate [value]; 0. */
ZELT_API int thermalctrl(int argc, char **argv);

ZELT_END_DECLS

#endif
