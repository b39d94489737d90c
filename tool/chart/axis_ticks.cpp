#include "axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace zeptrend {

namespace {

constexpr double largest = std::numeric_limits<double>::max();
constexpr double smallest_step = std::numeric_limits<double>::denorm_min();

// The number of the form 1, 2 or 5 times a power of ten nearest to `rough`,
// which is positive and finite; not below the smallest subnormal, nor above
// the largest double.
double nice_step(double rough)
{
    const double magnitude = std::max(std::pow(10.0, std::floor(std::log10(rough))), smallest_step);
    const double fraction = rough / magnitude;
    const double nice = fraction < 1.5 ? 1.0 : fraction < 3.0 ? 2.0 : fraction < 7.0 ? 5.0 : 10.0;
    return std::min(nice * magnitude, largest);
}

// high - low, or twice its half where the difference itself is too large.
double span_over(double low, double high, double divisor)
{
    const double span = high - low;
    return std::isfinite(span) ? span / divisor : (high / 2 - low / 2) / divisor * 2;
}

// The decimal exponent of `value`'s leading digit; 0 for 0.
int decimal_exponent(double value)
{
    return value == 0.0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(value))));
}

// The data's range within the doubles, an empty one widened around its value.
AxisScale widened(double data_low, double data_high)
{
    data_low = std::clamp(data_low, -largest, largest);
    data_high = std::clamp(data_high, -largest, largest);
    if (!(data_high > data_low)) {
        const double half_width =
            data_low == 0.0 ? 1.0 : std::max(std::fabs(data_low) * 0.1, smallest_step);
        data_low = std::max(data_low - half_width, -largest);
        data_high = std::min(data_high + half_width, largest);
    }
    return {data_low, data_high, 1.0};
}

// A round step for about `target_ticks` ticks over the data. Steps of at
// least 2^-50 of the data's magnitude keep the ticks distinct doubles and
// their multiples k exact.
double round_step(const AxisScale &data, int target_ticks)
{
    const double finest = std::max(std::fabs(data.low), std::fabs(data.high)) * 0x1p-50;
    const double rough = span_over(data.low, data.high, std::max(target_ticks - 1, 1));
    return nice_step(std::clamp(std::max(rough, finest), smallest_step, largest));
}

} // namespace

AxisScale nice_scale(double data_low, double data_high, int target_ticks)
{
    const AxisScale data = widened(data_low, data_high);
    const double step = round_step(data, target_ticks);
    // A quotient that underflows can leave an end a step short of the data.
    double low = std::floor(data.low / step) * step;
    low -= low > data.low ? step : 0.0;
    double high = std::ceil(data.high / step) * step;
    high += high < data.high ? step : 0.0;
    return {std::isfinite(low) ? low : data.low, std::isfinite(high) ? high : data.high, step};
}

AxisScale hugging_scale(double data_low, double data_high, int target_ticks)
{
    AxisScale scale = widened(data_low, data_high);
    scale.step = round_step(scale, target_ticks);
    return scale;
}

std::vector<double> tick_values(const AxisScale &scale)
{
    // A tick that the rounding of low or high puts a hair outside still counts.
    const double slack = 1e-9;
    constexpr double most_ticks = 1000;
    const double first = std::ceil(scale.low / scale.step - slack);
    const double last = std::floor(scale.high / scale.step + slack);
    std::vector<double> ticks;
    for (double i = 0; i <= std::min(last - first, most_ticks); ++i) {
        ticks.push_back((first + i) * scale.step);
    }
    return ticks;
}

double scale_fraction(double value, const AxisScale &scale)
{
    const double span = scale.high - scale.low;
    if (std::isfinite(span)) {
        return (value - scale.low) / span;
    }
    return (value / 2 - scale.low / 2) / (scale.high / 2 - scale.low / 2);
}

std::string tick_label(double value, const AxisScale &scale)
{
    if (std::fabs(value) < scale.step * 1e-9) {
        value = 0.0;
    }
    const int step_exponent = decimal_exponent(scale.step);
    const int top_exponent =
        decimal_exponent(std::max(std::fabs(scale.low), std::fabs(scale.high)));
    // Fixed-point up to 15 digits before the point and 6 after it; then the
    // digits from the leading one down to the step's.
    const bool fixed_point = step_exponent >= -6 && top_exponent < 15;
    if (!fixed_point && value == 0.0) {
        return "0";
    }
    char text[32];
    const int length =
        fixed_point ? std::snprintf(text, sizeof text, "%.*f", std::max(0, -step_exponent), value)
                    : std::snprintf(text, sizeof text, "%.*e",
                                    std::clamp(top_exponent - step_exponent, 0, 16), value);
    return std::string(text, static_cast<std::size_t>(std::clamp(length, 0, int{sizeof text} - 1)));
}

} // namespace zeptrend
