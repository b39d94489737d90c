/*
 * Turns the results of one trend, with their limits, into the elements of an SvgChart. The input's
 * lists run parallel to its points, so one index picks the same element in each of them, and an
 * empty list of limits, centres, specification limits or signals means that it was not given.
 * Specification, reference, centre line, control limits and the end of the baseline are added
 * first and the results last, because the chart draws in the order of adding. Elements that are
 * not present leave gaps in the lines.
 */
#include "trend_chart.h"

#include "number_text.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace zeptrend {

namespace {

// Shared by the level labels and the stepped lines, so that equal values read alike in both.
constexpr int label_digits = 6;

std::string labelled(const char *name, double value)
{
    return std::string(name) + " " + rounded_number_text(value, label_digits);
}

// One limit as steps: each present element's limit held over its own width,
// a run broken at every element without a result.
std::vector<std::vector<ChartPoint>> steps(const TrendChartInput &input,
                                           const std::function<double(std::size_t)> &level)
{
    // Starting with one empty run keeps back() valid. A gap opens a new run only if the current
    // one holds points, so several missing elements in a row cause a single break.
    std::vector<std::vector<ChartPoint>> runs(1);
    for (std::size_t i = 0; i < input.points.size(); ++i) {
        const double half = input.half_widths[i];
        if (!input.present[i]) {
            if (!runs.back().empty()) {
                runs.emplace_back();
            }
            continue;
        }
        const double y = level(i);
        // Two points per element make a flat step: x = 3 with half width 0.5 runs from 2.5 to 3.5.
        // If the next element at 4 has another level, its first point is also at 3.5, which draws
        // the riser.
        runs.back().push_back({input.points[i].x - half, y});
        runs.back().push_back({input.points[i].x + half, y});
    }
    // A gap at the end leaves an empty run behind. Without it the result is either empty or ends
    // in a run with points, which trend_chart relies on when it reads the last y.
    if (runs.back().empty()) {
        runs.pop_back();
    }
    return runs;
}

void add_results(SvgChart &chart, const TrendChartInput &input)
{
    std::vector<std::vector<ChartPoint>> runs(1);
    std::vector<ChartPoint> points;
    std::vector<ChartPoint> signals;
    for (std::size_t i = 0; i < input.points.size(); ++i) {
        if (!input.present[i]) {
            if (!runs.back().empty()) {
                runs.emplace_back();
            }
            continue;
        }
        runs.back().push_back(input.points[i]);
        // Points are kept apart from the runs as well, because a lone result between two gaps has
        // no line to show it.
        points.push_back(input.points[i]);
        // Signals given in the input take precedence over those of the limits, even if none of
        // them is set. With neither list there are no signals.
        const bool signal = !input.signals.empty()
                                ? input.signals[i]
                                : !input.limits.empty() &&
                                      (input.limits[i].beyond_limits || input.limits[i].ends_run);
        if (signal) {
            signals.push_back(input.points[i]);
        }
    }
    chart.add_lines(std::move(runs), ChartStyle::data, input.legend);
    chart.add_points(std::move(points), ChartStyle::data, "");
    if (!signals.empty()) {
        chart.add_points(std::move(signals), ChartStyle::signal, input.signal_legend);
    }
}

// One specification limit in force per element, as steps over each
// element's width, broken where it is not set; labelled with its last value.
void add_specification_steps(SvgChart &chart, const TrendChartInput &input,
                             std::optional<double> spc::SpecificationLimits::*limit,
                             ChartStyle style, const char *name)
{
    std::vector<std::vector<ChartPoint>> runs(1);
    // Follows the limit and not the presence of a result, so the line goes on over elements
    // without one. Limits of 10, 10, none and 12 give two runs and a label with 12; if no element
    // has a limit, nothing is added.
    std::optional<double> last;
    for (std::size_t i = 0; i < input.points.size(); ++i) {
        const std::optional<double> y = input.spec_limits[i].*limit;
        if (!y) {
            if (!runs.back().empty()) {
                runs.emplace_back();
            }
            continue;
        }
        const double half = input.half_widths[i];
        runs.back().push_back({input.points[i].x - half, *y});
        runs.back().push_back({input.points[i].x + half, *y});
        last = y;
    }
    if (runs.back().empty()) {
        runs.pop_back();
    }
    if (last) {
        chart.add_labelled_lines(std::move(runs), style, labelled(name, *last));
    }
}

void add_specification(SvgChart &chart, const PROCESS_CHARACTERISTIC_RECORD &characteristic)
{
    // The flags decide what is drawn, not the values, so a limit of 0 still gets its line.
    const int32_t flags = characteristic.characteristic_flags;
    // Copies: the packed record's doubles may lie where no reference may point.
    const double upper = characteristic.capability_parameters[0];
    const double lower = characteristic.capability_parameters[1];
    const double target = characteristic.capability_parameters[2];
    if ((flags & PROCESS_FLAG_UPPER_LIMIT) != 0) {
        chart.add_level(upper, ChartStyle::spec_limit, labelled("USL", upper));
    }
    if ((flags & PROCESS_FLAG_TARGET) != 0) {
        chart.add_level(target, ChartStyle::target, labelled("Target", target));
    }
    if ((flags & PROCESS_FLAG_LOWER_LIMIT) != 0) {
        chart.add_level(lower, ChartStyle::spec_limit, labelled("LSL", lower));
    }
}

// A vertical line where the baseline ends, over the span of the points and
// limits.
void add_baseline_end(SvgChart &chart, const TrendChartInput &input)
{
    double low = 0.0;
    double high = 0.0;
    bool first = true;
    // The first value sets both ends, which keeps the initial 0 out of the span: values from 50 to
    // 60 give a line from 50 to 60, not from 0.
    const auto take = [&](double y) {
        low = first ? y : std::min(low, y);
        high = first ? y : std::max(high, y);
        first = false;
    };
    for (std::size_t i = 0; i < input.points.size(); ++i) {
        if (input.present[i]) {
            take(input.points[i].y);
            if (!input.limits.empty()) {
                take(input.limits[i].lower);
                take(input.limits[i].upper);
            }
        }
    }
    // Without a present element there is no span to draw over. The baseline end is read unchecked
    // here, so the caller has to test that it is set.
    if (!first) {
        chart.add_segments({{{*input.baseline_end, low}, {*input.baseline_end, high}}},
                           ChartStyle::reference, "end of the baseline");
    }
}

} // namespace

SvgChart trend_chart(const TrendChartInput &input,
                     const PROCESS_CHARACTERISTIC_RECORD &characteristic)
{
    SvgChart chart(input.title, input.x_label, input.y_label);
    if (input.time_axis) {
        chart.use_time_axis();
    }
    // Limits per element replace the single levels of the characteristic's record; the two are not
    // drawn together.
    if (input.with_specification && input.spec_limits.empty()) {
        add_specification(chart, characteristic);
    } else if (input.with_specification) {
        using spc::SpecificationLimits;
        add_specification_steps(chart, input, &SpecificationLimits::upper_limit,
                                ChartStyle::spec_limit, "USL");
        add_specification_steps(chart, input, &SpecificationLimits::target, ChartStyle::target,
                                "Target");
        add_specification_steps(chart, input, &SpecificationLimits::lower_limit,
                                ChartStyle::spec_limit, "LSL");
    }
    for (const std::string &caption : input.captions) {
        chart.add_caption(caption);
    }
    if (input.reference) {
        chart.add_level(*input.reference, ChartStyle::reference,
                        input.reference_name + " = " +
                            rounded_number_text(*input.reference, label_digits));
    }
    if (input.centre && input.centres.empty()) {
        chart.add_level(*input.centre, ChartStyle::centre_line, labelled("CL", *input.centre));
    }
    // Picks the number in the label, not its height, which follows the line's last point. With
    // upper limits of 10, 12 and 15 and label element 1, the label reads 12 beside a line that
    // ends at 15. Without a label element the last step is used, so runs must not be empty.
    const auto labelled_at = [&input](const std::vector<std::vector<ChartPoint>> &runs,
                                      std::size_t i, double spc::PointLimits::*limit) {
        return input.label_element ? input.limits[i].*limit : runs.back().back().y;
    };
    if (!input.centres.empty()) {
        auto centre = steps(input, [&input](std::size_t i) { return input.centres[i]; });
        if (!centre.empty()) {
            // The label is worked out before the runs are moved into the chart, since it may read
            // their last point.
            const double label =
                input.label_element ? input.centres[*input.label_element] : centre.back().back().y;
            chart.add_labelled_lines(std::move(centre), ChartStyle::centre_line,
                                     labelled("CL", label));
        }
    }
    if (!input.limits.empty()) {
        auto upper = steps(input, [&input](std::size_t i) { return input.limits[i].upper; });
        auto lower = steps(input, [&input](std::size_t i) { return input.limits[i].lower; });
        // Both limits break at the same elements, as steps looks at presence alone, so testing one
        // covers the other.
        if (!upper.empty()) {
            const std::size_t at = input.label_element.value_or(0);
            const double upper_label = labelled_at(upper, at, &spc::PointLimits::upper);
            const double lower_label = labelled_at(lower, at, &spc::PointLimits::lower);
            chart.add_labelled_lines(std::move(upper), ChartStyle::control_limit,
                                     labelled("UCL", upper_label));
            chart.add_labelled_lines(std::move(lower), ChartStyle::control_limit,
                                     labelled("LCL", lower_label));
        }
    }
    if (input.baseline_end) {
        add_baseline_end(chart, input);
    }
    // Added last so that points and signals lie on top of the limit lines.
    add_results(chart, input);
    return chart;
}

} // namespace zeptrend
