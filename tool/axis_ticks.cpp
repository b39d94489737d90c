#include "axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zeptrend {

namespace {

// The number of the form 1, 2 or 5 times a power of ten nearest to `rough`.
double nice_step(double rough)
{
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    const double fraction = rough / magnitude;
    const double nice = fraction < 1.5 ? 1.0 : fraction < 3.0 ? 2.0 : fraction < 7.0 ? 5.0 : 10.0;
    return nice * magnitude;
}

} // namespace

AxisScale nice_scale(double data_low, double data_high, int target_ticks)
{
    if (!(data_high > data_low)) {
        const double half_width = data_low == 0.0 ? 1.0 : std::fabs(data_low) * 0.1;
        data_low -= half_width;
        data_high += half_width;
    }
    const double step = nice_step((data_high - data_low) / (target_ticks - 1));
    return {std::floor(data_low / step) * step, std::ceil(data_high / step) * step, step};
}

std::vector<double> tick_values(const AxisScale &scale)
{
    std::vector<double> ticks;
    const long count = std::lround((scale.high - scale.low) / scale.step);
    for (long i = 0; i <= count; ++i) {
        ticks.push_back(scale.low + static_cast<double>(i) * scale.step);
    }
    return ticks;
}

std::string tick_label(double value, const AxisScale &scale)
{
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(scale.step))));
    if (std::fabs(value) < scale.step * 1e-9) {
        value = 0.0;
    }
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return std::string(text, static_cast<std::size_t>(std::max(length, 0)));
}

} // namespace zeptrend
