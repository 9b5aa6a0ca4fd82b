/* IPv4, netmask, subnet and MAC address validation and formatting. */
#ifndef ZELT_ADDR_H
#define ZELT_ADDR_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

ZELT_END_DECLS

#endif
