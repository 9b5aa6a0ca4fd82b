// Included first by every internal header: internals never reach public code.
#pragma once
#ifndef ZELT_INTERNAL
#error "internal header: include only from the library's own sources"
#endif
