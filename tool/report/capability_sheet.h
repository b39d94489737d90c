// The sheet of a capability study: one SVG picture of its title, its
// summary, its six panels in two rows of three, drawn as on its page, and
// below them the indices with their intervals and the parts per million. A
// PNG of it is the sheet rendered as the charts are.
#ifndef ZEPTREND_CAPABILITY_SHEET_H
#define ZEPTREND_CAPABILITY_SHEET_H

#include "spc/capability_analysis.h"

#include <string>

namespace zeptrend {

std::string capability_sheet(const spc::CapabilityStudy &study);

} // namespace zeptrend

#endif
