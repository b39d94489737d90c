// Anything array-like that a Python caller hands in, as the columns of
// doubles that the presenters take: lists, numpy arrays of any float or
// integer dtype (read-only and strided ones too), pandas Series (their
// nullable dtypes' missing values as NaN).
#ifndef ZEPTREND_PYTHON_ARRAY_INPUT_H
#define ZEPTREND_PYTHON_ARRAY_INPUT_H

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zeptrend::python {

// The numbers of the one-dimensional `values`; ValueError naming `name`
// for anything that is not numbers, more than one dimension and more
// elements than the library counts in 32 bits.
std::vector<double> doubles_of(pybind11::handle values, const std::string &name);

// 1 or 0 per element of `flags` (true or non-zero: 1), `size` of them;
// every element 1 when `flags` is None.
std::vector<std::int32_t> flags_of(pybind11::handle flags, std::size_t size,
                                   const std::string &name);

} // namespace zeptrend::python

#endif
