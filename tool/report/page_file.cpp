/*
 * Turns a file extension into a page format and writes a finished page: HTML and SVG text goes out
 * unchanged, while PNG is drawn from the SVG text.
 */
#include "page_file.h"

#include "chart/chart_file.h"
#include "chart/png_render.h"

namespace zeptrend {

std::optional<PageFormat> page_format(const std::string &path)
{
    const std::string extension = file_extension(path);
    // The extension is compared without a dot and in lower case.
    if (extension == "html" || extension == "htm") {
        return PageFormat::html;
    }
    if (extension == "svg") {
        return PageFormat::svg;
    }
    if (extension == "png") {
        return PageFormat::png;
    }
    return std::nullopt;
}

void write_page(std::ostream &out, const std::string &page, PageFormat format)
{
    if (format == PageFormat::png) {
        // The sheet is three charts wide: drawn at its own size.
        write_png(page, out, 1.0);
        return;
    }
    out << page;
}

} // namespace zeptrend
