/* The debug log channel to the kernel log device. */
#ifndef ZELT_LOG_H
#define ZELT_LOG_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/* Writes message (at most its first 127 characters) to /dev/aglog when the
 * upper 16 bits of category share a bit with NVRAM "log_filter" (decimal;
 * empty means 0xFFFF). The second argument is ignored. 0, or -1 when the
 * device cannot be opened. A NULL message is an empty one (nothing written). */
ZELT_API int corvoWriteLog(const char *message, int ignored, int category);
/* Sets the device's category filter (ioctl 0x40047B0C with a pointer to the
 * 32-bit value). 0, or -1 when the device cannot be opened or refuses it. */
ZELT_API int corvoSetLogFilter(int filter);

ZELT_END_DECLS

#endif
