/* UCI access wrapper: one-shot tuple calls and the held working context. */
#ifndef ZELT_UCIWRAP_H
#define ZELT_UCIWRAP_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

ZELT_END_DECLS

#endif
