#include "anderson_darling.h"

#include <boost/math/constants/constants.hpp>
#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <cmath>

namespace zeptrend::spc {

namespace {

// ln F(z) of the standard normal distribution; below the doubles' range of
// F, the first term of its asymptotic series, ln phi(z) - ln(-z).
double log_normal_cdf(double z)
{
    const double f = boost::math::cdf(boost::math::normal(), z);
    if (f > 0.0) {
        return std::log(f);
    }
    return -z * z / 2.0 - std::log(-z) - 0.5 * std::log(boost::math::constants::two_pi<double>());
}

} // namespace

double anderson_darling_p_value(double adjusted_a2)
{
    // The upper piece is a parabola in the exponent with its least value at
    // A*^2 = 5.709 / (2 0.0186), about 153.5, beyond which it would rise
    // again to p > 1: there p keeps that least value (about 1e-190).
    constexpr double turn = 5.709 / (2.0 * 0.0186);
    const double a = std::min(adjusted_a2, turn);
    if (a >= 0.6) {
        return std::exp(1.2937 - 5.709 * a + 0.0186 * a * a);
    }
    if (a >= 0.34) {
        return std::exp(0.9177 - 4.279 * a - 1.38 * a * a);
    }
    if (a >= 0.2) {
        return 1.0 - std::exp(-8.318 + 42.796 * a - 59.938 * a * a);
    }
    return 1.0 - std::exp(-13.436 + 101.14 * a - 223.73 * a * a);
}

std::optional<NormalityTest> anderson_darling(std::vector<double> values)
{
    const auto n = values.size();
    if (n < 3) {
        return std::nullopt;
    }
    std::sort(values.begin(), values.end());
    double m_x = 0.0;
    for (const double x : values) {
        m_x += x;
    }
    m_x /= static_cast<double>(n);
    double m_dx2 = 0.0;
    for (const double x : values) {
        m_dx2 += (x - m_x) * (x - m_x);
    }
    const double s = std::sqrt(m_dx2 / static_cast<double>(n - 1));
    if (!(s > 0.0)) {
        return std::nullopt;
    }
    // ln(1 - F(z)) = ln F(-z): the upper tail without cancellation.
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double z_low = (values[i] - m_x) / s;
        const double z_high = (values[n - 1 - i] - m_x) / s;
        sum += static_cast<double>(2 * i + 1) * (log_normal_cdf(z_low) + log_normal_cdf(-z_high));
    }
    const auto m = static_cast<double>(n);
    const double a2 = -m - sum / m;
    const double adjusted = a2 * (1.0 + 0.75 / m + 2.25 / (m * m));
    return NormalityTest{a2, anderson_darling_p_value(adjusted)};
}

} // namespace zeptrend::spc
