/* Traffic-meter accounting periods. */
#ifndef ZELT_METER_H
#define ZELT_METER_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

ZELT_END_DECLS

#endif
