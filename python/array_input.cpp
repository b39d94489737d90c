#include "array_input.h"

#include <pybind11/numpy.h>

#include <limits>
#include <string_view>

namespace py = pybind11;
using namespace pybind11::literals;

namespace zeptrend::python {

namespace {

// Kinds of numpy dtypes taken as numbers: signed and unsigned integers and
// floats. Objects (a list holding None) are converted, and refused when they
// do not convert.
constexpr std::string_view number_kinds = "iuf";

py::array as_numpy(py::handle values, const std::string &name, std::string_view kinds)
{
    const py::module_ numpy = py::module_::import("numpy");
    // A pandas Series or array: its own conversion, with NaN for the
    // missing values of nullable dtypes.
    if (py::hasattr(values, "to_numpy") && py::hasattr(values, "dtype")) {
        const std::string kind = py::str(values.attr("dtype").attr("kind"));
        if (kinds.find(kind) == std::string_view::npos) {
            throw py::value_error(name + " must hold numbers, not " +
                                  std::string(py::str(values.attr("dtype"))));
        }
        return values.attr("to_numpy")("dtype"_a = "float64", "na_value"_a = numpy.attr("nan"));
    }
    py::array array = numpy.attr("asarray")(values);
    const char kind = array.dtype().kind();
    if (kind == 'O') {
        try {
            return array.attr("astype")("float64");
        } catch (const py::error_already_set &) {
            throw py::value_error(name + " must hold numbers");
        }
    }
    if (kinds.find(kind) == std::string_view::npos) {
        throw py::value_error(name + " must hold numbers, not " +
                              std::string(py::str(array.dtype())));
    }
    return array;
}

template <typename T>
py::array_t<T> one_dimensional(py::array array, const std::string &name)
{
    if (array.ndim() != 1) {
        throw py::value_error(name + " must have one dimension, not " +
                              std::to_string(array.ndim()));
    }
    if (array.size() > std::numeric_limits<std::int32_t>::max()) {
        throw py::value_error(name + " has more elements than the library counts");
    }
    // forcecast copies whatever is not already of T, and reads strided and
    // read-only arrays as they are.
    return py::array_t<T, py::array::forcecast>::ensure(array);
}

std::vector<double> doubles_in(py::handle values, const std::string &name, std::string_view kinds)
{
    const py::array_t<double> array = one_dimensional<double>(as_numpy(values, name, kinds), name);
    const auto view = array.unchecked<1>();
    std::vector<double> out(static_cast<std::size_t>(view.shape(0)));
    for (py::ssize_t i = 0; i < view.shape(0); ++i) {
        out[static_cast<std::size_t>(i)] = view(i);
    }
    return out;
}

} // namespace

std::vector<double> doubles_of(py::handle values, const std::string &name)
{
    return doubles_in(values, name, number_kinds);
}

std::vector<std::int32_t> flags_of(py::handle flags, std::size_t size, const std::string &name)
{
    if (flags.is_none()) {
        return std::vector<std::int32_t>(size, 1);
    }
    // Flags may also be booleans.
    const std::vector<double> values = doubles_in(flags, name, "biuf");
    if (values.size() != size) {
        throw py::value_error(name + " has " + std::to_string(values.size()) +
                              " elements, the values " + std::to_string(size));
    }
    std::vector<std::int32_t> out(size);
    for (std::size_t i = 0; i < size; ++i) {
        out[i] = values[i] != 0.0 ? 1 : 0;
    }
    return out;
}

} // namespace zeptrend::python
