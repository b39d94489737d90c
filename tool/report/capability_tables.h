// What the page and the sheet of a capability study write beside its
// panels, as text: the summary of what was studied, the indices with their
// intervals and the parts per million, and a panel's SVG to place inside
// another document.
#ifndef ZEPTREND_CAPABILITY_TABLES_H
#define ZEPTREND_CAPABILITY_TABLES_H

#include "chart/svg_chart.h"
#include "spc/capability_analysis.h"

#include <string>
#include <vector>

namespace zeptrend {

struct TextTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

// The subgroups' times and keys, the counts, the sigmas and the
// specification limits, in sentences of their own parts, which "; " joins.
std::vector<std::string> study_summary(const spc::CapabilityStudy &study);

// The indices that are formed, each with its value, its interval and the
// sigma it is formed from; numbers to four significant digits, "-" where
// there is none.
TextTable index_table(const spc::CapabilityFigures &f);

// Expected within, expected overall and observed PPM below LSL, above USL
// and in total: in scientific form below 1, never rounded to 0.
TextTable ppm_table(const spc::CapabilityFigures &f);

// The SVG of `chart` without its XML declaration, which belongs to a file of
// its own.
std::string embedded_svg(const SvgChart &chart);

} // namespace zeptrend

#endif
