/*
 * Estimates the spread within subgroups by one of four methods and pairs each estimate with its
 * degrees of freedom. The pooled method takes the subgroups as they are. The range and sd methods
 * first reduce them to per-subgroup statistics for a chart, while the moving range method flattens
 * them into one series. Nothing is kept between calls.
 */
#include "within_sigma.h"

#include "subgroup_sums.h"

#include <algorithm>
#include <cmath>

namespace zeptrend::spc {

namespace {

// d = sum (n_i - 1) over the subgroups of two or more values.
std::int64_t within_degrees_of_freedom(const std::vector<std::vector<double>> &subgroups)
{
    std::int64_t d = 0;
    for (const auto &subgroup : subgroups) {
        // Subgroups of one or no value add nothing, so an empty one cannot lower the total: sizes
        // 5, 1, 0 and 3 give 4 + 0 + 0 + 2 = 6.
        d += subgroup.size() >= 2 ? static_cast<std::int64_t>(subgroup.size()) - 1 : 0;
    }
    return d;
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

std::vector<SubgroupStatistics>
subgroup_statistics(const std::vector<std::vector<double>> &subgroups)
{
    std::vector<SubgroupStatistics> statistics;
    for (const auto &subgroup : subgroups) {
        SubgroupStatistics s;
        const SubgroupSummary summary = summary_of(subgroup);
        // An empty subgroup still gets an entry, marked not present, so entry i stays matched to
        // subgroup i.
        s.present = summary.n > 0;
        s.n = summary.n;
        if (s.present) {
            const auto [low, high] = std::minmax_element(subgroup.begin(), subgroup.end());
            s.mean = summary.sum / static_cast<double>(summary.n);
            s.range = *high - *low;
            // A single value has no n - 1 to divide by and gets 0.0.
            s.sd =
                summary.n >= 2 ? std::sqrt(summary.ss / static_cast<double>(summary.n - 1)) : 0.0;
        }
        statistics.push_back(s);
    }
    return statistics;
}

std::vector<std::optional<double>> single_values(const std::vector<std::vector<double>> &subgroups)
{
    std::vector<std::optional<double>> values;
    for (const double x : values_in_order(subgroups)) {
        values.emplace_back(x);
    }
    return values;
}

SigmaEstimate within_sigma(const std::vector<std::vector<double>> &subgroups, WithinSigma method)
{
    switch (method) {
    case WithinSigma::pooled:
        return pooled_sigma(subgroups);
    case WithinSigma::range:
        return {xbar_r_chart(subgroup_statistics(subgroups), {}).sigma,
                within_degrees_of_freedom(subgroups)};
    case WithinSigma::sd:
        return {xbar_s_chart(subgroup_statistics(subgroups), {}).sigma,
                within_degrees_of_freedom(subgroups)};
    case WithinSigma::moving_range: {
        const std::vector<std::optional<double>> values = single_values(subgroups);
        // Neighbours pair up across subgroup borders too, so 10 values give 9; the signed cast and
        // the max turn no values into 0.
        return {individuals_mr_chart(values, {}).sigma,
                std::max<std::int64_t>(static_cast<std::int64_t>(values.size()) - 1, 0)};
    }
    }
    return {};
}

} // namespace zeptrend::spc
