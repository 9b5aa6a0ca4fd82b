/* Temperature sensor over I2C. */
#ifndef ZELT_THERMAL_H
#define ZELT_THERMAL_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

ZELT_END_DECLS

#endif
