// Of many points on a chart, those that make a difference to the drawing:
// a chart of a million values is drawn from a few thousand points that cover
// the same pixels, so that it stays small enough for SVG readers (librsvg
// among them) and quick to render.
#ifndef ZEPTREND_DRAWN_POINTS_H
#define ZEPTREND_DRAWN_POINTS_H

#include <vector>

namespace zeptrend {

// A point in the chart's pixels.
struct PixelPoint {
    double x;
    double y;
};

// The width in pixels of the columns within which the points of a line make
// no visible difference: a quarter of a pixel.
inline constexpr double line_column = 0.25;

// The side in pixels of the cells within which markers, a few pixels
// across, make no visible difference: one pixel.
inline constexpr double marker_cell = 1.0;

// `line` with, of each stretch of consecutive points that lie within one
// column of `line_column` pixels, only the first, the lowest, the highest
// and the last, in their order: as a line it covers the same pixels.
std::vector<PixelPoint> thinned_line(const std::vector<PixelPoint> &line);

// `markers` without those that fall in a cell of `marker_cell` pixels
// square in which an earlier one lies: it would be drawn over that one.
std::vector<PixelPoint> distinct_markers(const std::vector<PixelPoint> &markers);

} // namespace zeptrend

#endif
