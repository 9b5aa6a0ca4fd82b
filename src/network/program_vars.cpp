// Variables the firmware's programs share through the library; the library
// itself never touches them.
#include "zelt/progvars.h"

extern "C" {

ZELT_API int g_num_sta = 0;
ZELT_API int qca_process_finded = 0;
ZELT_API int is_mixed_mode = 0;
ZELT_API int firmware_update_file_not_found = 0;
ZELT_API int qca_ps_fp = 0;

} // extern "C"
