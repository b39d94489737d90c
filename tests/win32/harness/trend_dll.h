// zepTrend6.dll, loaded once with LoadLibrary from the harness's folder, and
// its five exports bound by name as a host binds them.
#ifndef TREND_DLL_H
#define TREND_DLL_H

#include "zepTrend6.h"

#include <windows.h>

struct TrendDll {
    HMODULE module;
    decltype(&OLMTRD_PROC) proc;
    decltype(&OLMTRD_PROCESS_LT) process_lt;
    decltype(&OLMTRD_CONF_ELLIPSE) conf_ellipse;
    decltype(&OLMTRD_SLR) slr;
    decltype(&OLMTRD_AUTOCOR) autocor;
};

// Loads the DLL on first use; a DLL or an export that cannot be found ends
// the program with a message.
const TrendDll &trend_dll();

// An export's address bound by name or by ordinal; null when there is none.
const void *export_by_name(const char *name);
const void *export_by_ordinal(int ordinal);

#endif
