// The failures of the presenters and the SPC library as Python exceptions:
// zeptrend.StoreError for what the store refuses, ValueError for bad input
// and requests, KeyboardInterrupt for the user's stop; and the long work
// done with the interpreter's lock released.
#ifndef ZEPTREND_PYTHON_ERRORS_H
#define ZEPTREND_PYTHON_ERRORS_H

#include <pybind11/pybind11.h>

#include <utility>

namespace zeptrend::python {

// Defines zeptrend.StoreError and the translation of the C++ errors.
void register_errors(pybind11::module_ &module);

// Raises KeyboardInterrupt when Ctrl-C came while the lock was released
// and outside the busy indicator's own watch, which takes Ctrl-C as the
// user's stop while the trend library runs.
void raise_pending_interrupt();

// `work()` with the lock released, so that other Python threads run
// meanwhile; then any Ctrl-C pressed during it raised.
template <typename Work>
auto without_lock(Work &&work)
{
    auto result = [&] {
        const pybind11::gil_scoped_release released;
        return std::forward<Work>(work)();
    }();
    raise_pending_interrupt();
    return result;
}

} // namespace zeptrend::python

#endif
