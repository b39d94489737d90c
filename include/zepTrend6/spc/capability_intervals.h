// Two-sided confidence intervals of capability indices estimated from n
// normal values, at the level `confidence` (a fraction above 0 and below 1,
// alpha = 1 - confidence).
#ifndef ZEPTREND_SPC_CAPABILITY_INTERVALS_H
#define ZEPTREND_SPC_CAPABILITY_INTERVALS_H

#include <cstdint>

namespace zeptrend::spc {

struct ConfidenceInterval {
    double lower = 0.0;
    double upper = 0.0;
};

// An index inversely proportional to a standard deviation whose square has
// nu s^2 / sigma^2 distributed as chi-square with nu degrees of freedom (Cp,
// Pp): C sqrt(chi2(alpha/2; nu) / nu) to C sqrt(chi2(1 - alpha/2; nu) / nu),
// chi2(p; nu) the p-quantile (Montgomery, section 8.3.4). nu > 0 need not be
// a whole number.
ConfidenceInterval chi_square_interval(double index, double nu, double confidence);

// Bissell's normal approximation for Cpk, and alike for Cpu, Cpl and their
// overall forms: C -+ z(1 - alpha/2) sqrt(1 / (9 n) + C^2 / (2 nu)), n the
// number of values behind the mean, nu the degrees of freedom of the
// standard deviation (A. F. Bissell, "How reliable is your capability
// index?", Applied Statistics 39, 1990, 331-340, where nu = n - 1). For a
// sigma pooled within subgroups nu is its own d = sum (n_i - 1): with n - 1
// the intervals of Cpk held the index in 92 % of simulated studies at 95 %.
ConfidenceInterval bissell_interval(double index, std::int64_t n, double nu, double confidence);

// The degrees of freedom of Boyles' chi-square interval for Cpm:
// nu = n (1 + a^2)^2 / (1 + 2 a^2), a = (xbar - T) / s (R. A. Boyles, "The
// Taguchi capability index", Journal of Quality Technology 23, 1991, 17-26).
// The interval is chi_square_interval(Cpm, nu, confidence).
double boyles_degrees_of_freedom(std::int64_t n, double mean, double s, double target);

} // namespace zeptrend::spc

#endif
