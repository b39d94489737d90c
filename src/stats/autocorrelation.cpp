#include "stats/autocorrelation.h"

#include "stats/compensated_kernels.h"
#include "stats/double_double.h"

#include <cstdint>

namespace {

using exact::Pair;
using exact::binary_exponent;
using exact::pair;
using exact::power_of_two;

constexpr double largest_double = 1.7976931348623157e308;

/* The largest |x_i|, or a negative number when the series holds a NaN or an
 * infinity. */
double largest_magnitude(const double *x, int32_t n)
{
    double largest = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double a = __builtin_fabs(x[i]);
        if (!(a <= largest_double)) {
            return -1.0;
        }
        largest = a > largest ? a : largest;
    }
    return largest;
}

/* m = K + Sum (scale x_i - K) / n about K = scale x_0: each difference is
 * split exactly by TwoSum and the parts summed by Sum2 (Ogita, Rump and
 * Oishi 2005) in four interleaved sums; equal values give their own value
 * exactly. */
Pair scaled_mean(const double *x, int32_t n, double scale)
{
    const double K = scale * x[0];
    double s[trd_lanes] = {};
    double c[trd_lanes] = {};
    for (int32_t i = 0; i < n; ++i) {
        const int j = i % trd_lanes;
        double t;
        const double d = exact::two_sum(scale * x[i], -K, t);
        double e;
        s[j] = exact::two_sum(s[j], d, e);
        c[j] = c[j] + (e + t);
    }
    Pair sum = pair(0.0);
    for (int j = 0; j < trd_lanes; ++j) {
        sum = sum + pair(s[j]) + pair(c[j]);
    }
    return sum / pair(n) + pair(K);
}

/* The largest |fl(scale x_i - m.hi)|: 0 exactly when the series is constant. */
double largest_deviation(const double *x, int32_t n, double scale, Pair m)
{
    double largest = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double a = __builtin_fabs(scale * x[i] - m.hi);
        largest = a > largest ? a : largest;
    }
    return largest;
}

/* Lags are computed and stored this many at a time. */
constexpr int32_t lags_per_call = 128;

} // namespace

/* r_k = c_k / S with every sum a double-double of error-free
 * transformations, each r_k rounded once. The series is first scaled by a
 * power of two (exact) that brings its deviations from the mean near 1, so
 * that a series near 1e-300 or 1e300 gives the coefficients of the same
 * series near 1, and no product overflows or underflows. The lag sums are
 * Dot2 sums of the double-double deviations (compensated_kernels.h), several
 * lags per pass over the series. */
void trd_autocorrelation(const double *values, int32_t value_count, double *coefficients,
                         int32_t max_lag)
{
    const int32_t n = value_count;
    if (n <= 2) {
        return;
    }
    // S is NaN exactly when the series holds a NaN or an infinity, and 0
    // exactly when it is constant.
    const double largest = largest_magnitude(values, n);
    if (!(largest > 0.0)) {
        return;
    }
    const double first_scale = power_of_two(-binary_exponent(largest));
    const Pair m = scaled_mean(values, n, first_scale);
    const double spread = largest_deviation(values, n, first_scale, m);
    if (spread == 0.0) {
        return;
    }
    const int32_t lag_limit = max_lag >= n ? n - 1 : max_lag;
    if (lag_limit < 1) {
        return;
    }
    const double scale = power_of_two(-binary_exponent(largest) - binary_exponent(spread));
    const double rescale = scale / first_scale;
    // The scaled deviations lie below 2^(e + 1): e is 0 but for a series of
    // subnormal numbers, which no double scale brings near 1. omega is at
    // least 8 n 2^(2 e), so that every product D_i D_j and partial sum stays
    // far below it.
    const int e = binary_exponent(spread * rescale);
    int omega_exponent = 3 + 2 * e;
    for (int64_t reach = 1; reach < n; reach *= 2) {
        ++omega_exponent;
    }
    const trd_centred_series series{values, n, scale, {m.hi * rescale, m.lo * rescale},
                                    power_of_two(omega_exponent)};
    const trd_kernel_table &kernels = trd_compensated_kernels();

    trd_split_value c[lags_per_call];
    Pair S = pair(0.0);
    for (int32_t k = 0; k <= lag_limit; k += lags_per_call) {
        const int32_t count = lag_limit + 1 - k < lags_per_call ? lag_limit + 1 - k : lags_per_call;
        kernels.lagged_products(&series, k, count, c);
        for (int32_t j = 0; j < count; ++j) {
            const Pair c_k{c[j].hi, c[j].lo};
            if (k + j == 0) {
                S = c_k;
            } else {
                coefficients[k + j - 1] = exact::rounded(c_k / S);
            }
        }
    }
}
