// Axis ranges that end on round numbers, with evenly spaced ticks at steps of
// 1, 2 or 5 times a power of ten, for data of any finite magnitude, from the
// smallest subnormal to the largest double.
#ifndef ZEPTREND_AXIS_TICKS_H
#define ZEPTREND_AXIS_TICKS_H

#include <string>
#include <vector>

namespace zeptrend {

struct AxisScale {
    double low = 0.0;  // first tick, at or below the data
    double high = 1.0; // last tick, at or above the data
    double step = 1.0; // distance between ticks
};

// A scale that covers data_low to data_high with about `target_ticks` ticks.
// An empty range (equal bounds) is widened around its value. Where rounding
// an end outwards would leave the doubles, that end is the data's own, and
// the ticks are the multiples of the step inside it.
AxisScale nice_scale(double data_low, double data_high, int target_ticks = 6);

// A scale over data_low to data_high as they are, not widened to round
// numbers, with about `target_ticks` ticks at the round numbers within it. An
// empty range is widened around its value.
AxisScale hugging_scale(double data_low, double data_high, int target_ticks = 6);

// The multiples of the step from low to high.
std::vector<double> tick_values(const AxisScale &scale);

// Where `value` lies on the scale: 0 at low, 1 at high, also when high - low
// is beyond the largest double.
double scale_fraction(double value, const AxisScale &scale);

// A tick's label with as many digits as the step needs: fixed-point for
// everyday magnitudes, otherwise in scientific notation; never longer than
// 24 characters.
std::string tick_label(double value, const AxisScale &scale);

} // namespace zeptrend

#endif
