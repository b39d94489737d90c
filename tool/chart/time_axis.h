// Ticks of a time axis: round hours, days, Mondays, months or years,
// labelled as their step needs.
#ifndef ZEPTREND_TIME_AXIS_H
#define ZEPTREND_TIME_AXIS_H

#include <string>
#include <vector>

namespace zeptrend {

struct TimeTick {
    double at = 0.0; // on a time axis: seconds since 1970-01-01T00:00:00 UTC
    std::string label;
};

// At most `most` ticks within low to high (seconds since 1970 UTC), at the
// finest of the spacings 1, 2, 3, 6 and 12 hours ("03-04 06:00"), 1 and 2 days
// ("2024-03-04"), 1 and 2 weeks from a Monday, 1, 2, 3 and 6 months
// ("2024-03") and 1, 2, 5, 10, ... years ("2024") that keeps to it.
std::vector<TimeTick> time_ticks(double low, double high, int most = 6);

} // namespace zeptrend

#endif
