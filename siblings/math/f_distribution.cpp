/* ComputeFProbability and ComputeFCriticalValue of the reference math
 * library, on the F distribution of Boost.Math.
 *
 * ComputeFProbability(d1, d2, f) is the upper-tail probability P(F >= f) of
 * the F distribution with d1 and d2 degrees of freedom, the "Prob > F" of an
 * analysis-of-variance table:
 *   - NaN when d1 or d2 is not a number above 0 and at most 1e10, or f is
 *     NaN. Far beyond any count of 32-bit points, 1e10 bounds the range in
 *     which Boost's incomplete beta function is both accurate and quick
 *     (with both degrees of freedom near 1e30 it ran for minutes and
 *     answered more than 1);
 *   - 1.0 when f <= 0 (the whole distribution lies at or above it);
 *   - 0.0 when f is +infinity.
 *
 * ComputeFCriticalValue(level, d1, d2) is the F value that the share
 * `level` of the distribution lies below, so that P(F >= value) = 1 - level.
 * A level below 1 is a fraction (0.95); a level from 1 up to 100 is a
 * percentage (95 means 0.95, and 1 means 0.01):
 *   - 0.0 when d1 <= 0 or d2 <= 0, when level <= 0 or level >= 100, or when
 *     level is NaN.
 *
 * No exception leaves either function: Boost's errors are turned into
 * return values by the policy below (NaN for a domain error, infinity for an
 * overflow), and anything thrown all the same gives NaN.
 */
#include "host/math_library.h"

#include <boost/math/distributions/fisher_f.hpp>

#include <cmath>
#include <limits>

namespace {

using namespace boost::math::policies;

using quiet_policy = policy<domain_error<ignore_error>, pole_error<ignore_error>,
                            overflow_error<ignore_error>, underflow_error<ignore_error>,
                            denorm_error<ignore_error>, evaluation_error<ignore_error>,
                            rounding_error<ignore_error>, indeterminate_result_error<ignore_error>>;

using f_distribution = boost::math::fisher_f_distribution<double, quiet_policy>;

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

constexpr double max_degrees_of_freedom = 1e10;

bool is_degrees_of_freedom(double df) { return df > 0.0 && df <= max_degrees_of_freedom; }

double upper_tail_probability(double d1, double d2, double f)
{
    if (!is_degrees_of_freedom(d1) || !is_degrees_of_freedom(d2) || std::isnan(f)) {
        return not_a_number;
    }
    if (f <= 0.0) {
        return 1.0;
    }
    if (std::isinf(f)) {
        return 0.0;
    }
    return boost::math::cdf(boost::math::complement(f_distribution(d1, d2), f));
}

double critical_value(double level, int32_t d1, int32_t d2)
{
    if (d1 <= 0 || d2 <= 0 || !(level > 0.0 && level < 100.0)) {
        return 0.0;
    }
    const double p = level < 1.0 ? level : level / 100.0;
    return boost::math::quantile(f_distribution(d1, d2), p);
}

} // namespace

ZEP_HOST_EXTERN double ZEP_HOST_CALL ComputeFProbability(double df_numerator, double df_denominator,
                                                         double f_value)
{
    try {
        return upper_tail_probability(df_numerator, df_denominator, f_value);
    } catch (...) {
        return not_a_number;
    }
}

ZEP_HOST_EXTERN double ZEP_HOST_CALL ComputeFCriticalValue(double confidence_level,
                                                           int32_t df_numerator,
                                                           int32_t df_denominator)
{
    try {
        return critical_value(confidence_level, df_numerator, df_denominator);
    } catch (...) {
        return not_a_number;
    }
}
