/*
 * Adds up the deviations from the centre in two one-sided sums, each held at zero or above, and
 * signals while either exceeds its interval; a missing value leaves both sums standing.
 */
#include "chart_limits.h"

#include <algorithm>

namespace zeptrend::spc {

std::vector<std::optional<CusumPoint>> cusum_chart(const std::vector<std::optional<double>> &values,
                                                   const std::vector<double> &point_sigma,
                                                   double centre, double k, double h)
{
    std::vector<std::optional<CusumPoint>> chart;
    double upper = 0.0;
    double lower = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i]) {
            chart.push_back(std::nullopt);
            continue;
        }
        const double slack = k * point_sigma[i];
        // With centre 10, k 0.5 and sigma 1, the values 12 and 11 take `upper` to 1.5 and then
        // 2.0.
        upper = std::max(0.0, *values[i] - (centre + slack) + upper);
        lower = std::max(0.0, (centre - slack) - *values[i] + lower);
        const double interval = h * point_sigma[i];
        chart.push_back(CusumPoint{upper, lower, interval, upper > interval || lower > interval});
    }
    return chart;
}

} // namespace zeptrend::spc
