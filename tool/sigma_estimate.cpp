/*
 * Estimates centre and sigma from values in memory, either from the pooled deviation within
 * subgroups or from the mean moving range. Both estimates carry their degrees of freedom or number
 * of ranges, and are left at their default when there are none.
 */
#include "sigma_estimate.h"

#include <boost/math/special_functions/gamma.hpp>

#include <cmath>

namespace zeptrend {

// `m` must be above 1. For m = 2 this is 1.4142 / 1.7725 = 0.7979.
double c4(double m)
{
    // tgamma_delta_ratio(a, 1/2) = Gamma(a) / Gamma(a + 1/2), exact where the
    // two gamma functions themselves overflow.
    return std::sqrt(2.0 / (m - 1.0)) / boost::math::tgamma_delta_ratio((m - 1.0) / 2.0, 0.5);
}

// Each value weighs the same, so larger subgroups count for more.
double grand_mean(const std::vector<std::vector<double>> &subgroups)
{
    double sum = 0.0;
    std::int64_t n = 0;
    for (const auto &subgroup : subgroups) {
        for (const double x : subgroup) {
            sum += x;
        }
        n += static_cast<std::int64_t>(subgroup.size());
    }
    return n == 0 ? 0.0 : sum / static_cast<double>(n);
}

SigmaEstimate pooled_sigma(const std::vector<std::vector<double>> &subgroups)
{
    // Centred sums per subgroup: the mean first, then the squares about it.
    double ss_within = 0.0;
    std::int64_t d = 0;
    for (const auto &subgroup : subgroups) {
        if (subgroup.size() < 2) {
            continue;
        }
        double sum = 0.0;
        for (const double x : subgroup) {
            sum += x;
        }
        const double m_x = sum / static_cast<double>(subgroup.size());
        for (const double x : subgroup) {
            ss_within += (x - m_x) * (x - m_x);
        }
        d += static_cast<std::int64_t>(subgroup.size()) - 1;
    }
    if (d == 0) {
        return {};
    }
    const double s_p = std::sqrt(ss_within / static_cast<double>(d));
    // The subgroups {1, 3} and {5} give squares of 2 with d = 1, so s_p = 1.4142 and sigma =
    // 1.4142 / 0.7979 = 1.772.
    return {s_p / c4(static_cast<double>(d) + 1.0), d};
}

SigmaEstimate moving_range_sigma(const std::vector<double> &values)
{
    if (values.size() < 2) {
        return {};
    }
    double mr_sum = 0.0;
    for (std::size_t i = 1; i < values.size(); ++i) {
        // Order matters: 1, 3, 2 gives ranges 2 and 1, mean 1.5.
        mr_sum += std::fabs(values[i] - values[i - 1]);
    }
    const auto ranges = static_cast<std::int64_t>(values.size()) - 1;
    const double mr_bar = mr_sum / static_cast<double>(ranges);
    return {mr_bar / d2_of_two, ranges};
}

} // namespace zeptrend
