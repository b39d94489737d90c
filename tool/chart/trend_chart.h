// The chart of a trend: its results as a line with a gap at each element
// without a result; for a control chart the centre line, the control limits
// (in steps where the counts differ) and the points that signal; the
// characteristic's specification limits and target on charts in its units;
// and a reference level on charts of a capability index.
#ifndef ZEPTREND_TREND_CHART_H
#define ZEPTREND_TREND_CHART_H

#include "process_store.h"
#include "spc/control_limits.h"
#include "spc/limits_in_force.h"
#include "svg_chart.h"

#include <optional>
#include <string>
#include <vector>

namespace zeptrend {

struct TrendChartInput {
    std::string title;
    std::string x_label;
    std::string y_label;
    std::string legend;                   // of the results' line
    std::vector<ChartPoint> points;       // x of each element, y its result
    std::vector<bool> present;            // whether each element has a result
    std::vector<double> half_widths;      // of each element's step of the limits, in x
    bool time_axis = false;               // x is in seconds since 1970-01-01T00:00:00 UTC
    std::optional<double> centre;         // CL; none: not a control chart
    std::vector<spc::PointLimits> limits; // per element; empty: no limits
    bool with_specification = false;      // draw the characteristic's USL, LSL and Target
    // Per element, the limits in force for it, drawn in steps; empty: the
    // characteristic's, as levels.
    std::vector<spc::SpecificationLimits> spec_limits;
    std::vector<std::string> captions; // lines under the chart: notes on how to read it
    std::optional<double> reference;   // a capability index's reference level
    std::string reference_name;        // "Cpk"
    // Charts beyond the statistic's own: a centre line that steps with the
    // counts (empty: `centre` across), the element whose limits label UCL,
    // LCL and CL (the most common count; default the last), the signals
    // (empty: those of `limits`) and the x at which a baseline ends.
    std::vector<double> centres;
    std::optional<std::size_t> label_element;
    std::vector<bool> signals;
    std::string signal_legend = "beyond a limit, or 8 in a row on one side";
    std::optional<double> baseline_end;
};

SvgChart trend_chart(const TrendChartInput &input,
                     const PROCESS_CHARACTERISTIC_RECORD &characteristic);

} // namespace zeptrend

#endif
