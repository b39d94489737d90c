/*
 * Turns an analysed chart into the fixed-size record that keeps its limits, after refusing with
 * UsageError a statistic without a chart, the EWMA and CUSUM kinds and a chart without limits. The
 * centre and sigma are recorded, not the limits of each point.
 */
#include "kept_limits.h"

#include "spc_errors.h"

#include <cstdio>

namespace zeptrend::spc {

namespace {

template <std::size_t size>
void put(char (&field)[size], const std::string &text)
{
    // Text too long for the field is cut and still terminated; "%s" stops a percent sign in it
    // from being read as a format.
    std::snprintf(field, size, "%s", text.c_str());
}

} // namespace

PROCESS_CHART_LIMITS limits_to_keep(const TrendAnalysis &analysis)
{
    if (!analysis.chart) {
        throw UsageError("--store-limits keeps the limits of a chart: this statistic has none");
    }
    const ChartAnalysis &chart = *analysis.chart;
    if (chart.kind == ChartKind::ewma || chart.kind == ChartKind::cusum) {
        throw UsageError("--store-limits keeps the limits of Shewhart charts; EWMA and CUSUM "
                         "run from the trend's first element (keep the baseline's chart "
                         "and give --target)");
    }
    if (!chart.limited) {
        throw UsageError("--store-limits: the " + chart.name + " has no limits to keep");
    }
    PROCESS_CHART_LIMITS record{};
    record.characteristic_id = analysis.characteristic.characteristic_id;
    record.statistic_code = analysis.statistic_code;
    // Both ends belong to the baseline: elements 3 to 12 make 10.
    record.baseline_elements =
        static_cast<std::int32_t>(chart.baseline_last - chart.baseline_first + 1);
    record.centre = chart.centre;
    record.sigma = chart.sigma;
    put(record.chart, chart_kind_name(chart.kind));
    put(record.baseline_from, chart.baseline_start_time);
    put(record.baseline_to, chart.baseline_end_time);
    put(record.effective_from, chart.baseline_start_time);
    return record;
}

} // namespace zeptrend::spc
