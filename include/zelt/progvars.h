/* Variables kept for the firmware's programs: zero at load, never read or
 * written by the library. */
#ifndef ZELT_PROGVARS_H
#define ZELT_PROGVARS_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

ZELT_API extern int g_num_sta;
ZELT_API extern int qca_process_finded;
ZELT_API extern int is_mixed_mode;
ZELT_API extern int firmware_update_file_not_found;
ZELT_API extern int qca_ps_fp;

ZELT_END_DECLS

#endif
