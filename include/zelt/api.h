/* Export marker and C linkage guards shared by every public header. */
#ifndef ZELT_API_H
#define ZELT_API_H

#if defined(__GNUC__)
#define ZELT_API __attribute__((visibility("default")))
#else
#define ZELT_API
#endif

#ifdef __cplusplus
#define ZELT_BEGIN_DECLS extern "C" {
#define ZELT_END_DECLS }
#else
#define ZELT_BEGIN_DECLS
#define ZELT_END_DECLS
#endif

#endif
