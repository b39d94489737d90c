// The six charts of a capability study's page, drawn from what the SPC
// library formed: the chart of subgroup means (or of the values), its
// dispersion chart, the last subgroups' values, the histogram with the two
// normal curves, the normal probability plot, and the capability plot of
// +-3 sigma within and overall against the specification limits.
#ifndef ZEPTREND_CAPABILITY_PANELS_H
#define ZEPTREND_CAPABILITY_PANELS_H

#include "chart/svg_chart.h"
#include "spc/capability_analysis.h"

#include <string>
#include <vector>

namespace zeptrend {

struct CapabilityPanel {
    std::string id; // of its element in the page
    SvgChart chart;
};

std::vector<CapabilityPanel> capability_panels(const spc::CapabilityStudy &study);

} // namespace zeptrend

#endif
