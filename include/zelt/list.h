/* NVRAM list fields: value lists, "@" record lists and token lists. */
#ifndef ZELT_LIST_H
#define ZELT_LIST_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

ZELT_END_DECLS

#endif
