// One analysis at a time in the process: the trend library's running range,
// the database library's one selection and its entry watcher belong to the
// whole process. Every analysis that reads a store holds this lock.
#ifndef ZEPTREND_SPC_ANALYSIS_LOCK_H
#define ZEPTREND_SPC_ANALYSIS_LOCK_H

#include <mutex>

namespace zeptrend::spc {

std::mutex &analysis_lock();

} // namespace zeptrend::spc

#endif
