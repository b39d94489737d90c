/*
 * Gives every charted value its own three-sigma limits, which narrow as the count behind it grows,
 * and marks the points that lie beyond them or end a run on one side of the centre line.
 */
#include "control_limits.h"

#include <algorithm>
#include <cmath>

namespace zeptrend::spc {

std::vector<PointLimits> control_limits(const std::vector<ChartedValue> &points, double centre,
                                        double sigma)
{
    std::vector<PointLimits> limits;
    int side = 0; // +1 above, -1 below the centre line, 0 on it
    int run = 0;
    for (const ChartedValue &point : points) {
        PointLimits &l = limits.emplace_back();
        const double half_width =
            3.0 * sigma / std::sqrt(static_cast<double>(std::max<std::int64_t>(point.count, 1)));
        l.lower = centre - half_width;
        l.upper = centre + half_width;
        if (!point.present) {
            continue;
        }
        l.beyond_limits = point.value > l.upper || point.value < l.lower;
        const int here = point.value > centre ? 1 : point.value < centre ? -1 : 0;
        // A point on the centre line breaks the run, and an absent one leaves it as it was.
        run = here != 0 && here == side ? run + 1 : 1;
        side = here;
        l.ends_run = side != 0 && run >= run_length;
    }
    return limits;
}

} // namespace zeptrend::spc
