/* Checksums, MD5 and the text scrambler. */
#ifndef ZELT_CHECKSUM_H
#define ZELT_CHECKSUM_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

ZELT_END_DECLS

#endif
