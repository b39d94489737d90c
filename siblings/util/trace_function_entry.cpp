/* TraceFunctionEntry of the reference utility library: appends the line
 * "<module_name>: <function_name>" to the file that ZEP_TRACE names, or to
 * standard error when ZEP_TRACE is "-"; does nothing when it is unset. */
#include "host/util_library.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL TraceFunctionEntry(const char *module_name,
                                                         const char *function_name)
{
    const char *target = std::getenv("ZEP_TRACE");
    if (target == nullptr || *target == '\0') {
        return 1;
    }
    if (std::strcmp(target, "-") == 0) {
        std::fprintf(stderr, "%s: %s\n", module_name, function_name);
        return 1;
    }
    if (std::FILE *file = std::fopen(target, "a")) {
        std::fprintf(file, "%s: %s\n", module_name, function_name);
        std::fclose(file);
    }
    return 1;
}
