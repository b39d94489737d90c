/* Linkage of the sibling libraries' operations: C names, the same calling
 * convention as the trend library's exports (stdcall on 32-bit Windows), and
 * visible from the siblings' own shared libraries. */
#ifndef ZEP_HOST_LINKAGE_H
#define ZEP_HOST_LINKAGE_H

#include "zepTrend6.h"

#ifdef __cplusplus
#define ZEP_HOST_EXTERN extern "C" OLMTRD_EXPORT
#else
#define ZEP_HOST_EXTERN extern OLMTRD_EXPORT
#endif

#define ZEP_HOST_CALL OLMTRD_CALL

#endif
