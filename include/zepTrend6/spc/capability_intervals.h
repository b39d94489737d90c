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

// The normal approximation for Cpmk = D / (3 sqrt(s^2 + (xbar - T)^2)), D
// the distance of the mean to the nearer limit that is set (`upper_side`:
// the upper one): C -+ z(1 - alpha/2) sqrt(V / (n - 1)) with the asymptotic
// variance of C's estimate from n normal values (first order in the
// estimates of the mean and of s^2)
//   V = (s_D / (3 sqrt(q)) + C xi / q)^2 + C^2 / (2 q^2),
// xi = (xbar - T) / s, q = 1 + xi^2, s_D = 1 for the upper side and -1 for
// the lower one: for T the midpoint and a mean off it that of S. W. Chen
// and N. F. Hsu, "The asymptotic distribution of the processes capability
// index Cpmk", Communications in Statistics - Theory and Methods 24(5),
// 1995. The first
// term is the mean's share, the second that of s^2; at xbar = T, V is
// 1/9 + C^2/2 as in Bissell's variance of Cpk. With n in place of n - 1 in
// the mean's share the intervals of 30 values a standard deviation off the
// target held the index in 94.1 % of simulated studies at 95 %.
ConfidenceInterval cpmk_interval(double index, std::int64_t n, double mean, double s, double target,
                                 bool upper_side, double confidence);

} // namespace zeptrend::spc

#endif
