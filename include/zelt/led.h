/* Front LED controller over I2C and the LED daemon client. */
#ifndef ZELT_LED_H
#define ZELT_LED_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

ZELT_END_DECLS

#endif
