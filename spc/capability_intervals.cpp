#include "capability_intervals.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/normal.hpp>

#include <cmath>

namespace zeptrend::spc {

ConfidenceInterval chi_square_interval(double index, double nu, double confidence)
{
    const double alpha = 1.0 - confidence;
    const boost::math::chi_squared chi2(nu);
    return {index * std::sqrt(boost::math::quantile(chi2, alpha / 2.0) / nu),
            index * std::sqrt(boost::math::quantile(boost::math::complement(chi2, alpha / 2.0)) /
                              nu)};
}

ConfidenceInterval bissell_interval(double index, std::int64_t n, double nu, double confidence)
{
    const double alpha = 1.0 - confidence;
    const double z = boost::math::quantile(boost::math::complement(boost::math::normal(), alpha / 2.0));
    const auto m = static_cast<double>(n);
    const double half_width = z * std::sqrt(1.0 / (9.0 * m) + index * index / (2.0 * nu));
    return {index - half_width, index + half_width};
}

double boyles_degrees_of_freedom(std::int64_t n, double mean, double s, double target)
{
    const double a = (mean - target) / s;
    const double a2 = a * a;
    return static_cast<double>(n) * (1.0 + a2) * (1.0 + a2) / (1.0 + 2.0 * a2);
}

} // namespace zeptrend::spc
