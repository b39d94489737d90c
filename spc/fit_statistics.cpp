/*
 * Computes three figures for judging a fit: the Durbin-Watson statistic of its residuals, a
 * two-sided t probability and the adjusted R squared.
 */
#include "fit_statistics.h"

#include <boost/math/distributions/students_t.hpp>

#include <cmath>

namespace zeptrend::spc {

std::optional<double> durbin_watson_d(const std::vector<double> &residuals,
                                      const std::vector<std::int32_t> &include_flags)
{
    double sum_de2 = 0.0; // sum (e_i - e_(i-1))^2
    double sum_e2 = 0.0;  // sum e_i^2
    std::optional<double> previous;
    for (std::size_t i = 0; i < residuals.size(); ++i) {
        if (include_flags[i] == 0) {
            continue;
        }
        const double e = residuals[i];
        if (previous) {
            // An excluded point does not reset `previous`, so neighbours are those among the
            // included residuals.
            sum_de2 += (e - *previous) * (e - *previous);
        }
        sum_e2 += e * e;
        previous = e;
    }
    // The negated test also turns away a NaN sum.
    if (!(sum_e2 > 0.0)) {
        return std::nullopt;
    }
    return sum_de2 / sum_e2;
}

double two_sided_t_probability(double t, std::int64_t degrees_of_freedom)
{
    const boost::math::students_t distribution(static_cast<double>(degrees_of_freedom));
    // The complement keeps its precision far out in the tail, where 1 - cdf would round to 0.
    return 2.0 * boost::math::cdf(boost::math::complement(distribution, std::fabs(t)));
}

double adjusted_r_squared(double r_squared, std::int64_t n)
{
    const auto points = static_cast<double>(n);
    // n must exceed 2. R squared 0.9 with n = 10 gives 1 - 0.1 * 9 / 8 = 0.8875.
    return 1.0 - (1.0 - r_squared) * (points - 1.0) / (points - 2.0);
}

} // namespace zeptrend::spc
