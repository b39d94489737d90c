// The calling thread's message of the latest store operation, and the gate
// through which every operation of the library passes: clear the message,
// do the work, and turn a failure into a message and a failure result.
#ifndef ZEP_STORE_MESSAGE_H
#define ZEP_STORE_MESSAGE_H

#include <exception>
#include <new>

namespace zep_store {

// Keeps a copy of `text`; when even that fails, the message is left empty.
void set_message(const char *text) noexcept;
const char *current_message() noexcept;

template <typename Result, typename Work>
Result at_boundary(Result on_failure, Work &&work) noexcept
{
    set_message("");
    try {
        return work();
    } catch (const std::bad_alloc &) {
        set_message("out of memory");
    } catch (const std::exception &failure) {
        set_message(failure.what());
    }
    return on_failure;
}

} // namespace zep_store

#endif
