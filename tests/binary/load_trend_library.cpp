// Loads the trend library as a host does (dlopen, or LoadLibrary on
// Windows), binds the five exports by name and runs the autocorrelation
// worked example through it. The trace goes to whatever utility library the
// loader found first.
#include "zepTrend6.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#if defined(_WIN32)
#include <windows.h>

namespace {
using Library = HMODULE;
constexpr const char *default_path = "zepTrend6.dll";

Library open_library(const char *path) { return LoadLibraryA(path); }

const char *open_error() { return "LoadLibrary failed"; }

// The detour through void (*)() is the cast between function types that the
// language allows without a warning.
template <typename Function>
Function bind(Library library, const char *name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

void close_library(Library library) { FreeLibrary(library); }
} // namespace
#else
#include <dlfcn.h>

namespace {
using Library = void *;
constexpr const char *default_path = "libzepTrend6.so";

Library open_library(const char *path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }

const char *open_error() { return dlerror(); }

template <typename Function>
Function bind(Library library, const char *name)
{
    return reinterpret_cast<Function>(dlsym(library, name));
}

void close_library(Library library) { dlclose(library); }
} // namespace
#endif

int main(int argc, char **argv)
{
    const char *path = argc > 1 ? argv[1] : default_path;
    Library library = open_library(path);
    if (library == nullptr) {
        std::fprintf(stderr, "%s: %s\n", path, open_error());
        return 1;
    }
    for (const char *name : {"OLMTRD_PROC", "OLMTRD_PROCESS_LT", "OLMTRD_CONF_ELLIPSE",
                             "OLMTRD_SLR", "OLMTRD_AUTOCOR"}) {
        if (bind<void (*)()>(library, name) == nullptr) {
            std::fprintf(stderr, "missing export %s\n", name);
            return 1;
        }
    }
    auto autocor = bind<decltype(&OLMTRD_AUTOCOR)>(library, "OLMTRD_AUTOCOR");
    const double values[] = {1, 2, 3, 4, 5};
    double coefficients[3] = {};
    autocor(values, 5, coefficients, 3);
    const bool ok = std::fabs(coefficients[0] - 0.4) < 1e-15 &&
                    std::fabs(coefficients[1] + 0.1) < 1e-15 &&
                    std::fabs(coefficients[2] + 0.4) < 1e-15;
    close_library(library);
    if (!ok) {
        std::fprintf(stderr, "wrong coefficients %g %g %g\n", coefficients[0], coefficients[1],
                     coefficients[2]);
        return 1;
    }
    return 0;
}
