// The Anderson-Darling test of normality with the mean and the variance
// estimated from the values (T. W. Anderson and D. A. Darling, JASA 49, 1954;
// R. B. D'Agostino and M. A. Stephens, Goodness-of-Fit Techniques, Dekker
// 1986, section 4.8).
#ifndef ZEPTREND_SPC_ANDERSON_DARLING_H
#define ZEPTREND_SPC_ANDERSON_DARLING_H

#include "capability_study.h"

#include <optional>
#include <vector>

namespace zeptrend::spc {

// A^2 = -n - (1/n) sum_i (2i - 1) [ln F(z_(i)) + ln(1 - F(z_(n+1-i)))], z_(i) the
// ordered values standardised by their mean and sample standard deviation
// (n - 1), F the standard normal distribution; the p-value of
// A*^2 = A^2 (1 + 0.75/n + 2.25/n^2) from D'Agostino and Stephens' Table 4.9.
// Nothing for fewer than three values or values all equal.
std::optional<NormalityTest> anderson_darling(std::vector<double> values);

// The p-value of the adjusted statistic A*^2, by D'Agostino and Stephens'
// four pieces; it does not rise again for A*^2 beyond the least value of the
// upper piece.
double anderson_darling_p_value(double adjusted_a2);

} // namespace zeptrend::spc

#endif
