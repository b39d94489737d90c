/*
 * Collects the elements of a chart and writes them as one SVG document. The add functions only
 * store an element with its kind, style, name and data; drawing waits until write, which calls
 * write_panel for the chart itself and for each panel below it. A panel first fits a frame to all
 * its elements, then uses that frame to turn data into pixels for the axes, marks and labels. Text
 * from callers is escaped on its way out, and coordinates are clamped and rounded.
 */
#include "svg_chart.h"

#include "axis_ticks.h"
#include "drawn_points.h"
#include "safe_text.h"
#include "time_axis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace zeptrend {

namespace {

// The plot area within a panel, in pixels; the axis labels, title and legend go in the margins
// around it. SVG's y grows downwards, so the top has the smaller number.
constexpr double plot_left = 80.0;
constexpr double plot_right = 670.0; // room for the labels of levels on the right
constexpr double plot_top = 70.0;    // room for the title and the legend
constexpr double plot_bottom = 430.0;
constexpr double caption_line = 18.0; // height of a line of the caption

// How a style is drawn. The colour also serves to fill dots and bars and to tint the labels at the
// right, where the dash plays no part.
struct Stroke {
    const char *colour;
    const char *dash; // empty: solid
    double width;
};

Stroke stroke_of(ChartStyle style)
{
    // There is no default case, so that a compiler can warn when a new style has none of its own;
    // the return after the switch serves values outside the enumeration. A new style needs a case
    // in class_of too.
    switch (style) {
    case ChartStyle::data:
        return {"#1f5fa8", "", 1.5};
    case ChartStyle::fit:
        return {"#c0392b", "", 2.0};
    case ChartStyle::residual:
        return {"#8e44ad", "", 1.0};
    case ChartStyle::bound:
        return {"#d35400", "4 3", 1.2};
    case ChartStyle::outline:
        return {"#1e8449", "", 2.0};
    case ChartStyle::centre_line:
        return {"#1e8449", "", 1.5};
    case ChartStyle::control_limit:
        return {"#c0392b", "6 4", 1.5};
    case ChartStyle::spec_limit:
        return {"#7d3c98", "10 3 2 3", 1.5};
    case ChartStyle::target:
        return {"#7d3c98", "2 3", 1.5};
    case ChartStyle::reference:
        return {"#555555", "6 4", 1.2};
    case ChartStyle::signal:
        return {"#c0392b", "", 1.5};
    }
    return {"#000000", "", 1.0};
}

// The class attribute of an element's marks, by which a reader of the SVG
// tells them apart.
const char *class_of(ChartStyle style)
{
    switch (style) {
    case ChartStyle::data:
        return "data";
    case ChartStyle::fit:
        return "fit";
    case ChartStyle::residual:
        return "residual";
    case ChartStyle::bound:
        return "bound";
    case ChartStyle::outline:
        return "outline";
    case ChartStyle::centre_line:
        return "centre-line";
    case ChartStyle::control_limit:
        return "control-limit";
    case ChartStyle::spec_limit:
        return "specification-limit";
    case ChartStyle::target:
        return "target";
    case ChartStyle::reference:
        return "reference";
    case ChartStyle::signal:
        return "signal";
    }
    return "";
}

// A coordinate in pixels; one far outside the picture is drawn at a distance
// that keeps the text short.
std::string number(double value)
{
    // The limit also bounds the text: -1000000.00 takes 11 characters, well within the buffer.
    constexpr double far_outside = 1e6;
    char text[32];
    const int length =
        std::snprintf(text, sizeof text, "%.2f", std::clamp(value, -far_outside, far_outside));
    return std::string(text, static_cast<std::size_t>(std::clamp(length, 0, int{sizeof text} - 1)));
}

} // namespace

std::string escaped_xml_text(const std::string &raw)
{
    std::string out;
    // Going byte by byte does not break longer characters: all that is replaced here is ASCII,
    // while the bytes of a multi-byte UTF-8 sequence are 0x80 or above and pass unchanged.
    for (const char c : zep_text::valid_utf8(raw)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // XML allows no control characters but tab and line ends; a name
            // from a store may hold one.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                out += zep_text::replacement_character;
            } else {
                out += c;
            }
        }
    }
    return out;
}

namespace {

// A point's marker: a dot, or for a signal a ring around the data's dot.
std::string marker_attributes(ChartStyle style)
{
    const Stroke stroke = stroke_of(style);
    // Unfilled and with a radius of 6, the ring leaves the dot of radius 3 visible inside it.
    if (style == ChartStyle::signal) {
        return " r=\"6\" fill=\"none\" stroke=\"" + std::string(stroke.colour) +
               "\" stroke-width=\"" + number(stroke.width) + "\"";
    }
    return " r=\"3\" fill=\"" + std::string(stroke.colour) + "\"";
}

// The text begins with a space, as that of marker_attributes does, because callers append it right
// after the closing quote of another attribute.
std::string stroke_attributes(ChartStyle style)
{
    const Stroke stroke = stroke_of(style);
    std::string text = " stroke=\"" + std::string(stroke.colour) + "\" stroke-width=\"" +
                       number(stroke.width) + "\"";
    if (*stroke.dash != '\0') {
        text += " stroke-dasharray=\"" + std::string(stroke.dash) + "\"";
    }
    return text;
}

// Starts inverted, so that the first value added becomes both ends and empty can tell that nothing
// was added. A NaN changes neither end, because std::min and std::max return their first argument
// when the comparison is false.
struct Range {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void add(double value)
    {
        low = std::min(low, value);
        high = std::max(high, value);
    }
    bool empty() const { return low > high; }
    // Keeps marks off the frame: each end moves out by `fraction` of the span.
    void pad(double fraction)
    {
        // Worked out before either end moves, so that both move equally: 0 to 100 with a fraction
        // of 0.05 becomes -5 to 105. A single value has no span and stays as it is until the scale
        // widens it.
        const double margin = (high - low) * fraction;
        low -= margin;
        high += margin;
    }
};

// Maps data coordinates into the plot area.
struct Frame {
    AxisScale x;
    AxisScale y;
    double px(double value) const
    {
        return plot_left + scale_fraction(value, x) * (plot_right - plot_left);
    }
    // Subtracted from the bottom because SVG's y grows downwards: the low end lands at 430, the
    // middle at 250 and the high end at 70.
    double py(double value) const
    {
        return plot_bottom - scale_fraction(value, y) * (plot_bottom - plot_top);
    }
    std::string point(const ChartPoint &p) const { return number(px(p.x)) + "," + number(py(p.y)); }
};

// The x axis's ticks with their labels: round numbers, or round times.
std::vector<TimeTick> x_ticks(const Frame &frame, bool time_axis)
{
    // Times get their ticks from the two ends alone; the step of the x scale counts only for plain
    // numbers.
    if (time_axis) {
        return time_ticks(frame.x.low, frame.x.high);
    }
    std::vector<TimeTick> ticks;
    for (const double tick : tick_values(frame.x)) {
        ticks.push_back({tick, tick_label(tick, frame.x)});
    }
    return ticks;
}

// Must be written before the elements, since SVG paints later marks over earlier ones and the grid
// belongs underneath. Each tick gets a light line across the plot, a short dark one outside the
// frame and a label.
void write_axes(std::ostream &out, const Frame &frame, bool time_axis, const std::string &x_label,
                const std::string &y_label)
{
    out << "<g font-size=\"12\" fill=\"#222222\">\n";
    for (const TimeTick &tick : x_ticks(frame, time_axis)) {
        // Formatted once, so that the grid line, the tick mark and the label share the same
        // rounded position.
        const std::string x = number(frame.px(tick.at));
        out << "<line x1=\"" << x << "\" y1=\"" << number(plot_top) << "\" x2=\"" << x << "\" y2=\""
            << number(plot_bottom) << "\" stroke=\"#e5e5e5\"/>\n"
            << "<line x1=\"" << x << "\" y1=\"" << number(plot_bottom) << "\" x2=\"" << x
            << "\" y2=\"" << number(plot_bottom + 5) << "\" stroke=\"#222222\"/>\n"
            << "<text x=\"" << x << "\" y=\"" << number(plot_bottom + 19)
            << "\" text-anchor=\"middle\">" << escaped_xml_text(tick.label) << "</text>\n";
    }
    // The labels sit 4 pixels lower than their lines because SVG places text by its baseline; this
    // roughly centres the digits on the line.
    for (const double tick : tick_values(frame.y)) {
        const std::string y = number(frame.py(tick));
        out << "<line x1=\"" << number(plot_left) << "\" y1=\"" << y << "\" x2=\""
            << number(plot_right) << "\" y2=\"" << y << "\" stroke=\"#e5e5e5\"/>\n"
            << "<line x1=\"" << number(plot_left - 5) << "\" y1=\"" << y << "\" x2=\""
            << number(plot_left) << "\" y2=\"" << y << "\" stroke=\"#222222\"/>\n"
            << "<text x=\"" << number(plot_left - 8) << "\" y=\"" << number(frame.py(tick) + 4)
            << "\" text-anchor=\"end\">" << tick_label(tick, frame.y) << "</text>\n";
    }
    out << "<rect x=\"" << number(plot_left) << "\" y=\"" << number(plot_top) << "\" width=\""
        << number(plot_right - plot_left) << "\" height=\"" << number(plot_bottom - plot_top)
        << "\" fill=\"none\" stroke=\"#222222\"/>\n"
        << "<text x=\"" << number((plot_left + plot_right) / 2) << "\" y=\""
        << number(plot_bottom + 45) << "\" text-anchor=\"middle\" font-size=\"14\">"
        << escaped_xml_text(x_label) << "</text>\n"
        << "<text transform=\"translate(22 " << number((plot_top + plot_bottom) / 2)
        << ") rotate(-90)\" text-anchor=\"middle\" font-size=\"14\">" << escaped_xml_text(y_label)
        << "</text>\n</g>\n";
}

// Width of bars in pixels: most of the smallest distance between two of them.
double bar_width(const std::vector<ChartPoint> &tops, const Frame &frame)
{
    std::vector<double> xs;
    for (const auto &p : tops) {
        xs.push_back(frame.px(p.x));
    }
    std::sort(xs.begin(), xs.end());
    // The cap gives a single bar, or bars far apart, a width of 24 pixels. Bars 10 pixels apart
    // get 6.
    double gap = 40.0;
    for (std::size_t i = 1; i < xs.size(); ++i) {
        // Bars at the same x are passed over, since a gap of 0 would shrink all bars to the
        // minimum width.
        if (xs[i] > xs[i - 1]) {
            gap = std::min(gap, xs[i] - xs[i - 1]);
        }
    }
    // At least one pixel, so that crowded bars stay visible, although they overlap once they are
    // less than a pixel apart.
    return std::max(1.0, gap * 0.6);
}

using Element = SvgChart::Element;
using Kind = SvgChart::Kind;

// A frame whose scales hold every element, levels and the 0 of bars too.
Frame fitted_frame(const std::vector<Element> &elements)
{
    Range x_range;
    Range y_range;
    for (const auto &element : elements) {
        // A level runs across the whole plot, so it adds to the y range only.
        if (element.kind == Kind::level) {
            y_range.add(element.level);
        }
        if (element.kind == Kind::bars) {
            y_range.add(0.0);
        }
        for (const auto &run : element.runs) {
            for (const auto &p : run) {
                x_range.add(p.x);
                y_range.add(p.y);
            }
        }
    }
    // With no points, as in a chart of levels alone, the infinities would otherwise reach the
    // scale. A range of just 0 is widened by hugging_scale to -1 to 1.
    if (x_range.empty()) {
        x_range.add(0.0);
    }
    if (y_range.empty()) {
        y_range.add(0.0);
    }
    x_range.pad(0.03);
    y_range.pad(0.05);
    // A hugging scale rounds only its step and leaves the padded ends alone: y data from 0 to 100
    // gives an axis from -5 to 105 with ticks at 0, 20 and on to 100.
    return {hugging_scale(x_range.low, x_range.high), hugging_scale(y_range.low, y_range.high)};
}

// Writes the points of the run without thinning, so the caller must see to it that they fit in one
// attribute.
std::string point_list(const Frame &frame, const std::vector<ChartPoint> &run)
{
    std::string points;
    for (const auto &p : run) {
        if (!points.empty()) {
            points += ' ';
        }
        points += frame.point(p);
    }
    return points;
}

// Thinning needs pixels, because which points can be told apart depends on the frame and not on
// the data's units.
std::vector<PixelPoint> in_pixels(const Frame &frame, const std::vector<ChartPoint> &run)
{
    std::vector<PixelPoint> pixels;
    pixels.reserve(run.size());
    for (const auto &p : run) {
        pixels.push_back({frame.px(p.x), frame.py(p.y)});
    }
    return pixels;
}

// The most points of one polyline: SVG readers limit an attribute's size
// (libxml2 to 10 MB), so a longer line is drawn as polylines of this many
// points, each beginning where the one before ends.
constexpr std::size_t points_per_polyline = 10000;

// `run` as a line through the points that make a difference to it.
void write_polylines(std::ostream &out, const Frame &frame, const std::vector<ChartPoint> &run,
                     const std::string &strokes)
{
    const std::vector<PixelPoint> line = thinned_line(in_pixels(frame, run));
    // Stepping by one less than the size makes each piece begin on the last point of the one
    // before: points 0 to 9999, then 9999 to 19998. A piece needs two points, so a lone point, or
    // a remainder that is only the shared point, writes nothing.
    for (std::size_t first = 0; first + 1 < line.size(); first += points_per_polyline - 1) {
        const std::size_t end = std::min(line.size(), first + points_per_polyline);
        out << "<polyline points=\"";
        for (std::size_t i = first; i < end; ++i) {
            out << (i == first ? "" : " ") << number(line[i].x) << ',' << number(line[i].y);
        }
        out << "\" fill=\"none\"" << strokes << "/>\n";
    }
}

void write_bars(std::ostream &out, const Frame &frame, const std::vector<ChartPoint> &tops,
                const char *colour)
{
    const double width = bar_width(tops, frame);
    // fitted_frame adds 0 to the y range whenever there are bars, so this line lies inside the
    // plot.
    const double zero = frame.py(0.0);
    out << "<line x1=\"" << number(plot_left) << "\" y1=\"" << number(zero) << "\" x2=\""
        << number(plot_right) << "\" y2=\"" << number(zero) << "\" stroke=\"#222222\"/>\n";
    for (const auto &p : tops) {
        // The smaller pixel value is the higher edge. A bar above zero starts at its value and one
        // below zero starts at the zero line, because an SVG rectangle takes its upper edge and a
        // height that is not negative.
        const double top = std::min(frame.py(p.y), zero);
        // Half a pixel at least, so that a value of 0 still leaves a mark.
        const double height = std::max(std::abs(frame.py(p.y) - zero), 0.5);
        out << "<rect x=\"" << number(frame.px(p.x) - width / 2) << "\" y=\"" << number(top)
            << "\" width=\"" << number(width) << "\" height=\"" << number(height) << "\" fill=\""
            << colour << "\"/>\n";
    }
}

void write_element(std::ostream &out, const Frame &frame, const Element &element)
{
    const std::string strokes = stroke_attributes(element.style);
    const char *colour = stroke_of(element.style).colour;
    switch (element.kind) {
    case Kind::lines:
    case Kind::segments:
        // Each run is drawn by itself, so a gap between two runs stays open. A segment is simply a
        // run of two points.
        for (const auto &run : element.runs) {
            // A lone point of a line is drawn by its marker, if any.
            write_polylines(out, frame, run, strokes);
        }
        break;
    case Kind::points:
        // The add functions for points, bars and outlines store exactly one run, even for an empty
        // list, so front is valid for these kinds.
        for (const PixelPoint &p : distinct_markers(in_pixels(frame, element.runs.front()))) {
            out << "<circle cx=\"" << number(p.x) << "\" cy=\"" << number(p.y) << "\""
                << marker_attributes(element.style) << "/>\n";
        }
        break;
    case Kind::bars:
        write_bars(out, frame, element.runs.front(), colour);
        break;
    case Kind::outline: {
        const std::vector<ChartPoint> &outline = element.runs.front();
        if (outline.size() <= points_per_polyline) {
            out << "<polygon points=\"" << point_list(frame, outline) << "\" fill=\"none\""
                << strokes << "/>\n";
            break;
        }
        // A polygon closes itself but has to fit in one attribute. A longer outline is drawn as
        // open polylines, so its first point is repeated at the end to close it.
        std::vector<ChartPoint> closed = outline;
        closed.push_back(outline.front());
        write_polylines(out, frame, closed, strokes);
        break;
    }
    case Kind::level: {
        const double y = frame.py(element.level);
        out << "<line x1=\"" << number(plot_left) << "\" y1=\"" << number(y) << "\" x2=\""
            << number(plot_right) << "\" y2=\"" << number(y) << "\"" << strokes << "/>\n";
        break;
    }
    }
}

// A label at the right end of the plot, beside the line it names.
struct PlaceLabel {
    double y;
    // Not owned: it points into the elements given to placed_labels, which must stay unchanged
    // until the labels are written.
    const Element *element;
};

// The labels of levels and labelled lines, moved apart where they would
// overlap (at least `spacing` pixels between baselines), in height order.
std::vector<PlaceLabel> placed_labels(const std::vector<Element> &elements, const Frame &frame)
{
    constexpr double spacing = 12.0;
    std::vector<PlaceLabel> labels;
    for (const auto &element : elements) {
        if (element.kind == Kind::level) {
            labels.push_back({frame.py(element.level), &element});
        } else if (element.labelled_in_place && !element.runs.empty() &&
                   !element.runs.back().empty()) {
            // The label goes to the height of the last point of the last run.
            labels.push_back({frame.py(element.runs.back().back().y), &element});
        }
    }
    // Stable, so that labels at equal heights keep the order in which their elements were added.
    std::stable_sort(labels.begin(), labels.end(),
                     [](const PlaceLabel &a, const PlaceLabel &b) { return a.y < b.y; });
    // Moves labels downwards only, each measured against the one above after that has moved, which
    // is why they must be sorted first: 100, 105 and 130 become 100, 112 and 130.
    for (std::size_t i = 1; i < labels.size(); ++i) {
        labels[i].y = std::max(labels[i].y, labels[i - 1].y + spacing);
    }
    return labels;
}

void write_labels(std::ostream &out, const std::vector<PlaceLabel> &labels)
{
    for (const auto &label : labels) {
        const ChartStyle style = label.element->style;
        // The label takes the colour of its line, which still links the two when the label has
        // been moved away from it.
        out << "<text class=\"" << class_of(style) << "\" x=\"" << number(plot_right + 6)
            << "\" y=\"" << number(label.y + 4) << "\" font-size=\"11\" fill=\""
            << stroke_of(style).colour << "\">" << escaped_xml_text(label.element->legend)
            << "</text>\n";
    }
}

// The element's entry in the legend row at `x`, with a swatch of its mark;
// returns where the next entry begins. Levels are labelled in place instead.
double write_legend_entry(std::ostream &out, const Element &element, double x)
{
    // Returning x unchanged leaves no hole in the row for an element without an entry.
    if (element.legend.empty() || element.kind == Kind::level || element.labelled_in_place) {
        return x;
    }
    const char *colour = stroke_of(element.style).colour;
    if (element.kind == Kind::points) {
        out << "<circle cx=\"" << number(x + 9) << "\" cy=\"50\""
            << marker_attributes(element.style) << "/>\n";
    } else if (element.kind == Kind::bars) {
        out << "<rect x=\"" << number(x + 3) << "\" y=\"44\" width=\"12\" height=\"12\" fill=\""
            << colour << "\"/>\n";
    } else {
        out << "<line x1=\"" << number(x) << "\" y1=\"50\" x2=\"" << number(x + 18)
            << "\" y2=\"50\"" << stroke_attributes(element.style) << "/>\n";
    }
    out << "<text x=\"" << number(x + 24) << "\" y=\"54\" font-size=\"12\">"
        << escaped_xml_text(element.legend) << "</text>\n";
    // The width of the text is only estimated, at 7 pixels a byte, so a name of 10 bytes puts the
    // next entry 110 pixels on. Characters of several bytes get more room than they need.
    return x + 40.0 + 7.0 * static_cast<double>(element.legend.size());
}

} // namespace

SvgChart::SvgChart(std::string title, std::string x_label, std::string y_label)
    : title_(std::move(title)), x_label_(std::move(x_label)), y_label_(std::move(y_label))
{
}

void SvgChart::add_lines(std::vector<std::vector<ChartPoint>> runs, ChartStyle style,
                         std::string legend)
{
    elements_.push_back({Kind::lines, style, std::move(legend), std::move(runs), 0.0});
}

void SvgChart::add_points(std::vector<ChartPoint> points, ChartStyle style, std::string legend)
{
    // The inner braces wrap the points as the element's only run, which is where write_element
    // looks for them.
    elements_.push_back({Kind::points, style, std::move(legend), {std::move(points)}, 0.0});
}

void SvgChart::add_bars(std::vector<ChartPoint> tops, ChartStyle style, std::string legend)
{
    elements_.push_back({Kind::bars, style, std::move(legend), {std::move(tops)}, 0.0});
}

void SvgChart::add_segments(std::vector<std::pair<ChartPoint, ChartPoint>> segments,
                            ChartStyle style, std::string legend)
{
    // Each pair becomes a run of its own, so that no line joins one segment to the next.
    std::vector<std::vector<ChartPoint>> runs;
    for (const auto &[from, to] : segments) {
        runs.push_back({from, to});
    }
    elements_.push_back({Kind::segments, style, std::move(legend), std::move(runs), 0.0});
}

void SvgChart::add_outline(std::vector<ChartPoint> points, ChartStyle style, std::string legend)
{
    // The first point need not be repeated at the end, since the outline is closed when it is
    // drawn.
    elements_.push_back({Kind::outline, style, std::move(legend), {std::move(points)}, 0.0});
}

void SvgChart::add_level(double y, ChartStyle style, std::string label)
{
    // A level has a height and no runs. The flag at the end marks it as labelled in place, beside
    // its line.
    elements_.push_back({Kind::level, style, std::move(label), {}, y, true});
}

void SvgChart::add_labelled_lines(std::vector<std::vector<ChartPoint>> runs, ChartStyle style,
                                  std::string label)
{
    // The same kind as in add_lines, but the flag at the end moves the name from the legend row to
    // the right end of the plot.
    elements_.push_back({Kind::lines, style, std::move(label), std::move(runs), 0.0, true});
}

// The opening tag states the size of the whole picture, so the height of all panels and captions
// is worked out before anything is written; two captions add 36 pixels.
void SvgChart::write(std::ostream &out) const
{
    // Each caption line, under the panels, makes the chart taller by one line.
    const double panels_height = chart_height * static_cast<double>(1 + panels_below_.size());
    const double height = panels_height + caption_line * static_cast<double>(captions_.size());
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << number(chart_width)
        << "\" height=\"" << number(height) << "\" viewBox=\"0 0 " << number(chart_width) << " "
        << number(height) << "\" font-family=\"sans-serif\">\n"
        << "<title>" << escaped_xml_text(title_) << "</title>\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    write_panel(out);
    for (std::size_t i = 0; i < panels_below_.size(); ++i) {
        // The nested svg element moves the origin down, so that each panel can draw at the same
        // coordinates as the first.
        out << "<svg y=\"" << number(chart_height * static_cast<double>(i + 1)) << "\" width=\""
            << number(chart_width) << "\" height=\"" << number(chart_height) << "\">\n";
        // Calls write_panel and not write, so a panel below brings no XML header, and its own
        // captions and further panels are not drawn.
        panels_below_[i].write_panel(out);
        out << "</svg>\n";
    }
    // The first baseline lies 4 pixels above the lower edge of the panels and the others follow 18
    // pixels apart, which leaves 22 pixels under the last.
    for (std::size_t i = 0; i < captions_.size(); ++i) {
        out << "<text class=\"caption\" x=\"" << number(plot_left) << "\" y=\""
            << number(panels_height - 4 + caption_line * static_cast<double>(i))
            << "\" font-size=\"12\">" << escaped_xml_text(captions_[i]) << "</text>\n";
    }
    out << "</svg>\n";
}

void SvgChart::write_panel(std::ostream &out) const
{
    // Fitted to all elements before any is drawn, because they share one pair of scales and a
    // later element may widen them.
    const Frame frame = fitted_frame(elements_);
    out << "<text x=\"" << number(chart_width / 2) << "\" y=\"26\" text-anchor=\"middle\" "
        << "font-size=\"17\" font-weight=\"bold\">" << escaped_xml_text(title_) << "</text>\n";
    write_axes(out, frame, time_axis_, x_label_, y_label_);
    double legend_x = plot_left;
    // Elements are painted in the order in which they were added, so a later one lies over an
    // earlier one. The legend position is carried along from entry to entry.
    for (const auto &element : elements_) {
        out << "<g class=\"" << class_of(element.style) << "\">\n";
        write_element(out, frame, element);
        out << "</g>\n";
        legend_x = write_legend_entry(out, element, legend_x);
    }
    // The labels are spaced against each other, so they are placed together after the loop rather
    // than with their elements.
    write_labels(out, placed_labels(elements_, frame));
}

} // namespace zeptrend
