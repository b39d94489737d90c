// Loads libzepTrend6.so as a host does, with dlopen, binds the five exports
// by name and runs the autocorrelation worked example through it. The trace
// goes to whatever utility library the loader found first.
#include "zepTrend6.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>

int main(int argc, char **argv)
{
    const char *path = argc > 1 ? argv[1] : "libzepTrend6.so";
    void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    for (const char *name : {"OLMTRD_PROC", "OLMTRD_PROCESS_LT", "OLMTRD_CONF_ELLIPSE",
                             "OLMTRD_SLR", "OLMTRD_AUTOCOR"}) {
        if (dlsym(library, name) == nullptr) {
            std::fprintf(stderr, "missing export %s\n", name);
            return 1;
        }
    }
    auto autocor = reinterpret_cast<decltype(&OLMTRD_AUTOCOR)>(dlsym(library, "OLMTRD_AUTOCOR"));
    const double values[] = {1, 2, 3, 4, 5};
    double coefficients[3] = {};
    autocor(values, 5, coefficients, 3);
    const bool ok = std::fabs(coefficients[0] - 0.4) < 1e-15 &&
                    std::fabs(coefficients[1] + 0.1) < 1e-15 &&
                    std::fabs(coefficients[2] + 0.4) < 1e-15;
    dlclose(library);
    if (!ok) {
        std::fprintf(stderr, "wrong coefficients %g %g %g\n", coefficients[0], coefficients[1],
                     coefficients[2]);
        return 1;
    }
    return 0;
}
