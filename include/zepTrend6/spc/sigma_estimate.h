// Estimates of the process standard deviation sigma for control charts, as
// in D. C. Montgomery, Introduction to Statistical Quality Control (6th ed.,
// Wiley 2009), chapter 6. Their sums are compensated sums of exact terms
// and the figures are formed from them in double-double arithmetic, each
// rounded once.
#ifndef ZEPTREND_SIGMA_ESTIMATE_H
#define ZEPTREND_SIGMA_ESTIMATE_H

#include <cstdint>
#include <vector>

namespace zeptrend::spc {

// c4(m) = sqrt(2 / (m - 1)) * Gamma(m / 2) / Gamma((m - 1) / 2): E(s) = c4 sigma
// for the standard deviation s of m normal values (Montgomery, section 6.3);
// m >= 2.
double c4(double m);

// d2 for moving ranges of two consecutive values: E(MR) = d2 sigma
// (Montgomery, Appendix Table VI, n = 2).
inline constexpr double d2_of_two = 1.128;

struct SigmaEstimate {
    double sigma = 0.0;                  // 0 when it cannot be formed
    std::int64_t degrees_of_freedom = 0; // of the pooled variance; 0: none
};

// sigma from subgroups of variables data: the pooled within-subgroup standard
// deviation s_p = sqrt(sum (x_ij - xbar_i)^2 / d), d = sum (n_i - 1), made
// unbiased by c4(d + 1). Subgroups of fewer than two values add nothing.
SigmaEstimate pooled_sigma(const std::vector<std::vector<double>> &subgroups);

// sigma from individual values in time order: the average moving range
// MRbar = sum |x_i - x_(i-1)| / (n - 1) over d2 = 1.128 (Montgomery, section
// 6.4). degrees_of_freedom is n - 1, the number of moving ranges.
SigmaEstimate moving_range_sigma(const std::vector<double> &values);

// The mean of every value of every subgroup: the centre line.
double grand_mean(const std::vector<std::vector<double>> &subgroups);

} // namespace zeptrend::spc

#endif
