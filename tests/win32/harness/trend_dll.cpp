/*
 * Loads the DLL once and looks up its exports in two ways. The table of typed pointers needs all
 * five and ends the program when one is missing, while the lookups by name and ordinal hand back
 * null, so a test can ask for an export that should not exist. Both share one module handle, which
 * is never freed, so the addresses stay valid until the program ends.
 */
#include "trend_dll.h"

#include <cstdio>
#include <cstdlib>

namespace {

HMODULE load_module()
{
    HMODULE module = LoadLibraryA("zepTrend6.dll");
    if (module == nullptr) {
        std::fprintf(stderr, "cannot load zepTrend6.dll (error %lu)\n", GetLastError());
        std::exit(2);
    }
    return module;
}

HMODULE trend_module()
{
    // A local static is initialised on the first call only, so whichever lookup comes first loads
    // the DLL.
    static const HMODULE module = load_module();
    return module;
}

// The detour through void (*)() is the cast between function types that the
// language allows without a warning.
template <typename Function>
Function bound(const char *name)
{
    FARPROC address = GetProcAddress(trend_module(), name);
    if (address == nullptr) {
        std::fprintf(stderr, "zepTrend6.dll does not export %s\n", name);
        std::exit(2);
    }
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

const void *address_of(FARPROC address)
{
    return reinterpret_cast<const void *>(reinterpret_cast<void (*)()>(address));
}

} // namespace

const TrendDll &trend_dll()
{
    static const TrendDll dll{trend_module(),
                              bound<decltype(&OLMTRD_PROC)>("OLMTRD_PROC"),
                              bound<decltype(&OLMTRD_PROCESS_LT)>("OLMTRD_PROCESS_LT"),
                              bound<decltype(&OLMTRD_CONF_ELLIPSE)>("OLMTRD_CONF_ELLIPSE"),
                              bound<decltype(&OLMTRD_SLR)>("OLMTRD_SLR"),
                              bound<decltype(&OLMTRD_AUTOCOR)>("OLMTRD_AUTOCOR")};
    return dll;
}

const void *export_by_name(const char *name)
{
    return address_of(GetProcAddress(trend_module(), name));
}

const void *export_by_ordinal(int ordinal)
{
    // The ordinal travels in the low 16 bits of the name pointer, so it must fit in them.
    return address_of(GetProcAddress(trend_module(), MAKEINTRESOURCEA(ordinal)));
}
