/* Region, channel and country tables. */
#ifndef ZELT_REGION_H
#define ZELT_REGION_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

ZELT_END_DECLS

#endif
