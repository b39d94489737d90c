/*
 * Sends entry traces to the utility library under one fixed module name.
 */
#include "frame/trace.h"

#include "host/util_library.h"

namespace {
constexpr const char *module_name = "zepTrend";
}

void trd_trace_entry(const char *function_name)
{
    static_cast<void>(TraceFunctionEntry(module_name, function_name));
}
