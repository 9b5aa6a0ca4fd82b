/* String and text helpers: case, comparison, bounded copies, conversions, Base64, escaping. */
#ifndef ZELT_TEXT_H
#define ZELT_TEXT_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

ZELT_END_DECLS

#endif
