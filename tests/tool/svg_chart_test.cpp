#include "chart/drawn_points.h"
#include "chart/png_render.h"
#include "chart/svg_chart.h"
#include "svg_marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace zeptrend {
namespace {

std::string written(const SvgChart &chart)
{
    std::ostringstream out;
    chart.write(out);
    return out.str();
}

TEST(SvgChart, ALineBreaksWhereItsRunsDoAndLoneMarksStayMarks)
{
    SvgChart chart("Trend of <mean> & more\x01", "interval start", "mean");
    // The middle run, a lone point, adds neither a polyline nor a circle: the three circles
    // counted below are those of add_points.
    chart.add_lines({{{0, 1}, {10, 2}}, {{20, 3}}, {{30, 1}, {40, 2}, {50, 3}}}, ChartStyle::data,
                    "mean");
    chart.add_points({{0, 1}, {10, 2}, {20, 3}}, ChartStyle::data, "");
    chart.add_level(3.0, ChartStyle::centre_line, "max 3");
    const std::string svg = written(chart);
    EXPECT_EQ(occurrences(svg, "<polyline"), 2u) << "two runs of two or more points";
    EXPECT_EQ(occurrences(svg, "<circle"), 3u) << "the points, and no legend entry without a name";
    EXPECT_EQ(occurrences(svg, ">max 3</text>"), 1u);
    EXPECT_EQ(occurrences(svg, "Trend of &lt;mean&gt; &amp; more\xEF\xBF\xBD"), 2u)
        << "title, escaped, its control character replaced";
    EXPECT_EQ(occurrences(svg, ">interval start</text>"), 1u);
    // The closing tag and its newline are 7 characters, so this holds just when the document ends
    // with them.
    EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);
}

TEST(SvgChart, BarsStandOnAZeroLineAndOutlinesClose)
{
    SvgChart chart("Autocorrelation", "lag", "coefficient");
    chart.add_bars({{1, 0.4}, {2, -0.1}, {3, -0.4}}, ChartStyle::data, "coefficient");
    chart.add_outline({{0, 0}, {1, 1}, {2, 0}}, ChartStyle::outline, "ellipse");
    const std::string svg = written(chart);
    EXPECT_EQ(occurrences(svg, "<rect x="), 5u) << "three bars, the legend swatch, the frame";
    EXPECT_EQ(occurrences(svg, "<polygon"), 1u);
    // y runs from -0.4 to 1 and x from 0 to 3: the axes end a little beyond
    // the data, not at the next round number.
    EXPECT_EQ(occurrences(svg, ">0.0</text>"), 2u) << "0 on both axes";
    EXPECT_EQ(occurrences(svg, ">-0.5</text>"), 0u);
    EXPECT_EQ(occurrences(svg, ">3.5</text>"), 0u);
}

std::string pixels(const std::vector<PixelPoint> &points)
{
    std::string text;
    for (const PixelPoint &p : points) {
        text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    }
    return text;
}

TEST(DrawnPoints, ALineKeepsPerColumnItsFirstLowestHighestAndLastPoint)
{
    // Five points within one quarter-pixel column, then one in the next, then
    // back in the first: a stretch each.
    const std::vector<PixelPoint> line{{10.0, 5}, {10.1, 9}, {10.2, 1}, {10.1, 4},
                                       {10.2, 6}, {10.3, 7}, {10.0, 2}, {10.2, 3}};
    EXPECT_EQ(
        pixels(thinned_line(line)),
        pixels({{10.0, 5}, {10.1, 9}, {10.2, 1}, {10.2, 6}, {10.3, 7}, {10.0, 2}, {10.2, 3}}));
    EXPECT_EQ(pixels(thinned_line({{1, 1}})), pixels({{1, 1}}));
    EXPECT_EQ(pixels(thinned_line({})), "");
    // Markers: the second within a pixel of the first is drawn over it.
    EXPECT_EQ(pixels(distinct_markers({{1.2, 1.2}, {1.9, 1.4}, {2.1, 1.4}, {1.5, 1.5}})),
              pixels({{1.2, 1.2}, {2.1, 1.4}}));
}

// One polyline of 200,000 points passed libxml2's limit on an attribute, so
// that librsvg refused the chart as PNG.
TEST(DrawnPoints, AMillionPointsAreDrawnAsPng)
{
    const auto charted = [](std::vector<ChartPoint> points) {
        SvgChart chart("A million points", "element", "value");
        chart.add_lines({points}, ChartStyle::data, "value");
        chart.add_points(points, ChartStyle::data, "");
        return written(chart);
    };
    std::vector<ChartPoint> trend;
    std::vector<ChartPoint> scribble; // back and forth across the chart: nothing to thin
    for (int i = 0; i < 1000000; ++i) {
        const double wave = std::sin(i * 0.001) + 0.1 * std::sin(i * 7.3);
        trend.push_back({static_cast<double>(i), wave});
        if (i < 200000) {
            scribble.push_back({static_cast<double>((i * 7919) % 200000), wave});
        }
    }
    for (const auto &points : {trend, scribble}) {
        const std::string svg = charted(points);
        EXPECT_LT(svg.size(), 10000000u);
        std::ostringstream png;
        EXPECT_NO_THROW(write_png(svg, png));
        EXPECT_GT(png.str().size(), 1000u);
    }
    EXPECT_EQ(occurrences(charted(scribble), "<polyline"), 21u) << "10,000 points each, joined";
}

} // namespace
} // namespace zeptrend
