/* Growable formatted printing. */
#ifndef ZELT_FMT_H
#define ZELT_FMT_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

ZELT_END_DECLS

#endif
