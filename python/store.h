// zeptrend.Store: a process store named by its locator, with the tool's
// store commands as methods.
#ifndef ZEPTREND_PYTHON_STORE_H
#define ZEPTREND_PYTHON_STORE_H

#include <pybind11/pybind11.h>

namespace zeptrend::python {

void define_store(pybind11::module_ &module);

} // namespace zeptrend::python

#endif
