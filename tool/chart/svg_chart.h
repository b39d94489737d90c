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

// The size of a chart in pixels, and of each panel drawn below it.
inline constexpr double chart_width = 800.0;
inline constexpr double chart_height = 500.0;

struct ChartPoint {
    double x = 0.0;
    double y = 0.0;
};

// The role of an element, which decides its colour, its stroke and its class
// attribute in the SVG.
enum class ChartStyle {
    data,
    fit,
    residual,
    bound,
    outline,
    centre_line,   // CL
    control_limit, // UCL and LCL
    spec_limit,    // USL and LSL
    target,
    reference, // a reference level of an index
    signal,    // a point beyond a control limit or ending a run
};

// `raw` as the text of an XML or HTML element or attribute: valid UTF-8,
// the markup characters as entities, control characters replaced.
std::string escaped_xml_text(const std::string &raw);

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
    // A horizontal line across the plot at `y`, labelled at its right end.
    void add_level(double y, ChartStyle style, std::string label);
    // Connected lines labelled at the right end of the plot, at the height of
    // their last point (control limits that step where counts change).
    void add_labelled_lines(std::vector<std::vector<ChartPoint>> runs, ChartStyle style,
                            std::string label);

    // The x values are times, in seconds since 1970-01-01T00:00:00 UTC: the
    // axis is ticked at round hours, days, weeks, months or years.
    void use_time_axis() { time_axis_ = true; }

    // A line of text under the chart that says how to read it, one per call.
    void add_caption(std::string line) { captions_.push_back(std::move(line)); }

    // A second chart drawn below this one, on an axis of its own (the
    // dispersion panel of a paired control chart).
    void add_panel_below(SvgChart panel) { panels_below_.push_back(std::move(panel)); }

    void write(std::ostream &out) const;

    // What the chart holds, in drawing order.
    enum class Kind { lines, points, bars, segments, outline, level };
    struct Element {
        Kind kind;
        ChartStyle style;
        std::string legend;                        // or the label of a level
        std::vector<std::vector<ChartPoint>> runs; // segments: runs of two
        double level = 0.0;
        bool labelled_in_place = false; // the legend is a label at the right end
    };

private:
    void write_panel(std::ostream &out) const;

    std::string title_;
    std::string x_label_;
    std::string y_label_;
    std::vector<Element> elements_;
    std::vector<std::string> captions_;
    bool time_axis_ = false;
    std::vector<SvgChart> panels_below_;
};

} // namespace zeptrend

#endif
