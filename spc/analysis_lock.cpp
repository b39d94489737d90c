/*
 * Holds the process-wide mutex, constructed thread-safely on first use.
 */
#include "analysis_lock.h"

namespace zeptrend::spc {

std::mutex &analysis_lock()
{
    static std::mutex lock;
    return lock;
}

} // namespace zeptrend::spc
