/*
 * Chooses the range and tick step of a chart axis, then lists and labels its ticks. Both scale
 * functions widen an empty range first and derive the step from the result; the tick and label
 * functions read that step, so it must be set before them.
 */
#include "axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zeptrend {

namespace {

// The number of the form 1, 2 or 5 times a power of ten nearest to `rough`.
double nice_step(double rough)
{
    // The power of ten at or below the value: 0.034 gives 0.01, so the fraction is 3.4 and the
    // step 0.05.
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    const double fraction = rough / magnitude;
    const double nice = fraction < 1.5 ? 1.0 : fraction < 3.0 ? 2.0 : fraction < 7.0 ? 5.0 : 10.0;
    return nice * magnitude;
}

// An empty range widened around its value.
AxisScale widened(double data_low, double data_high)
{
    if (!(data_high > data_low)) {
        // A tenth of the value either side, so 50 becomes 45 to 55; zero has no size and takes 1.
        const double half_width = data_low == 0.0 ? 1.0 : std::fabs(data_low) * 0.1;
        data_low -= half_width;
        data_high += half_width;
    }
    return {data_low, data_high, 1.0};
}

} // namespace

AxisScale nice_scale(double data_low, double data_high, int target_ticks)
{
    const AxisScale data = widened(data_low, data_high);
    // Six ticks bound five intervals, so 0 to 100 gives a step of 20; target_ticks must exceed 1.
    const double step = nice_step((data.high - data.low) / (target_ticks - 1));
    return {std::floor(data.low / step) * step, std::ceil(data.high / step) * step, step};
}

AxisScale hugging_scale(double data_low, double data_high, int target_ticks)
{
    AxisScale scale = widened(data_low, data_high);
    scale.step = nice_step((scale.high - scale.low) / (target_ticks - 1));
    return scale;
}

std::vector<double> tick_values(const AxisScale &scale)
{
    // A tick that the rounding of low or high puts a hair outside still counts.
    const double slack = 1e-9;
    const double first = std::ceil(scale.low / scale.step - slack);
    const double last = std::floor(scale.high / scale.step + slack);
    std::vector<double> ticks;
    for (double i = first; i <= last; ++i) {
        ticks.push_back(i * scale.step);
    }
    return ticks;
}

std::string tick_label(double value, const AxisScale &scale)
{
    // A step of 0.05 has the exponent -2 and gets two decimals.
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(scale.step))));
    if (std::fabs(value) < scale.step * 1e-9) {
        value = 0.0;
    }
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return std::string(text, static_cast<std::size_t>(std::max(length, 0)));
}

} // namespace zeptrend
