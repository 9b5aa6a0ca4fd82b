/* MTD, NAND and eMMC partition access. */
#ifndef ZELT_FLASH_H
#define ZELT_FLASH_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

ZELT_END_DECLS

#endif
