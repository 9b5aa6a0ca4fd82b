/* Time zones, daylight saving and local time without a zone database. */
#ifndef ZELT_TIMEZONE_H
#define ZELT_TIMEZONE_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

ZELT_END_DECLS

#endif
