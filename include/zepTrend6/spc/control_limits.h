// Shewhart control limits of a chart of means or of individual values, and
// the first two Western Electric rules (Western Electric, Statistical Quality
// Control Handbook, 1956; Montgomery, section 5.3.6): a point beyond a 3-sigma
// limit, and a run of 8 successive points on one side of the centre line.
#ifndef ZEPTREND_CONTROL_LIMITS_H
#define ZEPTREND_CONTROL_LIMITS_H

#include <cstdint>
#include <vector>

namespace zeptrend::spc {

inline constexpr int run_length = 8;

struct ChartedValue {
    bool present = false; // an element without a result is not charted
    double value = 0.0;
    std::int64_t count = 1; // values behind the point: n_i
};

struct PointLimits {
    double lower = 0.0; // LCL = CL - 3 sigma / sqrt(n_i)
    double upper = 0.0; // UCL = CL + 3 sigma / sqrt(n_i)
    bool beyond_limits = false;
    bool ends_run = false; // the 8th or a later point of a run on one side
};

// The limits of every point about `centre` with `sigma` for one value, and
// its signals. Points that are not present break no run and get limits all
// the same (the limits of their count). A point on the centre line ends a
// run.
std::vector<PointLimits> control_limits(const std::vector<ChartedValue> &points, double centre,
                                        double sigma);

} // namespace zeptrend::spc

#endif
