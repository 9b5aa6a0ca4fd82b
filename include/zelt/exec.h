/* Running shell commands and programs, process and module lookup, small system helpers. */
#ifndef ZELT_EXEC_H
#define ZELT_EXEC_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

ZELT_END_DECLS

#endif
