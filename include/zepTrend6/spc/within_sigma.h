// The within-subgroup standard deviation of a capability study by each of
// its methods (Montgomery, sections 6.2 to 6.4), with the degrees of freedom
// its chi-square interval uses.
#ifndef ZEPTREND_SPC_WITHIN_SIGMA_H
#define ZEPTREND_SPC_WITHIN_SIGMA_H

#include "capability_study.h"
#include "chart_limits.h"
#include "sigma_estimate.h"

#include <optional>
#include <vector>

namespace zeptrend::spc {

// sigma_within of `subgroups` by `method`; sigma 0 when it cannot be formed.
// Subgroups of fewer than two values add nothing to pooled, range and sd;
// range and sd are the sigma of the X-bar-R and X-bar-S charts, the moving
// range that of the individuals chart over every value in order
// (chart_limits.h). degrees_of_freedom: d = sum (n_i - 1) for pooled, and the
// same for sd and range (their own are a little fewer: an approximation that
// errs on the narrow side); n - 1, the number of moving ranges, for
// moving_range.
// Every value of `subgroups`, subgroup after subgroup.
std::vector<double> values_in_order(const std::vector<std::vector<double>> &subgroups);

// Every value as a point of an individuals chart.
std::vector<std::optional<double>> single_values(const std::vector<std::vector<double>> &subgroups);

// The count, mean, range and sd of each subgroup, for the paired charts.
std::vector<SubgroupStatistics>
subgroup_statistics(const std::vector<std::vector<double>> &subgroups);

SigmaEstimate within_sigma(const std::vector<std::vector<double>> &subgroups, WithinSigma method);

} // namespace zeptrend::spc

#endif
