/* Small files kept inside NVRAM. */
#ifndef ZELT_ARCHIVE_H
#define ZELT_ARCHIVE_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

ZELT_END_DECLS

#endif
