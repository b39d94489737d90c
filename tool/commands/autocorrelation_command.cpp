// zeptrend autocorrelation: the sample autocorrelation of one column for the
// lags 1 to L, from OLMTRD_AUTOCOR, with the approximate 95 % bounds +-2/sqrt(n)
// of a series without autocorrelation.
#include "commands.h"
#include "input/csv_columns.h"
#include "tool_errors.h"

#include "zepTrend6.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zeptrend {

CommandOutput run_autocorrelation(const AutocorrelationOptions &options)
{
    NumericColumns columns =
        read_numeric_csv_file(options.csv_path, options.dialect,
                              {{options.column}, {}, false, MissingValues::left_out,
                               options.missing_tokens});
    if (columns.rows_with_missing > 0 && !options.drop_missing) {
        throw DataError(columns.first_missing + ": a missing value, one of " +
                        std::to_string(columns.rows_with_missing) +
                        "; the autocorrelation of a series with gaps is refused, as R's acf "
                        "refuses it: fill them in the file, or give --drop-missing to leave "
                        "them out");
    }
    const std::vector<double> values = std::move(columns.values.front());
    const auto n = static_cast<int32_t>(values.size());
    const int32_t lag_limit = std::max(1, std::min(options.max_lag, n - 1));

    // The library writes every coefficient or none, so an untouched first
    // element tells a refusal.
    std::vector<double> coefficients(static_cast<std::size_t>(lag_limit),
                                     std::numeric_limits<double>::quiet_NaN());
    OLMTRD_AUTOCOR(values.data(), n, coefficients.data(), options.max_lag);
    if (std::isnan(coefficients.front())) {
        if (n <= 2) {
            throw DataError("too few values: autocorrelation needs at least 3, " +
                            options.csv_path + " has " + std::to_string(n) + " in " +
                            options.column);
        }
        throw DataError("no autocorrelation: every value of " + options.column + " is the same");
    }

    const double bound = 2.0 / std::sqrt(static_cast<double>(n));
    Table lags{"lags",
               "Autocorrelation of " + options.column,
               TableLayout::rows,
               {{"lag", "Lag"}, {"coefficient", "Coefficient"}, {"beyond_bounds", "Beyond bounds"}},
               {}};
    std::vector<ChartPoint> bars;
    for (int32_t k = 1; k <= lag_limit; ++k) {
        const double r = coefficients[static_cast<std::size_t>(k - 1)];
        lags.rows.push_back({std::int64_t{k}, r, std::fabs(r) > bound});
        bars.push_back({static_cast<double>(k), r});
    }

    CommandOutput output;
    output.report.tables = {
        {"series",
         "Series",
         TableLayout::fields,
         {{"values", "Values"}, {"max_lag", "Largest lag"}, {"bound", "Bounds +-2/sqrt(n)"}},
         {{std::int64_t{n}, std::int64_t{lag_limit}, bound}}},
        std::move(lags)};
    add_missing_count(output.report.tables.front(), "Missing values left out",
                      columns.rows_with_missing);

    SvgChart chart("Autocorrelation of " + options.column, "lag", "coefficient");
    chart.add_bars(std::move(bars), ChartStyle::data, "coefficient");
    chart.add_level(bound, ChartStyle::bound, "+2/sqrt(n)");
    chart.add_level(-bound, ChartStyle::bound, "-2/sqrt(n)");
    output.chart = std::move(chart);
    return output;
}

} // namespace zeptrend
