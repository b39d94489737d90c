/* ComputeMean and ComputeStandardDeviation of the reference math library.
 *
 *   ComputeMean(x, n)              = Sum x_i / n;                 0.0 when n < 1
 *   ComputeStandardDeviation(x, n) = sqrt(Sum (x_i - m)^2 / (n - 1)),
 *                                    m the mean;                  0.0 when n < 2
 *
 * Both read x[0 .. n-1] and nothing when they answer 0.0. The deviations are
 * taken from the mean in a second pass (no "sum of squares minus square of
 * sums"), and the sums are carried in long double, so values far from zero
 * keep their digits. A NaN or an infinity among the values gives a NaN or
 * an infinity, as the arithmetic does.
 */
#include "host/math_library.h"

#include <cmath>

namespace {

long double mean_of(const double *x, int32_t n)
{
    long double sum = 0.0L;
    for (int32_t i = 0; i < n; ++i) {
        sum += x[i];
    }
    return sum / static_cast<long double>(n);
}

} // namespace

ZEP_HOST_EXTERN double ZEP_HOST_CALL ComputeMean(const double *values, int32_t count)
{
    if (count < 1) {
        return 0.0;
    }
    return static_cast<double>(mean_of(values, count));
}

ZEP_HOST_EXTERN double ZEP_HOST_CALL ComputeStandardDeviation(const double *values, int32_t count)
{
    if (count < 2) {
        return 0.0;
    }
    const long double m = mean_of(values, count);
    long double S = 0.0L;
    for (int32_t i = 0; i < count; ++i) {
        const long double d = values[i] - m;
        S += d * d;
    }
    return static_cast<double>(std::sqrt(S / static_cast<long double>(count - 1)));
}
