// The chart that a trend request asks for beyond the statistic's own, formed
// from the analysed trend and, for charts of variables, the values behind
// its elements read from the store again.
#ifndef ZEPTREND_SPC_CHART_RUN_H
#define ZEPTREND_SPC_CHART_RUN_H

#include "chart_analysis.h"
#include "store_access.h"
#include "trend_analysis.h"

namespace zeptrend::spc {

// UsageError for a chart that the statistic cannot give, or a baseline that
// holds no element.
ChartAnalysis chart_of(const OpenStore &store, const TrendAnalysis &analysis,
                       const ChartRequest &request);

// Whether limits are kept with the trend's characteristic for that chart of
// its statistic.
bool has_kept_limits(const OpenStore &store, const TrendAnalysis &analysis, ChartKind kind);

} // namespace zeptrend::spc

#endif
