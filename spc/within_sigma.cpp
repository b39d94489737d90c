#include "within_sigma.h"

#include "spc_errors.h"

#include <algorithm>
#include <cmath>

namespace zeptrend::spc {

namespace {

// The mean over the subgroups of two or more values of each one's own
// unbiased estimate of sigma, `unbiased(subgroup)`; with equal subgroup sizes
// this is Sbar / c4(n) or Rbar / d2(n).
template <typename Estimate>
SigmaEstimate mean_of_subgroup_estimates(const std::vector<std::vector<double>> &subgroups,
                                         Estimate unbiased)
{
    double sum = 0.0;
    std::int64_t counted = 0;
    std::int64_t d = 0;
    for (const auto &subgroup : subgroups) {
        if (subgroup.size() >= 2) {
            sum += unbiased(subgroup);
            ++counted;
            d += static_cast<std::int64_t>(subgroup.size()) - 1;
        }
    }
    if (counted == 0) {
        return {};
    }
    return {sum / static_cast<double>(counted), d};
}

double unbiased_sd(const std::vector<double> &subgroup)
{
    const SubgroupSummary summary = summary_of(subgroup);
    const auto m = static_cast<double>(summary.n);
    return std::sqrt(summary.ss / (m - 1.0)) / c4(m);
}

// Rbar / d2 needs d2(n) for every subgroup size; the range constants come
// with the range charts.
double unbiased_range(const std::vector<double> &subgroup)
{
    static_cast<void>(subgroup);
    throw DataError("sigma from R-bar / d2 needs the range constants d2(n), which this build "
                    "does not have yet; use --sigma pooled or sd");
}

} // namespace

std::vector<double> values_in_order(const std::vector<std::vector<double>> &subgroups)
{
    std::vector<double> values;
    for (const auto &subgroup : subgroups) {
        values.insert(values.end(), subgroup.begin(), subgroup.end());
    }
    return values;
}

SigmaEstimate within_sigma(const std::vector<std::vector<double>> &subgroups, WithinSigma method)
{
    switch (method) {
    case WithinSigma::pooled:
        return pooled_sigma(subgroups);
    case WithinSigma::range:
        return mean_of_subgroup_estimates(subgroups, unbiased_range);
    case WithinSigma::sd:
        return mean_of_subgroup_estimates(subgroups, unbiased_sd);
    case WithinSigma::moving_range:
        return moving_range_sigma(values_in_order(subgroups));
    }
    return {};
}

} // namespace zeptrend::spc
