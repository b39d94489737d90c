#include "trend_chart.h"

#include "number_text.h"

#include <utility>

namespace zeptrend {

namespace {

constexpr int label_digits = 6;

std::string labelled(const char *name, double value)
{
    return std::string(name) + " " + rounded_number_text(value, label_digits);
}

// One limit as steps: each present element's limit held over its own width,
// a run broken at every element without a result.
std::vector<std::vector<ChartPoint>> limit_steps(const TrendChartInput &input,
                                                 double spc::PointLimits::*limit)
{
    std::vector<std::vector<ChartPoint>> runs(1);
    for (std::size_t i = 0; i < input.points.size(); ++i) {
        const double half = input.half_widths[i];
        if (!input.present[i]) {
            if (!runs.back().empty()) {
                runs.emplace_back();
            }
            continue;
        }
        const double y = input.limits[i].*limit;
        runs.back().push_back({input.points[i].x - half, y});
        runs.back().push_back({input.points[i].x + half, y});
    }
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
        points.push_back(input.points[i]);
        if (!input.limits.empty() && (input.limits[i].beyond_limits || input.limits[i].ends_run)) {
            signals.push_back(input.points[i]);
        }
    }
    chart.add_lines(std::move(runs), ChartStyle::data, input.legend);
    chart.add_points(std::move(points), ChartStyle::data, "");
    if (!signals.empty()) {
        chart.add_points(std::move(signals), ChartStyle::signal,
                         "beyond a limit, or 8 in a row on one side");
    }
}

// One specification limit in force per element, as steps over each
// element's width, broken where it is not set; labelled with its last value.
void add_specification_steps(SvgChart &chart, const TrendChartInput &input,
                             std::optional<double> spc::SpecificationLimits::*limit,
                             ChartStyle style, const char *name)
{
    std::vector<std::vector<ChartPoint>> runs(1);
    std::optional<double> last;
    for (std::size_t i = 0; i < input.points.size(); ++i) {
        const std::optional<double> y = input.specification[i].*limit;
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
    const int32_t flags = characteristic.characteristic_flags;
    // Copies: the packed record's doubles may lie where no reference may point.
    const double upper = characteristic.capability_parameters[0];
    const double lower = characteristic.capability_parameters[1];
    const double target = characteristic.capability_parameters[2];
    if ((flags & PROCESS_FLAG_UPPER_LIMIT) != 0) {
        chart.add_level(upper, ChartStyle::specification, labelled("USL", upper));
    }
    if ((flags & PROCESS_FLAG_TARGET) != 0) {
        chart.add_level(target, ChartStyle::target, labelled("Target", target));
    }
    if ((flags & PROCESS_FLAG_LOWER_LIMIT) != 0) {
        chart.add_level(lower, ChartStyle::specification, labelled("LSL", lower));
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
    if (input.with_specification && input.specification.empty()) {
        add_specification(chart, characteristic);
    } else if (input.with_specification) {
        using spc::SpecificationLimits;
        add_specification_steps(chart, input, &SpecificationLimits::upper_limit,
                                ChartStyle::specification, "USL");
        add_specification_steps(chart, input, &SpecificationLimits::target, ChartStyle::target,
                                "Target");
        add_specification_steps(chart, input, &SpecificationLimits::lower_limit,
                                ChartStyle::specification, "LSL");
    }
    for (const std::string &caption : input.captions) {
        chart.add_caption(caption);
    }
    if (input.reference) {
        chart.add_level(*input.reference, ChartStyle::reference,
                        input.reference_name + " = " +
                            rounded_number_text(*input.reference, label_digits));
    }
    if (input.centre) {
        chart.add_level(*input.centre, ChartStyle::centre_line, labelled("CL", *input.centre));
    }
    if (!input.limits.empty()) {
        auto upper = limit_steps(input, &spc::PointLimits::upper);
        auto lower = limit_steps(input, &spc::PointLimits::lower);
        if (!upper.empty()) {
            const double last_upper = upper.back().back().y;
            const double last_lower = lower.back().back().y;
            chart.add_labelled_lines(std::move(upper), ChartStyle::control_limit,
                                     labelled("UCL", last_upper));
            chart.add_labelled_lines(std::move(lower), ChartStyle::control_limit,
                                     labelled("LCL", last_lower));
        }
    }
    add_results(chart, input);
    return chart;
}

} // namespace zeptrend
