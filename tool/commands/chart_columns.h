// What a trend's chart beyond the statistic's own adds to the report: per
// element its centre line, limits and signals, the dispersion panel's
// statistic and limits, the EWMA or the CUSUM's sums; in the summary the
// chart, its subgroup size, sigma and the baseline.
#ifndef ZEPTREND_CHART_COLUMNS_H
#define ZEPTREND_CHART_COLUMNS_H

#include "report.h"
#include "spc/trend_analysis.h"

namespace zeptrend {

// Appends the chart's columns to the table of elements (one row per
// element); the attribute charts' proportion, count or rate becomes the
// result.
void add_chart_columns(Table &elements, const spc::TrendAnalysis &analysis);

void add_chart_fields(Table &summary, const spc::ChartAnalysis &chart);

} // namespace zeptrend

#endif
