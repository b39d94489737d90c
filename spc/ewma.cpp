/*
 * Smooths the values into an exponentially weighted moving average that starts at the centre, with
 * limits from the variance it has gathered so far; a missing value leaves both as they were.
 */
#include "chart_limits.h"

#include <cmath>

namespace zeptrend::spc {

EwmaChart ewma_chart(const std::vector<std::optional<double>> &values,
                     const std::vector<double> &point_sigma, double centre, double lambda,
                     double width)
{
    EwmaChart chart;
    double z = centre;
    double variance = 0.0;
    const double keep = 1.0 - lambda;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i]) {
            chart.ewma.push_back(std::nullopt);
            chart.limits.push_back({});
            continue;
        }
        z = lambda * *values[i] + keep * z;
        // With lambda 0.2 and a sigma of 1 the variance runs 0.04, 0.0656 and on towards 0.111.
        variance = keep * keep * variance + lambda * lambda * point_sigma[i] * point_sigma[i];
        const double sd = std::sqrt(variance);
        chart.ewma.push_back(z);
        chart.limits.push_back({centre, centre - width * sd, centre + width * sd, sd});
    }
    return chart;
}

} // namespace zeptrend::spc
