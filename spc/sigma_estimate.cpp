#include "sigma_estimate.h"
#include "subgroup_sums.h"

#include "stats/double_double.h"

#include <boost/math/special_functions/gamma.hpp>

#include <cmath>
#include <limits>

namespace zeptrend::spc {

double c4(double m)
{
    // tgamma_delta_ratio(a, 1/2) = Gamma(a) / Gamma(a + 1/2), exact where the
    // two gamma functions themselves overflow.
    return std::sqrt(2.0 / (m - 1.0)) / boost::math::tgamma_delta_ratio((m - 1.0) / 2.0, 0.5);
}

namespace {

exact::Pair count_of(std::int64_t n) { return exact::pair(static_cast<double>(n)); }

} // namespace

SubgroupSummary summary_of(const std::vector<double> &subgroup)
{
    // The sum, compensated; the mean m = m_hi + m_lo with
    // m_lo = (sum - n m_hi) / n, n m_hi exact (Dekker's product, below
    // 2^995); and the squares about it, Sum (x - m)^2 = Sum (x - m_hi)^2 -
    // n m_lo^2, compensated, each x - m_hi exact where x lies within a
    // factor 2 of m_hi. A value that is not finite leaves the squares NaN.
    SubgroupSummary summary;
    summary.n = static_cast<std::int32_t>(subgroup.size());
    if (summary.n == 0) {
        return summary;
    }
    trd_compensated_sum sum;
    for (const double x : subgroup) {
        exact::add(sum, x, 0.0);
    }
    summary.sum = sum.s;
    summary.sum_error = sum.c;
    if (!std::isfinite(sum.s)) {
        summary.ss = std::numeric_limits<double>::quiet_NaN();
        return summary;
    }
    const double n = summary.n;
    const exact::Pair total = exact::value_of(sum);
    const double m_hi = total.hi / n;
    const double n_m_hi = n * m_hi;
    const double m_lo =
        std::fabs(m_hi) < 0x1p995
            ? ((total.hi - n_m_hi) - exact::product_error(n, m_hi, n_m_hi) + total.lo) / n
            : 0.0;
    trd_compensated_sum squares;
    for (const double x : subgroup) {
        const double d = x - m_hi;
        exact::add(squares, d * d, 0.0);
    }
    summary.ss = exact::rounded(exact::value_of(squares)) - n * m_lo * m_lo;
    return summary;
}

void SubgroupSums::add(const SubgroupSummary &subgroup)
{
    const exact::Pair sum = exact::value_of({subgroup.sum, subgroup.sum_error});
    exact::add(sum_, sum.hi, sum.lo);
    n_ += subgroup.n;
    if (subgroup.n >= 2) {
        exact::add(ss_within_, subgroup.ss, 0.0);
        d_ += subgroup.n - 1;
    }
}

double SubgroupSums::grand_mean() const
{
    if (n_ == 0) {
        return 0.0;
    }
    if (!std::isfinite(sum_.s)) {
        return sum_.s;
    }
    return exact::rounded(exact::value_of(sum_) / count_of(n_));
}

// s_p / c4(d + 1) = sqrt(ss_within / d) / c4(d + 1), rounded once.
SigmaEstimate SubgroupSums::pooled_sigma() const
{
    if (d_ == 0) {
        return {};
    }
    const double c4_d = c4(static_cast<double>(d_) + 1.0);
    if (!std::isfinite(ss_within_.s)) {
        return {std::sqrt(ss_within_.s) / c4_d, d_};
    }
    const exact::Pair s_p = exact::sqrt(exact::value_of(ss_within_) / count_of(d_));
    return {exact::rounded(s_p / exact::pair(c4_d)), d_};
}

namespace {

SubgroupSums sums_of(const std::vector<std::vector<double>> &subgroups)
{
    SubgroupSums sums;
    for (const auto &subgroup : subgroups) {
        sums.add(subgroup);
    }
    return sums;
}

} // namespace

double grand_mean(const std::vector<std::vector<double>> &subgroups)
{
    return sums_of(subgroups).grand_mean();
}

SigmaEstimate pooled_sigma(const std::vector<std::vector<double>> &subgroups)
{
    return sums_of(subgroups).pooled_sigma();
}

// MRbar / d2 = sum |x_i - x_(i-1)| / (n - 1) / d2, each difference exact
// (TwoSum), rounded once.
SigmaEstimate moving_range_sigma(const std::vector<double> &values)
{
    if (values.size() < 2) {
        return {};
    }
    trd_compensated_sum mr_sum;
    for (std::size_t i = 1; i < values.size(); ++i) {
        double lo;
        const double hi = exact::two_sum(values[i], -values[i - 1], lo);
        if (hi < 0.0) {
            exact::add(mr_sum, -hi, -lo);
        } else {
            exact::add(mr_sum, hi, lo);
        }
    }
    const auto ranges = static_cast<std::int64_t>(values.size()) - 1;
    if (!std::isfinite(mr_sum.s)) {
        return {mr_sum.s / static_cast<double>(ranges) / d2_of_two, ranges};
    }
    const exact::Pair mr_bar = exact::value_of(mr_sum) / count_of(ranges);
    return {exact::rounded(mr_bar / exact::pair(d2_of_two)), ranges};
}

} // namespace zeptrend::spc
