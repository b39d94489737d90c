/*
 * Holds one message per thread; a pointer from current_message lasts only until that thread's next
 * set_message.
 */
#include "store_message.h"

#include <string>

namespace zep_store {

namespace {
thread_local std::string message;
}

void set_message(const char *text) noexcept
{
    try {
        message.assign(text);
    } catch (...) {
        message.clear();
    }
}

const char *current_message() noexcept { return message.c_str(); }

} // namespace zep_store
