// The Python module zeptrend: arguments in, one call into the presenters
// that the command-line tool uses, their reports out as Python objects with
// the tool's JSON names.
#include "array_input.h"
#include "python_errors.h"
#include "report_objects.h"
#include "store.h"

#include "commands/commands.h"

#include <pybind11/stl.h>

#include <optional>

namespace py = pybind11;
using namespace pybind11::literals;

namespace zeptrend::python {

namespace {

// Where a row stands in the arrays, from 0: the residuals' "line".
std::vector<std::int32_t> positions(std::size_t size)
{
    // Sized up front so that the loop can assign by index; a size of 0 gives an empty vector and
    // the loop does not run.
    std::vector<std::int32_t> out(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Positions are 32-bit, so the size must fit std::int32_t. Three pairs get 0, 1 and 2.
        out[i] = static_cast<std::int32_t>(i);
    }
    return out;
}

// Raises ValueError in Python when the lengths differ. Two empty arrays pass, so a minimum number
// of pairs has to be enforced elsewhere.
void check_same_length(const std::vector<double> &x, const std::vector<double> &y)
{
    if (x.size() != y.size()) {
        throw py::value_error("x has " + std::to_string(x.size()) + " values and y " +
                              std::to_string(y.size()) + "; they are taken in pairs");
    }
}

// Converts the Python arguments into columns first, then computes inside without_lock, and builds
// the Python result only after that call has returned. The lambda must therefore not touch the
// handles.
py::object regress(py::handle x_values, py::handle y_values, py::handle include)
{
    RegressColumns columns;
    columns.source = "the input";
    columns.x_name = "x";
    columns.y_name = "y";
    columns.x = doubles_of(x_values, "x");
    columns.y = doubles_of(y_values, "y");
    // Comes before the flags and positions because both take x's length as the number of pairs.
    check_same_length(columns.x, columns.y);
    columns.included = flags_of(include, columns.x.size(), "include");
    columns.lines = positions(columns.x.size());
    columns.with_residuals = true;
    // The columns are moved from here, so nothing after this line may read them.
    const CommandOutput output = without_lock([&] { return regress_columns(std::move(columns)); });
    return report_object(output.report, "RegressionReport");
}

// Checks the lag before converting the values, so a bad max_lag is reported first whatever the
// array holds.
py::object autocorrelation(py::handle values, std::int32_t max_lag, bool drop_missing)
{
    if (max_lag < 1 || max_lag > largest_array) {
        throw py::value_error("max_lag must be from 1 to " + std::to_string(largest_array) +
                              ", not " + std::to_string(max_lag));
    }
    // Filled by position, so the order here must follow the member order of AutocorrelationColumn.
    AutocorrelationColumn column{"the input", "x", doubles_of(values, "x"),
                                 max_lag,     0,   drop_missing};
    const CommandOutput output = without_lock([&] { return autocorrelation_column(column); });
    return report_object(output.report, "AutocorrelationReport");
}

// The scalar arguments are checked before either array is converted. An absent correlation skips
// its range check and is handed on still absent.
py::object ellipse(py::handle x_values, py::handle y_values, double confidence, std::int32_t points,
                   std::optional<double> correlation)
{
    // Both ends are accepted: 4 passes and 3 raises ValueError.
    if (points < 4 || points > largest_array) {
        throw py::value_error("points must be from 4 to " + std::to_string(largest_array) +
                              ", not " + std::to_string(points));
    }
    // As the library takes it: a fraction below 1, a percentage from 1 on.
    if (!(confidence > 0.0 && confidence < 100.0)) {
        throw py::value_error("confidence is a fraction above 0 and below 1 (0.95) or a "
                              "percentage below 100 (95), not " +
                              std::to_string(confidence));
    }
    // The same negated form refuses NaN, while exactly -1 and 1 are allowed.
    if (correlation && !(*correlation >= -1.0 && *correlation <= 1.0)) {
        throw py::value_error("the correlation coefficient is from -1 to 1");
    }
    EllipseColumns columns;
    columns.source = "the input";
    columns.x_name = "x";
    columns.y_name = "y";
    columns.x = doubles_of(x_values, "x");
    columns.y = doubles_of(y_values, "y");
    check_same_length(columns.x, columns.y);
    columns.confidence = confidence;
    columns.point_count = points;
    columns.correlation = correlation;
    const CommandOutput output = without_lock([&] { return ellipse_columns(std::move(columns)); });
    return report_object(output.report, "EllipseReport");
}

} // namespace

} // namespace zeptrend::python

// Runs when Python first imports the module. The exceptions are registered before the functions
// and the store are defined.
PYBIND11_MODULE(zeptrend, module)
{
    using namespace zeptrend::python;
    module.doc() = "Trend statistics and control charts of process data: the zepTrend6 library "
                   "and its SPC library, with numpy and pandas in and pandas out.";
    // Set to an empty dict before register_errors and define_store are given the module.
    module.attr("_record_classes") = py::dict();
    register_errors(module);
    // The array parameters are plain handles, so pybind11 passes any object through and the
    // conversion happens inside regress. An omitted include arrives at flags_of as None.
    module.def("regress", &regress, "x"_a, "y"_a, "include"_a = py::none(),
               R"(The least-squares line of y on x with its analysis of variance.

x, y: array-like of numbers, paired by position. include: array-like of
flags (true or non-zero: the pair is used), all used when None. A pair with
a NaN in either is left out and counted in fit.missing, a field that, as in
the tool's JSON, is there only when pairs were left out. The result holds
coefficients, anova, fit and residuals, with the fields of zeptrend regress
--format json; a residual's line is its position in the arrays, from 0.
ValueError for fewer than 3 pairs, an x that does not vary, or input that is
not numbers.)");
    // drop_missing must be named: autocorrelation(x, 10, True) raises TypeError.
    module.def("autocorrelation", &autocorrelation, "x"_a, "max_lag"_a, py::kw_only(),
               "drop_missing"_a = false,
               R"(The sample autocorrelation of x for the lags 1 to max_lag.

x: array-like of numbers; a NaN (a gap in the series) is refused, as R's acf
refuses it, unless drop_missing leaves the NaNs out (counted in
series.missing). The result holds series and lags, with the fields of
zeptrend autocorrelation --format json. ValueError for fewer than 3 values
or values all equal.)");
    // None for correlation becomes an empty std::optional through the casters of pybind11/stl.h.
    module.def("ellipse", &ellipse, "x"_a, "y"_a, "confidence"_a = 0.95, "points"_a = 100,
               "correlation"_a = py::none(),
               R"(The outline of the prediction ellipse of the pairs (x, y).

confidence: a fraction below 1 (or a percentage); points: the outline's points (an even
count is drawn); correlation: r, the pairs' own when None. A pair with a
NaN in either is left out and counted in ellipse.missing (there only when
pairs were left out). The result holds
ellipse and outline, with the fields of zeptrend ellipse --format json.)");
    define_store(module);
}
