// The page of a capability study: one self-contained HTML file (inline SVG
// and style, no script, nothing fetched) with the study's summary and its six
// panels, laid out in a grid on screen and on one landscape sheet in print.
#ifndef ZEPTREND_CAPABILITY_PAGE_H
#define ZEPTREND_CAPABILITY_PAGE_H

#include "spc/capability_analysis.h"

#include <string>

namespace zeptrend {

std::string capability_page(const spc::CapabilityStudy &study);

} // namespace zeptrend

#endif
