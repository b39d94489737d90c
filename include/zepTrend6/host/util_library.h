/* Utility library of the host: zepUtil6.dll / libzepUtil6.so. */
#ifndef ZEP_UTIL_LIBRARY_H
#define ZEP_UTIL_LIBRARY_H

#include "host_linkage.h"

/* Ordinal 408. Announces that `function_name` of `module_name` was entered.
 * Both are NUL-terminated constants of the caller. The result is ignored by
 * every caller. */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL TraceFunctionEntry(const char *module_name,
                                                         const char *function_name);

#endif
