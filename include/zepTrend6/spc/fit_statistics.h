// Figures of a least-squares line that the library's record does not hold,
// formed from what it does hold and from the residuals it writes.
#ifndef ZEPTREND_FIT_STATISTICS_H
#define ZEPTREND_FIT_STATISTICS_H

#include <cstdint>
#include <optional>
#include <vector>

namespace zeptrend::spc {

// The Durbin-Watson statistic d = sum (e_i - e_(i-1))^2 / sum e_i^2 (J. Durbin
// and G. S. Watson, Biometrika 37, 1950), e_(i-1) being the residual of the
// included row before row i, excluded rows skipped: the figure that a
// statistics package gives for the line fitted to the included rows alone.
// Nothing when sum e_i^2 is 0.
std::optional<double> durbin_watson_d(const std::vector<double> &residuals,
                                      const std::vector<std::int32_t> &include_flags);

// The two-sided p-value P(|T| >= |t|) of Student's t with `degrees_of_freedom`
// (>= 1) degrees of freedom: the probability that a coefficient's t-ratio is
// at least this far from 0 when the coefficient is 0.
double two_sided_t_probability(double t, std::int64_t degrees_of_freedom);

// The adjusted coefficient of determination 1 - (1 - R^2) (n - 1) / (n - 2)
// of a line through n >= 3 points, which has two coefficients.
double adjusted_r_squared(double r_squared, std::int64_t n);

} // namespace zeptrend::spc

#endif
