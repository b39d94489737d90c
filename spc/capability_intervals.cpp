/*
 * Computes confidence intervals for capability indices, by chi-square quantiles or by a normal
 * approximation around a variance formula, and the degrees of freedom for an index measured about
 * a target.
 */
#include "capability_intervals.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/normal.hpp>

#include <cmath>

namespace zeptrend::spc {

ConfidenceInterval chi_square_interval(double index, double nu, double confidence)
{
    const double alpha = 1.0 - confidence;
    const boost::math::chi_squared chi2(nu);
    // The complement takes the upper quantile from alpha / 2 directly, without rounding 1 - alpha
    // / 2.
    return {index * std::sqrt(boost::math::quantile(chi2, alpha / 2.0) / nu),
            index *
                std::sqrt(boost::math::quantile(boost::math::complement(chi2, alpha / 2.0)) / nu)};
}

namespace {

// index -+ z(1 - alpha/2) sqrt(variance).
ConfidenceInterval normal_interval(double index, double variance, double confidence)
{
    const double alpha = 1.0 - confidence;
    const double z =
        boost::math::quantile(boost::math::complement(boost::math::normal(), alpha / 2.0));
    const double half_width = z * std::sqrt(variance);
    return {index - half_width, index + half_width};
}

} // namespace

ConfidenceInterval bissell_interval(double index, std::int64_t n, double nu, double confidence)
{
    const auto m = static_cast<double>(n);
    // Index 1 with n = 100, nu = 99 and 95% confidence has variance 0.00616, giving about 0.846 to
    // 1.154.
    return normal_interval(index, 1.0 / (9.0 * m) + index * index / (2.0 * nu), confidence);
}

double boyles_degrees_of_freedom(std::int64_t n, double mean, double s, double target)
{
    // A mean on target gives n; a mean one s away gives 4n / 3.
    const double a = (mean - target) / s;
    const double a2 = a * a;
    return static_cast<double>(n) * (1.0 + a2) * (1.0 + a2) / (1.0 + 2.0 * a2);
}

ConfidenceInterval cpmk_interval(double index, std::int64_t n, double mean, double s, double target,
                                 bool upper_side, double confidence)
{
    const double xi = (mean - target) / s;
    const double q = 1.0 + xi * xi;
    // The sign matters only relative to xi, because the sum is squared. On target, v reduces to
    // 1/9 + index^2 / 2 for either side.
    const double s_d = upper_side ? 1.0 : -1.0;
    const double mean_share = s_d / (3.0 * std::sqrt(q)) + index * xi / q;
    const double v = mean_share * mean_share + index * index / (2.0 * q * q);
    return normal_interval(index, v / static_cast<double>(n - 1), confidence);
}

} // namespace zeptrend::spc
