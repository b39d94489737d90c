#include "stats/autocorrelation.h"

namespace {

long double series_mean(const double *x, int32_t n)
{
    long double sum = 0.0L;
    for (int32_t i = 0; i < n; ++i) {
        sum += x[i];
    }
    return sum / static_cast<long double>(n);
}

/* c_k; with k = 0 it is S. Deviations are recomputed from the values rather
 * than kept, so no memory beyond these scalars is needed. */
long double lagged_sum_of_products(const double *x, int32_t n, int32_t k, long double m)
{
    long double c_k = 0.0L;
    for (int32_t i = 0; i + k < n; ++i) {
        c_k += (x[i] - m) * (x[i + k] - m);
    }
    return c_k;
}

} // namespace

void trd_autocorrelation(const double *values, int32_t value_count, double *coefficients,
                         int32_t max_lag)
{
    const int32_t n = value_count;
    if (n <= 2) {
        return;
    }
    const long double m = series_mean(values, n);
    const int32_t lag_limit = max_lag >= n ? n - 1 : max_lag;
    const long double S = lagged_sum_of_products(values, n, 0, m);
    // S is NaN exactly when the series holds a NaN or an infinity.
    if (S == 0.0L || S != S) {
        return;
    }
    if (lag_limit < 1) {
        return;
    }
    for (int32_t k = 1; k <= lag_limit; ++k) {
        coefficients[k - 1] = static_cast<double>(lagged_sum_of_products(values, n, k, m) / S);
    }
}
