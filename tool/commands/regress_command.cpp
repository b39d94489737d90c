// zeptrend regress: the least-squares line of one column on another, with its
// analysis of variance, from OLMTRD_SLR.
#include "commands.h"
#include "input/csv_columns.h"
#include "spc/fit_statistics.h"
#include "tool_errors.h"

#include "zepTrend6.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <optional>

namespace zeptrend {

namespace {

// Fits a least-squares line of y on x and lays the outcome out as tables and, on request, a chart.
// run_regress reads the two columns from a CSV file; regress_columns does the rest and can be
// called with columns already in memory. It switches off rows with NaN, lets the library fill the
// result and residuals, and checks these before building a table. Values, flags, line numbers and
// residuals are parallel by row, and the included flags tell which rows count.
struct Regression {
    OLMTRD_SLR_RESULT result{};
    std::vector<double> residuals; // NaN where the library wrote none
};

// A coefficient's row: its t-ratio and the two-sided p-value of t with the
// residual degrees of freedom exist only when its standard error is not 0.
std::vector<Cell> coefficient_row(const char *term, double estimate, double std_error, double t,
                                  std::int32_t df_residual)
{
    const bool t_formed = std_error != 0.0;
    // Arguments are evaluated before cell_if can discard them, so the inner condition keeps the
    // probability from being computed from a t that was never formed.
    return {std::string(term), number_cell(estimate), number_cell(std_error), cell_if(t_formed, t),
            cell_if(t_formed, t_formed ? spc::two_sided_t_probability(t, df_residual) : 0.0)};
}

// Both rows use the residual degrees of freedom, as both standard errors rest on the same residual
// mean square.
Table coefficient_table(const OLMTRD_SLR_RESULT &r)
{
    Table table{"coefficients",
                "Coefficients",
                TableLayout::rows,
                {{"term", "Term"},
                 {"estimate", "Estimate"},
                 {"std_error", "Std. error"},
                 {"t", "t"},
                 {"p", "Prob > |t|"}},
                {}};
    table.rows.push_back(coefficient_row("intercept", r.intercept, r.intercept_std_err,
                                         r.intercept_t, r.df_residual));
    table.rows.push_back(
        coefficient_row("slope", r.slope, r.slope_std_err, r.slope_t, r.df_residual));
    return table;
}

// The F ratio and its probability exist only when the residual mean square is
// not 0; an exact fit has neither.
Table anova_table(const OLMTRD_SLR_RESULT &r)
{
    // F is the regression mean square over the residual one, so 40 over 2 gives 20, and a divisor
    // of 0 gives no ratio.
    const bool f_formed = r.ms_residual != 0.0;
    Table table{"anova",
                "Analysis of variance",
                TableLayout::rows,
                {{"source", "Source"},
                 {"df", "DF"},
                 {"ss", "Sum of squares"},
                 {"ms", "Mean square"},
                 {"f", "F"},
                 {"p", "Prob > F"}},
                {}};
    table.rows.push_back({std::string("regression"), std::int64_t{r.df_regression},
                          number_cell(r.ss_regression), number_cell(r.ms_regression),
                          cell_if(f_formed, r.f_ratio), cell_if(f_formed, r.f_probability)});
    // Only the regression row carries F and its probability; the empty cells keep this row as long
    // as the columns.
    table.rows.push_back({std::string("residual"), std::int64_t{r.df_residual},
                          number_cell(r.ss_residual), number_cell(r.ms_residual), Cell(), Cell()});
    table.rows.push_back({std::string("total"), std::int64_t{r.df_total}, number_cell(r.ss_total),
                          number_cell(r.ms_total), Cell(), Cell()});
    return table;
}

// The library's Durbin-Watson figure is 2 (1 - r1), r1 the lag-one
// autocorrelation of the residuals; d beside it is the statistic itself.
Table fit_table(const OLMTRD_SLR_RESULT &r, std::int64_t n, std::optional<double> d)
{
    // The total sum of squares is 0 when all y values are equal, and the share explained would
    // then be 0 over 0. The same condition is repeated inside the adjusted figure to avoid that
    // division. With sums of 80 and 100 the function gets the fraction 0.8, and its answer is
    // scaled to percent. The 0.0 fillers are never shown, because their cells are empty.
    const bool spread = r.ss_total > 0.0;
    return {
        "fit",
        "Fit",
        TableLayout::fields,
        {{"points", "Points"},
         {"r_squared_pct", "R-squared (%)"},
         {"adj_r_squared_pct", "Adjusted R-squared (%)"},
         {"correlation_pct", "Correlation r (%)"},
         {"std_err_estimate", "Std. error of estimate"},
         {"covariance", "Covariance"},
         {"durbin_watson", "Durbin-Watson as 2(1 - r1)"},
         {"durbin_watson_d", "Durbin-Watson d"},
         {"min_residual", "Smallest residual"},
         {"max_residual", "Largest residual"}},
        {{n, cell_if(spread, r.r_squared_pct),
          cell_if(spread,
                  spread ? 100.0 * spc::adjusted_r_squared(r.ss_regression / r.ss_total, n) : 0.0),
          cell_if(spread, r.correlation_pct), number_cell(r.std_err_estimate),
          number_cell(r.covariance), cell_if(r.ss_residual > 0.0, r.durbin_watson),
          cell_if(d.has_value(), d.value_or(0.0)), number_cell(r.min_residual),
          number_cell(r.max_residual)}}};
}

// Lists the included rows only, each with its line number so that it can be found in the input.
// The fitted value is recovered from the residual, which is y minus fitted: y of 10 with a
// residual of 1.5 gives 8.5.
Table residual_table(const std::vector<int32_t> &lines, const std::vector<double> &x,
                     const std::vector<double> &y, const std::vector<int32_t> &flags,
                     const std::vector<double> &residuals)
{
    Table out{
        "residuals",
        "Residuals",
        TableLayout::rows,
        {{"line", "Line"}, {"x", "x"}, {"y", "y"}, {"fitted", "Fitted"}, {"residual", "Residual"}},
        {}};
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (flags[i] != 0) {
            out.rows.push_back(
                {std::int64_t{lines[i]}, x[i], y[i], y[i] - residuals[i], residuals[i]});
        }
    }
    return out;
}

SvgChart regression_chart(const RegressColumns &columns, const Regression &fit)
{
    const std::vector<double> &x = columns.x;
    const std::vector<double> &y = columns.y;
    const std::vector<int32_t> &flags = columns.included;
    SvgChart chart("Regression of " + columns.y_name + " on " + columns.x_name, columns.x_name,
                   columns.y_name);
    std::vector<ChartPoint> points;
    std::vector<std::pair<ChartPoint, ChartPoint>> residuals;
    // Starting from opposite infinities lets the first included point set both ends.
    double x_low = std::numeric_limits<double>::infinity();
    double x_high = -x_low;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (flags[i] != 0) {
            points.push_back({x[i], y[i]});
            // Each segment runs upright from the fitted value to the point. At x of 2, with y of
            // 10 and a residual of 1.5, it joins 8.5 to 10.
            residuals.push_back({{x[i], y[i] - fit.residuals[i]}, {x[i], y[i]}});
            x_low = std::min(x_low, x[i]);
            x_high = std::max(x_high, x[i]);
        }
    }
    // Two ends are enough to draw a straight line. They are finite because regress_columns has
    // made sure of at least 3 included points before it asks for the chart.
    const auto line_at = [&](double at) {
        return ChartPoint{at, fit.result.intercept + fit.result.slope * at};
    };
    chart.add_segments(std::move(residuals), ChartStyle::residual, "residuals");
    chart.add_lines({{line_at(x_low), line_at(x_high)}}, ChartStyle::fit, "fitted line");
    chart.add_points(std::move(points), ChartStyle::data, "points");
    return chart;
}

// A row with a missing value (NaN) in either column is left out and counted,
// as the reader of a file leaves out and counts those it finds.
void leave_out_missing(RegressColumns &columns)
{
    for (std::size_t i = 0; i < columns.x.size(); ++i) {
        // Rows excluded earlier are passed over, so a row is not counted both as excluded and as
        // missing. The row stays in place with its flag cleared, which keeps the columns parallel.
        if (columns.included[i] != 0 && (std::isnan(columns.x[i]) || std::isnan(columns.y[i]))) {
            columns.included[i] = 0;
            ++columns.missing;
        }
    }
}

} // namespace

// Takes the columns by value because it changes their flags and missing count.
CommandOutput regress_columns(RegressColumns columns)
{
    leave_out_missing(columns);
    const std::vector<double> &x = columns.x;
    const std::vector<double> &y = columns.y;
    const std::vector<int32_t> &flags = columns.included;
    // Counted after the rows with missing values are switched off, so n is the number of points
    // that enter the fit.
    const auto n = std::count_if(flags.begin(), flags.end(), [](int32_t f) { return f != 0; });

    Regression fit;
    // Filled with NaN so that a residual the library did not write can be told from a real one,
    // even from a residual of 0.
    fit.residuals.assign(x.size(), std::numeric_limits<double>::quiet_NaN());
    // The size passed is that of all rows; the flags select among them.
    OLMTRD_SLR(x.data(), y.data(), fit.residuals.data(), flags.data(),
               static_cast<int32_t>(x.size()), &fit.result, 0);

    // The library forms the analysis of variance from three points on, and
    // writes no residual when the x values leave it no line to fit.
    if (n < 3) {
        throw DataError("too few points: the regression needs at least 3 included points, " +
                        columns.source + " has " + std::to_string(n));
    }
    // Runs after the count check, so that too few points are reported as such and not as equal x
    // values. Excluded rows may keep their NaN.
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (flags[i] != 0 && std::isnan(fit.residuals[i])) {
            throw DataError("no line can be fitted: every included value of " + columns.x_name +
                            " is the same");
        }
    }

    CommandOutput output;
    output.report.tables = {coefficient_table(fit.result), anova_table(fit.result),
                            fit_table(fit.result, n, spc::durbin_watson_d(fit.residuals, flags))};
    // Must come before the residual table is added, because back() has to be the fit table here.
    add_missing_count(output.report.tables.back(), "Rows left out, missing values",
                      columns.missing);
    if (columns.with_residuals) {
        output.report.tables.push_back(residual_table(columns.lines, x, y, flags, fit.residuals));
    }
    if (columns.with_chart) {
        output.chart = regression_chart(columns, fit);
    }
    return output;
}

CommandOutput run_regress(const RegressOptions &options)
{
    // The order of the requested columns fixes the order of the values: x is at index 0 and y at
    // index 1 when they are passed on below.
    NumericColumns columns = read_numeric_csv_file(options.csv_path, options.dialect,
                                                   {{options.x_column, options.y_column},
                                                    options.exclude_conditions,
                                                    true,
                                                    MissingValues::left_out,
                                                    options.missing_tokens});
    // A condition without a match is no error, but it may be a typing mistake. The note goes to
    // standard error, apart from the report.
    for (const std::string &condition : columns.unmatched_conditions) {
        std::cerr << "zeptrend: --exclude-where " << condition << " matched no row of "
                  << options.csv_path << '\n';
    }
    // The initialisers follow the member order of RegressColumns. The count of rows with missing
    // values found by the reader is the start to which leave_out_missing adds.
    return regress_columns({options.csv_path, options.x_column, options.y_column,
                            std::move(columns.values[0]), std::move(columns.values[1]),
                            std::move(columns.included), std::move(columns.lines),
                            columns.rows_with_missing, options.with_residuals, options.with_chart});
}

} // namespace zeptrend
