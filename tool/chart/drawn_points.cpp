/*
 * Thins out points already converted to pixels, so that crowded charts need fewer drawing
 * elements. Lines compare only neighbouring points and keep the extremes of each stretch, while
 * markers remember all cells taken so far.
 */
#include "drawn_points.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

namespace zeptrend {

namespace {

// Floor rather than truncation keeps the cells on both sides of 0 equal in size: -0.1 falls in
// cell -1.
std::int64_t cell_of(double pixels, double size) { return std::llround(std::floor(pixels / size)); }

} // namespace

std::vector<PixelPoint> thinned_line(const std::vector<PixelPoint> &line)
{
    std::vector<PixelPoint> kept;
    for (std::size_t first = 0; first < line.size();) {
        const std::int64_t column = cell_of(line[first].x, line_column);
        std::size_t end = first + 1;
        std::size_t lowest = first;
        std::size_t highest = first;
        for (; end < line.size() && cell_of(line[end].x, line_column) == column; ++end) {
            lowest = line[end].y < line[lowest].y ? end : lowest;
            highest = line[end].y > line[highest].y ? end : highest;
        }
        // In their order along the line, each once.
        std::size_t picks[] = {first, std::min(lowest, highest), std::max(lowest, highest),
                               end - 1};
        // The picks ascend, so equal ones are neighbours: a stretch of one point gives four equal
        // picks and is kept once.
        for (std::size_t i = 0; i < 4; ++i) {
            if (i == 0 || picks[i] != picks[i - 1]) {
                kept.push_back(line[picks[i]]);
            }
        }
        first = end;
    }
    return kept;
}

std::vector<PixelPoint> distinct_markers(const std::vector<PixelPoint> &markers)
{
    std::vector<PixelPoint> kept;
    std::unordered_set<std::uint64_t> taken;
    for (const PixelPoint &p : markers) {
        // A chart is a few thousand pixels across: 32 bits hold a cell number.
        const auto cell = (static_cast<std::uint64_t>(cell_of(p.x, marker_cell)) << 32) ^
                          static_cast<std::uint32_t>(cell_of(p.y, marker_cell));
        // insert tells whether the cell was new, so the first marker in it stays.
        if (taken.insert(cell).second) {
            kept.push_back(p);
        }
    }
    return kept;
}

} // namespace zeptrend
