// The drawing of a trend's chart beyond the statistic's own: its limits per
// element (steps where the counts differ, labelled at the most common
// count), its signals, the end of its baseline, and a paired chart's
// dispersion panel below it.
#ifndef ZEPTREND_CHART_PANELS_H
#define ZEPTREND_CHART_PANELS_H

#include "chart/svg_chart.h"
#include "chart/trend_chart.h"
#include "spc/trend_analysis.h"

namespace zeptrend {

// `base` holds the elements' positions and results as the statistic's own
// chart has them; `spec_lines` asks for the specification limits on charts
// other than of individual values.
SvgChart chart_of_analysis(TrendChartInput base, const spc::TrendAnalysis &analysis,
                           bool spec_lines);

} // namespace zeptrend

#endif
