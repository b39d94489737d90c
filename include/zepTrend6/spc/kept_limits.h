// The limits of a trend's chart as the store keeps them for later trends of
// that chart: its centre and sigma, the baseline they came from, and from
// when they hold.
#ifndef ZEPTREND_SPC_KEPT_LIMITS_H
#define ZEPTREND_SPC_KEPT_LIMITS_H

#include "trend_analysis.h"

namespace zeptrend::spc {

// The record for StoreChartLimits of the analysis's chart: its centre and
// sigma, holding from the start of the baseline's first element on (from
// the start when the elements have no times). UsageError for a trend
// without a chart, an EWMA or CUSUM chart (their sums run from the trend's
// first element: give --target and the baseline instead), or a chart
// without limits.
PROCESS_CHART_LIMITS limits_to_keep(const TrendAnalysis &analysis);

} // namespace zeptrend::spc

#endif
