#include "chart_constants.h"

#include "sigma_estimate.h"

#include <boost/math/constants/constants.hpp>
#include <boost/math/quadrature/exp_sinh.hpp>
#include <boost/math/quadrature/tanh_sinh.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace zeptrend::spc {

namespace {

using boost::math::constants::one_div_root_two;

// The normal distribution's lower and upper tails, each to full relative
// precision where it is small.
double lower_tail(double x) { return 0.5 * std::erfc(-x * one_div_root_two<double>()); }
double upper_tail(double x) { return 0.5 * std::erfc(x * one_div_root_two<double>()); }

// 1 - (1 - q)^n for a small or large q without cancellation.
double one_less_power_of_complement(double q, int n) { return -std::expm1(n * std::log1p(-q)); }

void check_size(int n)
{
    if (n < 2) {
        throw std::domain_error("the range needs subgroups of two or more values, not " +
                                std::to_string(n));
    }
}

// The integrals have Gaussian tails. At this tolerance the nested
// integral of d3 is good to about 1e-14 relative and takes some 20 ms;
// asking for the double's last digits takes twenty times as long and gains
// none.
constexpr double tolerance = 1e-13;

double mean_of_range(int n)
{
    // The integrand is even in x: twice the integral over x >= 0, where
    // 1 - Phi^n = 1 - (1 - Q)^n with the small upper tail Q.
    const auto integrand = [n](double x) {
        const double q = upper_tail(x);
        return one_less_power_of_complement(q, n) - std::pow(q, n);
    };
    boost::math::quadrature::exp_sinh<double> half_line;
    return 2.0 *
           half_line.integrate(integrand, 0.0, std::numeric_limits<double>::infinity(), tolerance);
}

double sd_of_range(int n, double mean)
{
    // E(W^2) = 2 * integral over w > 0 and x of G(x, x + w), G as in the
    // header; the inner integral over x is symmetric about x = -w/2.
    const auto inner = [n](double w) {
        const auto g = [n, w](double t) {
            // x = -w/2 - t and y = w/2 - t; with t >= 0 and t <= 0 alike.
            const double x = -w / 2.0 - t;
            const double y = w / 2.0 - t;
            const double below_x = lower_tail(x);
            const double above_y = upper_tail(y);
            const double between = 1.0 - below_x - above_y;
            return one_less_power_of_complement(above_y, n) - std::pow(1.0 - below_x, n) +
                   std::pow(between, n);
        };
        boost::math::quadrature::exp_sinh<double> half_line;
        const double right =
            half_line.integrate(g, 0.0, std::numeric_limits<double>::infinity(), tolerance);
        const double left = half_line.integrate([&g](double t) { return g(-t); }, 0.0,
                                                std::numeric_limits<double>::infinity(), tolerance);
        return left + right;
    };
    boost::math::quadrature::exp_sinh<double> half_line;
    const double mean_square =
        2.0 * half_line.integrate(inner, 0.0, std::numeric_limits<double>::infinity(), tolerance);
    return std::sqrt(mean_square - mean * mean);
}

// d2 and d3 of each subgroup size, formed once in the process.
struct RangeMoments {
    double mean = 0.0;
    double sd = 0.0;
};

RangeMoments range_moments(int n)
{
    static std::mutex lock;
    static std::map<int, RangeMoments> known;
    const std::lock_guard guard(lock);
    const auto found = known.find(n);
    if (found != known.end()) {
        return found->second;
    }
    const double mean = mean_of_range(n);
    return known.emplace(n, RangeMoments{mean, sd_of_range(n, mean)}).first->second;
}

} // namespace

double d2(int n)
{
    check_size(n);
    return range_moments(n).mean;
}

double d3(int n)
{
    check_size(n);
    return range_moments(n).sd;
}

double D3(int n) { return std::max(0.0, 1.0 - 3.0 * d3(n) / d2(n)); }

double D4(int n) { return 1.0 + 3.0 * d3(n) / d2(n); }

namespace {

// 3 sqrt(1 - c4^2) / c4: three standard deviations of s over its mean.
double three_sd_of_s_over_mean(int n)
{
    const double c = c4(static_cast<double>(n));
    return 3.0 * std::sqrt(1.0 - c * c) / c;
}

} // namespace

double B3(int n)
{
    check_size(n);
    return std::max(0.0, 1.0 - three_sd_of_s_over_mean(n));
}

double B4(int n)
{
    check_size(n);
    return 1.0 + three_sd_of_s_over_mean(n);
}

} // namespace zeptrend::spc
