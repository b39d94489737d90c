/*
 * Carries failures from C++ to Python: errors that leave a bound function are rethrown in one
 * translator and set as Python exceptions, and a Ctrl-C that came while the lock was released is
 * raised afterwards.
 */
#include "python_errors.h"

#include "spc/spc_errors.h"
#include "tool_errors.h"

#include <exception>

namespace py = pybind11;

namespace zeptrend::python {

void raise_pending_interrupt()
{
    // Runs the pending Python signal handlers, so the lock must be held; non-zero means that a
    // handler raised, and error_already_set carries its exception on.
    if (PyErr_CheckSignals() != 0) {
        throw py::error_already_set();
    }
}

void register_errors(py::module_ &module)
{
    // Kept for the life of the process: the translator raises it after the
    // module's own objects may be gone.
    static auto *const store_error =
        new py::exception<spc::StoreError>(module, "StoreError", PyExc_RuntimeError);
    store_error->doc() = "The store could not be opened, read or written; the message is the "
                         "database library's own.";
    // An error that no handler below names leaves this function, and pybind11 tries its other
    // translators.
    py::register_exception_translator([](std::exception_ptr failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const spc::StoreError &error) {
            (*store_error)(error.what());
        } catch (const spc::Cancelled &) {
            PyErr_SetNone(PyExc_KeyboardInterrupt);
        } catch (const Cancelled &) {
            PyErr_SetNone(PyExc_KeyboardInterrupt);
        } catch (const spc::Error &error) {
            PyErr_SetString(PyExc_ValueError, error.what());
        } catch (const DataError &error) {
            PyErr_SetString(PyExc_ValueError, error.what());
        } catch (const UsageError &error) {
            PyErr_SetString(PyExc_ValueError, error.what());
        }
    });
}

} // namespace zeptrend::python
