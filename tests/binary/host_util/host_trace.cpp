// A host's own utility library, to prove that the one found first on the
// library path is the one the trend library calls: it writes its trace to
// the file that HOST_TRACE_FILE names, in a form of its own.
#include "host/util_library.h"

#include <cstdio>
#include <cstdlib>

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL TraceFunctionEntry(const char *module_name,
                                                         const char *function_name)
{
    if (const char *path = std::getenv("HOST_TRACE_FILE")) {
        if (std::FILE *file = std::fopen(path, "a")) {
            std::fprintf(file, "host saw %s/%s\n", module_name, function_name);
            std::fclose(file);
        }
    }
    return 0;
}
