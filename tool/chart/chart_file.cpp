/*
 * Picks a chart's output format from its file name and writes the chart in it. SVG goes straight
 * to the stream, while PNG is rendered from the same SVG text.
 */
#include "chart_file.h"

#include "png_render.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace zeptrend {

std::string file_extension(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: plots.d/chart has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return "";
    }
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::optional<PlotFormat> plot_format(const std::string &path)
{
    const std::string extension = file_extension(path);
    if (extension == "svg") {
        return PlotFormat::svg;
    }
    if (extension == "png") {
        return PlotFormat::png;
    }
    return std::nullopt;
}

std::string plot_format_refusal(const std::string &path)
{
    return "a chart is written as SVG or PNG, and " + path + " ends in neither .svg nor .png";
}

void write_chart(std::ostream &out, const SvgChart &chart, PlotFormat format)
{
    if (format == PlotFormat::svg) {
        chart.write(out);
        return;
    }
    // The renderer takes the document as one string, so the SVG is collected in memory first.
    std::ostringstream svg;
    chart.write(svg);
    write_png(svg.str(), out);
}

} // namespace zeptrend
