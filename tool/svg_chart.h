// A chart written directly as SVG: a title, a plot area with both axes, their
// ticks, tick labels and axis labels, a legend, and the chart's elements, all
// scaled to fit. Each command builds its chart from these elements.
#ifndef ZEPTREND_SVG_CHART_H
#define ZEPTREND_SVG_CHART_H

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zeptrend {

struct ChartPoint {
    double x = 0.0;
    double y = 0.0;
};

// The role of an element, which decides its colour and stroke.
enum class ChartStyle { data, fit, residual, limit, bound, outline };

class SvgChart {
public:
    SvgChart(std::string title, std::string x_label, std::string y_label);

    // Connected lines, one per run of points; a gap between runs stays open.
    void add_lines(std::vector<std::vector<ChartPoint>> runs, ChartStyle style, std::string legend);
    void add_points(std::vector<ChartPoint> points, ChartStyle style, std::string legend);
    // Vertical bars from 0 up or down to each point.
    void add_bars(std::vector<ChartPoint> tops, ChartStyle style, std::string legend);
    // Straight segments between pairs of points.
    void add_segments(std::vector<std::pair<ChartPoint, ChartPoint>> segments, ChartStyle style,
                      std::string legend);
    // A closed outline through the points.
    void add_outline(std::vector<ChartPoint> points, ChartStyle style, std::string legend);
    // A dashed horizontal line across the plot at `y`, labelled at its end.
    void add_level(double y, ChartStyle style, std::string label);

    void write(std::ostream &out) const;

    // What the chart holds, in drawing order.
    enum class Kind { lines, points, bars, segments, outline, level };
    struct Element {
        Kind kind;
        ChartStyle style;
        std::string legend;                        // or the label of a level
        std::vector<std::vector<ChartPoint>> runs; // segments: runs of two
        double level = 0.0;
    };

private:
    std::string title_;
    std::string x_label_;
    std::string y_label_;
    std::vector<Element> elements_;
};

} // namespace zeptrend

#endif
