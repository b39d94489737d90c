// A chart written to a file as SVG or PNG, the format chosen by the file's
// extension.
#ifndef ZEPTREND_CHART_FILE_H
#define ZEPTREND_CHART_FILE_H

#include "svg_chart.h"

#include <optional>
#include <ostream>
#include <string>

namespace zeptrend {

enum class PlotFormat { svg, png };

// The extension of the file name in `path`, lower case, without its dot;
// empty when there is none.
std::string file_extension(const std::string &path);

// The chart format that the extension of `path` names, .svg or .png in any
// case; nothing for any other.
std::optional<PlotFormat> plot_format(const std::string &path);

// Why `path` is refused as the name of a chart.
std::string plot_format_refusal(const std::string &path);

// `chart` in `format` to `out`; DataError when PNG rendering fails.
void write_chart(std::ostream &out, const SvgChart &chart, PlotFormat format);

} // namespace zeptrend

#endif
