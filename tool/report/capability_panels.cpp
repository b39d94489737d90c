/*
 * Turns the figures of a finished study into six charts; nothing statistical is computed here. The
 * location, dispersion and recent charts fill a TrendChartInput through subgroup_chart and leave
 * the drawing to trend_chart. The histogram, probability and capability charts are put together
 * directly from lines, points and segments on an SvgChart. capability_panels runs all six and
 * pairs each chart with the id that the page and the sheet write into their markup.
 */
#include "capability_panels.h"

#include "chart/number_text.h"
#include "chart/trend_chart.h"

#include <algorithm>
#include <cmath>

namespace zeptrend {

namespace {

constexpr int label_digits = 4;

std::string text_of(double value) { return rounded_number_text(value, label_digits); }

// The text for a value axis, "name (unit)", or the bare name when the unit is empty, so that no
// empty brackets appear.
std::string value_label(const PROCESS_CHARACTERISTIC_RECORD &characteristic)
{
    const std::string unit = characteristic.unit;
    return std::string(characteristic.name) + (unit.empty() ? "" : " (" + unit + ")");
}

// A control chart of one point per subgroup, numbered from 1.
TrendChartInput subgroup_chart(const std::string &title, const std::string &y_label,
                               const std::string &legend,
                               const std::vector<spc::ChartedValue> &points)
{
    TrendChartInput input;
    input.title = title;
    input.x_label = "subgroup";
    input.y_label = y_label;
    input.legend = legend;
    // points, present and half_widths are parallel lists and must grow together. A subgroup
    // without a value is still pushed, with present false, so that later subgroups keep their
    // numbers. A half width of 0.5 lets neighbours meet: subgroup 3 spans 2.5 to 3.5.
    for (std::size_t i = 0; i < points.size(); ++i) {
        input.points.push_back({static_cast<double>(i + 1), points[i].value});
        input.present.push_back(points[i].present);
        input.half_widths.push_back(0.5);
    }
    return input;
}

// charts.individuals decides the title, the legend and whether the specification is drawn, so the
// three always agree. The title also names the method by which sigma within was estimated.
SvgChart location_chart(const spc::CapabilityStudy &study)
{
    const spc::CapabilityCharts &charts = study.charts;
    const std::string sigma =
        std::string(" (sigma within: ") + spc::within_sigma_text(study.figures.within_method) + ")";
    TrendChartInput input =
        subgroup_chart((charts.individuals ? "Individuals chart" : "X-bar chart") + sigma,
                       value_label(study.characteristic),
                       charts.individuals ? "value" : "subgroup mean", charts.means);
    input.centre = charts.centre;
    input.limits = charts.mean_limits;
    // ToleranceLimits limits apply to single values, not to means.
    input.with_specification = charts.individuals;
    return trend_chart(input, study.characteristic);
}

SvgChart dispersion_chart(const spc::CapabilityStudy &study)
{
    const spc::CapabilityCharts &charts = study.charts;
    const std::string name = spc::dispersion_name(charts.dispersion_chart);
    // Any kind other than range and sd is described as a moving range, so a new DispersionChart
    // value needs its own case here.
    const char *meaning = charts.dispersion_chart == spc::DispersionChart::range ? "range"
                          : charts.dispersion_chart == spc::DispersionChart::sd
                              ? "standard deviation"
                              : "moving range";
    TrendChartInput input = subgroup_chart(
        name + " chart", std::string(meaning) + " of " + value_label(study.characteristic), meaning,
        charts.dispersion);
    input.centre = charts.dispersion_centre;
    input.limits = charts.dispersion_limits;
    return trend_chart(input, study.characteristic);
}

// Shows the means from first_recent to the end, with the single values of the same subgroups laid
// over them. first_recent indexes both charts.means and study.subgroups, so the two must run in
// parallel, and it must not exceed the number of means.
SvgChart recent_chart(const spc::CapabilityStudy &study)
{
    const spc::CapabilityCharts &charts = study.charts;
    const std::vector<spc::ChartedValue> means(charts.means.begin() +
                                                   static_cast<std::ptrdiff_t>(charts.first_recent),
                                               charts.means.end());
    TrendChartInput input =
        subgroup_chart("Values of the last " + std::to_string(means.size()) + " subgroups",
                       value_label(study.characteristic), "subgroup mean", means);
    // subgroup_chart numbers its points from 1, so x is overwritten with the number in the whole
    // study. With first_recent 75 and 100 subgroups, the 25 points move from 1..25 to 76..100.
    for (std::size_t i = 0; i < means.size(); ++i) {
        input.points[i].x = static_cast<double>(charts.first_recent + i + 1);
    }
    // Single values are drawn in this chart, so the specification limits have something to apply
    // to even when the subgroups hold several values.
    input.with_specification = true;
    SvgChart chart = trend_chart(input, study.characteristic);
    std::vector<ChartPoint> values;
    // x is i + 1, as for the means above, so the values of a subgroup stand in a column at its
    // mean.
    for (std::size_t i = charts.first_recent; i < study.subgroups.size(); ++i) {
        for (const double x : study.subgroups[i].values) {
            values.push_back({static_cast<double>(i + 1), x});
        }
    }
    chart.add_points(std::move(values), ChartStyle::residual, "value");
    return chart;
}

// Vertical lines at the specification limits and the target, from 0 to `top`.
void add_specification_marks(SvgChart &chart, const spc::ToleranceLimits &spec_limits, double low,
                             double high)
{
    // A limit or target that is not set gets neither a line nor a legend entry. One that is set
    // carries its value in the legend, such as "LSL 9.5".
    const auto mark = [&](const std::optional<double> &at, ChartStyle style, const char *name) {
        if (at) {
            chart.add_segments({{{*at, low}, {*at, high}}}, style,
                               std::string(name) + " " + text_of(*at));
        }
    };
    mark(spec_limits.lower, ChartStyle::spec_limit, "LSL");
    mark(spec_limits.upper, ChartStyle::spec_limit, "USL");
    mark(spec_limits.target, ChartStyle::target, "Target");
}

std::vector<ChartPoint> curve(const std::vector<spc::CurvePoint> &points)
{
    std::vector<ChartPoint> line;
    for (const spc::CurvePoint &p : points) {
        line.push_back({p.x, p.y});
    }
    return line;
}

// Draws the bins as one stepped outline with both normal curves over it. It needs at least one
// bin, since it reads the first and the last.
SvgChart histogram_chart(const spc::CapabilityStudy &study)
{
    const spc::CapabilityCharts &charts = study.charts;
    SvgChart chart("Histogram with normal curves", value_label(study.characteristic),
                   "values per bin");
    // The outline starts and ends at height 0, and a bin adds its two upper corners. Bins 0 to 1
    // with count 2 and 1 to 2 with count 5 give (0,0), (0,2), (1,2), (1,5), (2,5), (2,0); the step
    // between bins comes from joining their corners.
    std::vector<ChartPoint> steps{{charts.histogram.front().from, 0.0}};
    double top = 0.0;
    for (const spc::HistogramBin &bin : charts.histogram) {
        const auto count = static_cast<double>(bin.count);
        steps.push_back({bin.from, count});
        steps.push_back({bin.to, count});
        top = std::max(top, count);
    }
    steps.push_back({charts.histogram.back().to, 0.0});
    chart.add_lines({std::move(steps)}, ChartStyle::data, "values");
    // A curve can rise above the tallest bin, so its peak counts towards `top` as well; otherwise
    // the specification marks would end below it.
    for (const auto *points : {&charts.within_curve, &charts.overall_curve}) {
        for (const spc::CurvePoint &p : *points) {
            top = std::max(top, p.y);
        }
    }
    chart.add_lines({curve(charts.within_curve)}, ChartStyle::fit, "normal, sigma within");
    chart.add_lines({curve(charts.overall_curve)}, ChartStyle::outline, "normal, sigma overall");
    add_specification_marks(chart, study.figures.spec_limits, 0.0, top);
    return chart;
}

// Plots the value across and the normal quantile upwards, so values from a normal distribution lie
// near the straight line. The Anderson-Darling figures are added to the title only when the study
// has that test.
SvgChart probability_chart(const spc::CapabilityStudy &study)
{
    const spc::CapabilityCharts &charts = study.charts;
    const auto &test = study.figures.anderson_darling;
    SvgChart chart("Normal probability plot" +
                       (test ? ": A2 = " + text_of(test->a2) + ", p = " + text_of(test->p_value)
                             : std::string()),
                   value_label(study.characteristic), "standard normal quantile");
    std::vector<ChartPoint> points;
    for (const spc::ProbabilityPoint &p : charts.probability) {
        points.push_back({p.value, p.quantile});
    }
    chart.add_points(std::move(points), ChartStyle::data, "ordered values");
    // Two end points are enough, because a normal distribution is a straight line on this scale.
    // Both come ready from the study.
    chart.add_lines({{{charts.line_from.value, charts.line_from.quantile},
                      {charts.line_to.value, charts.line_to.quantile}}},
                    ChartStyle::fit, "normal, mean and sigma overall");
    return chart;
}

// The heights carry no quantity, hence the empty y label: the within span lies at 2 and the
// overall span at 1, with the mean marked on both. The specification marks run from 0 to 3 so that
// they cross both spans and reach past them.
SvgChart capability_chart(const spc::CapabilityStudy &study)
{
    const spc::CapabilityCharts &charts = study.charts;
    const spc::CapabilityFigures &f = study.figures;
    SvgChart chart("Capability: +-3 sigma against the specification limits",
                   value_label(study.characteristic), "");
    chart.add_segments({{{charts.within_span.lower, 2.0}, {charts.within_span.upper, 2.0}}},
                       ChartStyle::fit, "mean -+ 3 sigma within");
    chart.add_segments({{{charts.overall_span.lower, 1.0}, {charts.overall_span.upper, 1.0}}},
                       ChartStyle::outline, "mean -+ 3 sigma overall");
    chart.add_points({{f.mean, 2.0}, {f.mean, 1.0}}, ChartStyle::data, "mean");
    add_specification_marks(chart, f.spec_limits, 0.0, 3.0);
    return chart;
}

} // namespace

// The order here is the order on the page and the sheet, which fill their rows from left to right.
// The ids are written into markup unescaped, so they must stay plain and distinct, and the page
// looks for "capability-plot" to place its tables.
std::vector<CapabilityPanel> capability_panels(const spc::CapabilityStudy &study)
{
    std::vector<CapabilityPanel> panels;
    panels.push_back({"location-chart", location_chart(study)});
    panels.push_back({"dispersion-chart", dispersion_chart(study)});
    panels.push_back({"recent-values", recent_chart(study)});
    panels.push_back({"histogram", histogram_chart(study)});
    panels.push_back({"probability-plot", probability_chart(study)});
    panels.push_back({"capability-plot", capability_chart(study)});
    return panels;
}

} // namespace zeptrend
