// Charts as PNG: an SVG document rendered with librsvg onto a cairo image.
#ifndef ZEPTREND_PNG_RENDER_H
#define ZEPTREND_PNG_RENDER_H

#include <ostream>
#include <string>

namespace zeptrend {

// Renders `svg` at `scale` times its own size in pixels and writes it to
// `out` as PNG; DataError when librsvg or cairo refuse.
void write_png(const std::string &svg, std::ostream &out, double scale = 2.0);

} // namespace zeptrend

#endif
