#include "chart/svg_chart.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zeptrend {
namespace {

std::size_t occurrences(const std::string &text, const std::string &part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

std::string written(const SvgChart &chart)
{
    std::ostringstream out;
    chart.write(out);
    return out.str();
}

TEST(SvgChart, ALineBreaksWhereItsRunsDoAndLoneMarksStayMarks)
{
    SvgChart chart("Trend of <mean> & more\x01", "interval start", "mean");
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

} // namespace
} // namespace zeptrend
