#ifndef TRD_AUTOCORRELATION_H
#define TRD_AUTOCORRELATION_H

#include <cstdint>

/* Sample autocorrelation r_k = c_k / S for k = 1 .. L of values[0 .. n-1]:
 *   m   = Sum x_i / n
 *   S   = Sum (x_i - m)^2                       over all n values
 *   c_k = Sum (x_i - m)(x_{i+k} - m)            over i = 0 .. n-k-1
 * L is max_lag, or n - 1 when max_lag >= n. Writes coefficients[0 .. L-1],
 * or nothing when n <= 2, S is zero or not a number, or L < 1. Sums are
 * double-doubles formed with error-free transformations, and each r_k is
 * rounded to double once. */
void trd_autocorrelation(const double *values, int32_t value_count, double *coefficients,
                         int32_t max_lag);

#endif
