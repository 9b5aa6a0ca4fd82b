/* Platform table, platform parameters, model predicates and identity texts. */
#ifndef ZELT_PLATFORM_H
#define ZELT_PLATFORM_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

ZELT_END_DECLS

#endif
