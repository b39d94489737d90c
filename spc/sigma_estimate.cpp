#include "sigma_estimate.h"

#include <boost/math/special_functions/gamma.hpp>

#include <cmath>

namespace zeptrend::spc {

double c4(double m)
{
    // tgamma_delta_ratio(a, 1/2) = Gamma(a) / Gamma(a + 1/2), exact where the
    // two gamma functions themselves overflow.
    return std::sqrt(2.0 / (m - 1.0)) / boost::math::tgamma_delta_ratio((m - 1.0) / 2.0, 0.5);
}

SubgroupSummary summary_of(const std::vector<double> &subgroup)
{
    // Centred sums: the subgroup's mean first, then the squares about it.
    SubgroupSummary summary;
    for (const double x : subgroup) {
        summary.sum += x;
    }
    summary.n = static_cast<std::int64_t>(subgroup.size());
    if (summary.n == 0) {
        return summary;
    }
    const double m_x = summary.sum / static_cast<double>(summary.n);
    for (const double x : subgroup) {
        summary.ss += (x - m_x) * (x - m_x);
    }
    return summary;
}

void SubgroupSums::add(const SubgroupSummary &subgroup)
{
    sum_ += subgroup.sum;
    n_ += subgroup.n;
    if (subgroup.n >= 2) {
        ss_within_ += subgroup.ss;
        d_ += subgroup.n - 1;
    }
}

double SubgroupSums::grand_mean() const { return n_ == 0 ? 0.0 : sum_ / static_cast<double>(n_); }

SigmaEstimate SubgroupSums::pooled_sigma() const
{
    if (d_ == 0) {
        return {};
    }
    const double s_p = std::sqrt(ss_within_ / static_cast<double>(d_));
    return {s_p / c4(static_cast<double>(d_) + 1.0), d_};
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

SigmaEstimate moving_range_sigma(const std::vector<double> &values)
{
    if (values.size() < 2) {
        return {};
    }
    double mr_sum = 0.0;
    for (std::size_t i = 1; i < values.size(); ++i) {
        mr_sum += std::fabs(values[i] - values[i - 1]);
    }
    const auto ranges = static_cast<std::int64_t>(values.size()) - 1;
    const double mr_bar = mr_sum / static_cast<double>(ranges);
    return {mr_bar / d2_of_two, ranges};
}

} // namespace zeptrend::spc
