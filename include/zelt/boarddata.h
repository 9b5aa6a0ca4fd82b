/* Factory board-data records. */
#ifndef ZELT_BOARDDATA_H
#define ZELT_BOARDDATA_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

ZELT_END_DECLS

#endif
