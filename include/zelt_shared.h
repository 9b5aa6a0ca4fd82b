/*
 * libzelt_shared: the shared utility library of the zelt router firmware.
 *
 * Conventions of the whole C surface:
 *  - Texts are NUL-terminated. Functions that fill a caller's buffer take its
 *    size and never write past it; the result is always terminated when the
 *    size is at least 1.
 *  - Results: 0 for success and -1 for failure, 1/0 for predicates, counts
 *    where a function says so. The UCI wrapper has its own result codes.
 *  - A function that returns a static buffer keeps it until its next call;
 *    copy the text if you need it longer. Memory a function allocates for
 *    the caller comes from malloc and is released with free.
 *  - NULL pointers are refused with the failure result, never dereferenced.
 *  - Settings live in the NVRAM store (zeltNvramConfig_*, from the platform's
 *    NVRAM library, declared in <zelt_nvram.h>, included here; pkg-config
 *    and the CMake package link it); changes are committed only where a
 *    function says so.
 *  - Nothing is locked: a process uses the library from one thread.
 *  - The cJSON API comes from the cJSON library, included here.
 */
#ifndef ZELT_SHARED_H
#define ZELT_SHARED_H

#include <stddef.h>
#include <stdint.h>
#include <stdarg.h>
#include <sys/types.h>
#include <time.h>

#include <cjson/cJSON.h>

#include <zelt_nvram.h>

#include "zelt/api.h"
#include "zelt/fmt.h"
#include "zelt/exec.h"
#include "zelt/text.h"
#include "zelt/list.h"
#include "zelt/addr.h"
#include "zelt/checksum.h"
#include "zelt/log.h"
#include "zelt/archive.h"
#include "zelt/platform.h"
#include "zelt/region.h"
#include "zelt/flash.h"
#include "zelt/boarddata.h"
#include "zelt/timezone.h"
#include "zelt/meter.h"
#include "zelt/led.h"
#include "zelt/thermal.h"
#include "zelt/uciwrap.h"
#include "zelt/netif.h"
#include "zelt/ipv6.h"
#include "zelt/apmode.h"
#include "zelt/wireless_util.h"
#include "zelt/wireless_son.h"
#include "zelt/wireless_dialect.h"
#include "zelt/wireless_gen.h"
#include "zelt/wireless_restart.h"
#include "zelt/wireless_allmode.h"
#include "zelt/soapconf.h"
#include "zelt/satellite.h"
#include "zelt/access.h"
#include "zelt/acgroup.h"
#include "zelt/platform_defaults.h"
#include "zelt/firewall.h"
#include "zelt/lan.h"
#include "zelt/link.h"
#include "zelt/conflict.h"
#include "zelt/vlan.h"
#include "zelt/progvars.h"
#include "zelt/services.h"
#include "zelt/devices.h"
#include "zelt/firmware.h"
#include "zelt/cloud.h"
#include "zelt/netuci.h"

#endif
