#include "stats/autocorrelation.h"

#include "stats/compensated_kernels.h"
#include "stats/double_double.h"

#include <cstdint>

namespace {

using exact::binary_exponent;
using exact::Pair;
using exact::pair;
using exact::power_of_two;

/* Sum (scale x_i - centre) (compensated_kernels.h), and whether every
 * difference is exact. */
struct DeviationSum {
    Pair sum;
    bool exact;
};

DeviationSum deviation_sum(const double *x, int32_t n, double scale, double centre)
{
    trd_deviation_sums lanes;
    trd_compensated_kernels().deviation_sums(x, n, scale, centre, &lanes);
    Pair sum = pair(0.0);
    for (int j = 0; j < trd_lanes; ++j) {
        sum = sum + pair(lanes.hi[j]) + pair(lanes.lo[j]);
    }
    return {sum, lanes.exact != 0};
}

/* m = K + Sum (scale x_i - K) / n about K = scale x_0: equal values give
 * their own value exactly. */
Pair scaled_mean(const double *x, int32_t n, double scale)
{
    const double K = scale * x[0];
    return deviation_sum(x, n, scale, K).sum / pair(n) + pair(K);
}

/* The whole number nearest to v (ties to even): adding 2^52 with v's sign
 * leaves no bit below the units. Built from additions, since the Windows
 * DLL links no C runtime. */
double nearest_whole(double v)
{
    const double units = v < 0.0 ? -0x1p52 : 0x1p52;
    return __builtin_fabs(v) >= 0x1p52 ? v : (v + units) - units;
}

/* Lags are computed and stored this many at a time. */
constexpr int32_t lags_per_call = 128;

/* The lag sums of d_i = D_i - delta from those of D_i = scale x_i - centre:
 *   Sum_{i<n-k} d_i d_{i+k} = Sum D_i D_{i+k} - delta (2 T - B_k - E_k)
 *                             + (n - k) delta^2
 * with T = Sum D_i, B_k the sum of the first k D_i and E_k that of the last
 * k, taken for k = 0, 1, 2, ... in turn. */
class CentreCorrection {
public:
    CentreCorrection(const trd_centred_series &s, Pair delta, Pair T)
        : x_(s.x), n_(s.n), scale_(s.scale), centre_(s.mean.hi), delta_(delta),
          twice_T_(pair(2.0) * T)
    {
    }

    Pair next(Pair lag_sum)
    {
        const Pair corrected = lag_sum - delta_ * (twice_T_ - first_ - last_) +
                               pair(static_cast<double>(n_ - k_)) * delta_ * delta_;
        first_ = first_ + pair(scale_ * x_[k_] - centre_);
        last_ = last_ + pair(scale_ * x_[n_ - 1 - k_] - centre_);
        ++k_;
        return corrected;
    }

private:
    const double *x_;
    int32_t n_;
    double scale_;
    double centre_;
    Pair delta_;
    Pair twice_T_;
    Pair first_ = pair(0.0);
    Pair last_ = pair(0.0);
    int32_t k_ = 0;
};

} // namespace

/* r_k = c_k / S with every sum a double-double of error-free
 * transformations, each r_k rounded once. The series is first scaled by a
 * power of two (exact) that brings its deviations from the mean near 1, so
 * that a series near 1e-300 or 1e300 gives the coefficients of the same
 * series near 1, and no product overflows or underflows. The lag sums are
 * Dot2 sums of the deviations (compensated_kernels.h), several lags per pass
 * over the series; the passes that find the scale and the mean run on the
 * vector kernels as well. */
void trd_autocorrelation(const double *values, int32_t value_count, double *coefficients,
                         int32_t max_lag)
{
    const int32_t n = value_count;
    if (n <= 2) {
        return;
    }
    // S is NaN exactly when the series holds a NaN or an infinity, and 0
    // exactly when it is constant.
    const trd_kernel_table &kernels = trd_compensated_kernels();
    const double largest = kernels.largest_deviation(values, n, 1.0, 0.0);
    if (!(largest > 0.0)) {
        return;
    }
    const double first_scale = power_of_two(-binary_exponent(largest));
    const Pair m = scaled_mean(values, n, first_scale);
    const double spread = kernels.largest_deviation(values, n, first_scale, m.hi);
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
    // About the multiple of 2^e nearest to the mean (for data away from
    // zero, or about zero, commonly so) the deviations are exact doubles:
    // the lag sums then skip their low parts, and the lag sums about the
    // mean follow from theirs (CentreCorrection). Otherwise the deviations
    // from the mean are double-doubles.
    const Pair M{m.hi * rescale, m.lo * rescale};
    const double centre = power_of_two(e) * nearest_whole(M.hi * power_of_two(-e));
    const DeviationSum about_centre = deviation_sum(values, n, scale, centre);
    const bool exact = about_centre.exact;
    const trd_centred_series series{values,
                                    n,
                                    scale,
                                    exact ? trd_split_value{centre, 0.0}
                                          : trd_split_value{M.hi, M.lo},
                                    power_of_two(omega_exponent),
                                    exact};
    const Pair delta = exact ? pair(M.hi - centre) + pair(M.lo) : pair(0.0);
    CentreCorrection correction(series, delta, exact ? about_centre.sum : pair(0.0));

    trd_split_value c[lags_per_call];
    Pair S = pair(0.0);
    for (int32_t k = 0; k <= lag_limit; k += lags_per_call) {
        const int32_t count = lag_limit + 1 - k < lags_per_call ? lag_limit + 1 - k : lags_per_call;
        kernels.lagged_products(&series, k, count, c);
        for (int32_t j = 0; j < count; ++j) {
            const Pair c_k = correction.next(Pair{c[j].hi, c[j].lo});
            if (k + j == 0) {
                S = c_k;
            } else {
                coefficients[k + j - 1] = exact::rounded(c_k / S);
            }
        }
    }
}
