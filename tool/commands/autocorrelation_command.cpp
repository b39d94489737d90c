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

// Works on a column already in memory; run_autocorrelation ends by handing its column here.
// Missing values are refused or removed first, then the library fills the coefficients, and the
// table and chart are built from the same numbers. Dropping a gap closes it up: the values on
// either side become neighbours at lag 1.
CommandOutput autocorrelation_column(const AutocorrelationColumn &column)
{
    std::vector<double> values = column.values;
    // As R's acf does by default: a series with gaps has no lags to compare,
    // unless the gaps are to be dropped.
    const auto is_missing = [](double v) { return std::isnan(v); };
    const auto gap = std::find_if(values.begin(), values.end(), is_missing);
    if (gap != values.end() && !column.drop_missing) {
        throw DataError("a missing value at position " + std::to_string(gap - values.begin() + 1) +
                        " of " + column.name +
                        ": the autocorrelation of a series with gaps is "
                        "refused, as R's acf refuses it; fill the missing values or drop them");
    }
    // remove_if only moves the kept values to the front, so the tail has to be counted before
    // erase invalidates the iterators. The count adds to the values the caller had already left
    // out: 3 from the caller and 2 NaN here give 5.
    const auto dropped = std::remove_if(values.begin(), values.end(), is_missing);
    const std::int64_t missing = column.missing + (values.end() - dropped);
    values.erase(dropped, values.end());
    const auto n = static_cast<int32_t>(values.size());
    // The largest lag that still pairs two values is n - 1, so 5 values with a max_lag of 10 give
    // 4 lags. The floor of 1 keeps the buffer non-empty for 0 or 1 values, which the read of its
    // first element relies on.
    const int32_t lag_limit = std::max(1, std::min(column.max_lag, n - 1));

    // The library writes every coefficient or none, so an untouched first
    // element tells a refusal.
    std::vector<double> coefficients(static_cast<std::size_t>(lag_limit),
                                     std::numeric_limits<double>::quiet_NaN());
    OLMTRD_AUTOCOR(values.data(), n, coefficients.data(), column.max_lag);
    if (std::isnan(coefficients.front())) {
        // n is the count after dropping, so a long column made up mostly of gaps can end here too.
        if (n <= 2) {
            throw DataError("too few values: autocorrelation needs at least 3, " + column.source +
                            " has " + std::to_string(n) + " in " + column.name);
        }
        throw DataError("no autocorrelation: every value of " + column.name + " is the same");
    }

    // Also based on the remaining values: 100 of them give bounds of +-0.2.
    const double bound = 2.0 / std::sqrt(static_cast<double>(n));
    Table lags{"lags",
               "Autocorrelation of " + column.name,
               TableLayout::rows,
               {{"lag", "Lag"}, {"coefficient", "Coefficient"}, {"beyond_bounds", "Beyond bounds"}},
               {}};
    std::vector<ChartPoint> bars;
    for (int32_t k = 1; k <= lag_limit; ++k) {
        const double r = coefficients[static_cast<std::size_t>(k - 1)];
        // Lag k sits at index k - 1. The comparison is strict and ignores the sign, so with a
        // bound of 0.2 a coefficient of -0.25 is flagged and one of exactly 0.2 is not.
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
    add_missing_count(output.report.tables.front(), "Missing values left out", missing);

    SvgChart chart("Autocorrelation of " + column.name, "lag", "coefficient");
    chart.add_bars(std::move(bars), ChartStyle::data, "coefficient");
    chart.add_level(bound, ChartStyle::bound, "+2/sqrt(n)");
    chart.add_level(-bound, ChartStyle::bound, "-2/sqrt(n)");
    output.chart = std::move(chart);
    return output;
}

CommandOutput run_autocorrelation(const AutocorrelationOptions &options)
{
    NumericColumns columns = read_numeric_csv_file(
        options.csv_path, options.dialect,
        {{options.column}, {}, false, MissingValues::left_out, options.missing_tokens});
    // The values come back with the missing ones left out, so the refusal has to rest on the
    // reader's row count and not on a search for NaN.
    if (columns.rows_with_missing > 0 && !options.drop_missing) {
        throw DataError(columns.first_missing + ": a missing value, one of " +
                        std::to_string(columns.rows_with_missing) +
                        "; the autocorrelation of a series with gaps is refused, as R's acf "
                        "refuses it: fill them in the file, or give --drop-missing to leave "
                        "them out");
    }
    return autocorrelation_column({options.csv_path, options.column,
                                   std::move(columns.values.front()), options.max_lag,
                                   columns.rows_with_missing, options.drop_missing});
}

} // namespace zeptrend
