// zeptrend ellipse: the outline of the prediction ellipse of two columns, from
// OLMTRD_CONF_ELLIPSE. Without --correlation the correlation coefficient is
// the data's own, taken from OLMTRD_SLR.
#include "commands.h"
#include "input/csv_columns.h"
#include "report_format.h"
#include "tool_errors.h"

#include "host/math_library.h"
#include "zepTrend6.h"

#include <cmath>
#include <limits>

namespace zeptrend {

namespace {

// r of the pairs; the regression's correlation is r in percent. It exists
// only when the library fits a line (x not constant) and y varies.
double data_correlation(const std::vector<double> &x, const std::vector<double> &y,
                        const EllipseColumns &columns)
{
    const std::vector<int32_t> all(x.size(), 1);
    std::vector<double> residuals(x.size(), std::numeric_limits<double>::quiet_NaN());
    OLMTRD_SLR_RESULT fit{};
    OLMTRD_SLR(x.data(), y.data(), residuals.data(), all.data(), static_cast<int32_t>(x.size()),
               &fit, 0);
    if (std::isnan(residuals.front()) || !(fit.ss_total > 0.0)) {
        throw DataError("the correlation of " + columns.x_name + " and " + columns.y_name +
                        " does not exist, as one of them is constant; give one with --correlation");
    }
    return fit.correlation_pct / 100.0;
}

// The scale of the outline, c = 2 (n^2 - 1) F / (n (n - 2)), F the quantile of
// F(2, n - 2) at the confidence, from the math library as the ellipse takes
// it: the region z' R^-1 z <= c, z the standardised pair and R the matrix of
// correlation r, where a further pair from the same bivariate normal
// population falls with that probability (Hotelling's T^2 for one new
// observation).
struct EllipseScale {
    double f_critical;
    double scale;
};

EllipseScale ellipse_scale(std::int32_t n, double confidence)
{
    const double f = ComputeFCriticalValue(confidence, 2, n - 2);
    const auto count = static_cast<double>(n);
    return {f, 2.0 * (count * count - 1.0) * f / (count * (count - 2.0))};
}

// A pair with a missing value (NaN) in either column is left out and
// counted, as the reader of a file leaves out and counts those it finds.
void leave_out_missing(EllipseColumns &columns)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < columns.x.size(); ++i) {
        if (!std::isnan(columns.x[i]) && !std::isnan(columns.y[i])) {
            columns.x[kept] = columns.x[i];
            columns.y[kept] = columns.y[i];
            ++kept;
        }
    }
    columns.missing += static_cast<std::int64_t>(columns.x.size() - kept);
    columns.x.resize(kept);
    columns.y.resize(kept);
}

} // namespace

CommandOutput ellipse_columns(EllipseColumns columns)
{
    leave_out_missing(columns);
    const std::vector<double> &x = columns.x;
    const std::vector<double> &y = columns.y;
    const auto n = static_cast<int32_t>(x.size());
    const double r = columns.correlation ? *columns.correlation
                     : n >= 3            ? data_correlation(x, y, columns)
                                         : 0.0; // the ellipse refuses fewer pairs anyway

    const std::size_t written = static_cast<std::size_t>(columns.point_count / 2 * 2);
    std::vector<double> outline_x(static_cast<std::size_t>(columns.point_count));
    std::vector<double> outline_y(outline_x.size());
    if (OLMTRD_CONF_ELLIPSE(x.data(), y.data(), n, r, columns.confidence, outline_x.data(),
                            outline_y.data(), columns.point_count) == 0) {
        if (n < 3) {
            throw DataError("too few points: the ellipse needs at least 3 pairs, " +
                            columns.source + " has " + std::to_string(n));
        }
        throw DataError("the ellipse cannot be formed for these values at confidence " +
                        rounded_number_text(columns.confidence, 6));
    }

    CommandOutput output;
    Table outline{"outline",
                  "Ellipse outline",
                  TableLayout::rows,
                  {{"point", "Point"}, {"x", columns.x_name}, {"y", columns.y_name}},
                  {}};
    std::vector<ChartPoint> outline_points;
    for (std::size_t i = 0; i < written; ++i) {
        outline.rows.push_back({static_cast<std::int64_t>(i + 1), outline_x[i], outline_y[i]});
        outline_points.push_back({outline_x[i], outline_y[i]});
    }
    const EllipseScale scale = ellipse_scale(n, columns.confidence);
    output.report.tables = {{"ellipse",
                             "Prediction ellipse",
                             TableLayout::fields,
                             {{"pairs", "Pairs"},
                              {"correlation", "Correlation r"},
                              {"confidence", "Confidence"},
                              {"f_critical", "F(2, n - 2) at the confidence"},
                              {"scale", "Scale c = 2 (n^2 - 1) F / (n (n - 2))"},
                              {"points", "Outline points"}},
                             {{std::int64_t{n}, r, columns.confidence, scale.f_critical,
                               scale.scale, static_cast<std::int64_t>(written)}}},
                            std::move(outline)};
    add_missing_count(output.report.tables.front(), "Pairs left out, missing values",
                      columns.missing);

    std::vector<ChartPoint> pairs;
    for (std::size_t i = 0; i < x.size(); ++i) {
        pairs.push_back({x[i], y[i]});
    }
    SvgChart chart("Prediction ellipse of " + columns.x_name + " and " + columns.y_name,
                   columns.x_name, columns.y_name);
    chart.add_outline(std::move(outline_points), ChartStyle::outline, "ellipse");
    chart.add_points(std::move(pairs), ChartStyle::data, "pairs");
    output.chart = std::move(chart);
    return output;
}

CommandOutput run_ellipse(const EllipseOptions &options)
{
    NumericColumns columns = read_numeric_csv_file(options.csv_path, options.dialect,
                                                   {{options.x_column, options.y_column},
                                                    {},
                                                    false,
                                                    MissingValues::left_out,
                                                    options.missing_tokens});
    return ellipse_columns({options.csv_path, options.x_column, options.y_column,
                            std::move(columns.values[0]), std::move(columns.values[1]),
                            columns.rows_with_missing, options.confidence, options.point_count,
                            options.correlation});
}

} // namespace zeptrend
