// The constants of Shewhart charts for subgroups of n normal values, from
// their definitions rather than from a printed table (D. C. Montgomery,
// Introduction to Statistical Quality Control, 6th ed., Wiley 2009, Appendix
// Table VI, and section 6.2): d2 and d3 are the mean and the standard
// deviation of the range of n standard normal values, c4 (sigma_estimate.h)
// the mean of their standard deviation; D3, D4, B3 and B4 are the factors
// of the 3-sigma limits of R and S about R-bar and S-bar.
#ifndef ZEPTREND_SPC_CHART_CONSTANTS_H
#define ZEPTREND_SPC_CHART_CONSTANTS_H

namespace zeptrend::spc {

// E(W) / sigma for the range W of n >= 2 normal values:
// d2 = integral over x of 1 - Phi(x)^n - (1 - Phi(x))^n.
double d2(int n);

// sd(W) / sigma: d3^2 = E(W^2) - d2^2, E(W^2) = 2 times the integral over
// x < y of P(min <= x, max >= y) = 1 - Phi(y)^n - (1 - Phi(x))^n
// + (Phi(y) - Phi(x))^n.
double d3(int n);

// The R chart's limits over R-bar: max(0, 1 - 3 d3 / d2) and 1 + 3 d3 / d2.
double D3(int n);
double D4(int n);

// The S chart's limits over S-bar: max(0, 1 - 3 sqrt(1 - c4^2) / c4) and
// 1 + 3 sqrt(1 - c4^2) / c4.
double B3(int n);
double B4(int n);

} // namespace zeptrend::spc

#endif
