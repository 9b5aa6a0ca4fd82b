/* The debug log channel to the kernel log device. */
#ifndef ZELT_LOG_H
#define ZELT_LOG_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

ZELT_END_DECLS

#endif
