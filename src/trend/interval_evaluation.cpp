#include "trend/interval_evaluation.h"

#include "host/capability_library.h"
#include "stats/double_double.h"
#include "trend/running_range.h"
#include "trend/trend_constants.h"

#include <cmath>
#include <limits>

namespace {

using exact::Pair;

using capability_operation = double(ZEP_HOST_CALL *)(double, double, double, int32_t, double,
                                                     double);

/* The fewest values from which a standard deviation is formed. */
constexpr int32_t spread_minimum_count = OLMTRD_SPREAD_MINIMUM_COUNT;

/* The capability library's operation behind a capability code, or null for
 * any other code. Code 4 takes F (ordinal 190), the codes after it C to E. */
capability_operation capability_operation_for(int32_t statistic_code)
{
    switch (statistic_code) {
    case OLMTRD_STAT_CAPABILITY_A:
        return ComputeCapabilityIndexA;
    case OLMTRD_STAT_CAPABILITY_B:
        return ComputeCapabilityIndexB;
    case OLMTRD_STAT_CAPABILITY_F:
        return ComputeCapabilityIndexF;
    case OLMTRD_STAT_CAPABILITY_C:
        return ComputeCapabilityIndexC;
    case OLMTRD_STAT_CAPABILITY_D:
        return ComputeCapabilityIndexD;
    case OLMTRD_STAT_CAPABILITY_E:
        return ComputeCapabilityIndexE;
    default:
        return nullptr;
    }
}

/* Codes whose result is a quotient by n: with no values they leave the
 * slot as it was. */
bool is_quotient_code(int32_t statistic_code)
{
    return statistic_code == OLMTRD_STAT_MEAN || trd_is_percent_code(statistic_code);
}

/* The larger of two magnitudes. */
double larger(double a, double b) { return a > b ? a : b; }

/* The exponent e with 2^e <= v < 2^(e+1) for v > 0; 0 for v = 0. */
int exponent_of(double v) { return v > 0.0 ? exact::binary_exponent(v) : 0; }

/* a 2^k, exact but for parts that fall below the normal doubles. */
Pair times_power_of_two(Pair a, int k)
{
    return {exact::times_power_of_two(a.hi, k), exact::times_power_of_two(a.lo, k)};
}

/* A compensated sum s + c as a normalised double-double, times 2^k. The
 * evaluation scales the sums so that their largest part lies near 1:
 * Dekker's product is exact only well below 2^996, and the n - J zeros add
 * (n - J) K^2, which may pass the largest double where K does not. */
Pair scaled(trd_compensated_sum sum, int k) { return times_power_of_two(exact::value_of(sum), k); }

/* The count's zeros: n - J (negative when more values were summed than
 * counted). */
Pair zeros_of(int32_t n, const trd_interval_sums &sums)
{
    return exact::pair(static_cast<double>(n) - sums.summed_count);
}

/* s of n >= 2 values from their sums about K, with the zeros (deviations
 * of -K each) added:
 *   T1 = S1 - (n - J) K,   T2 = S2 + (n - J) K^2,
 *   s = sqrt((T2 - T1 (T1 / n)) / (n - 1)),
 * the divisor n (n - 1) form reduced by n, in double-double arithmetic on
 * the sums times 2^-e, 2^e the size of the largest of |K| (only when zeros
 * are counted), |S1| and sqrt(S2). A difference T2 - T1 (T1 / n) that the
 * sums make negative gives NaN. Sums that are not finite give what the
 * plain sums give: NaN when S1 is not finite, else S2 (+inf when squares
 * passed the largest double). */
double std_dev_of(int32_t n, const trd_interval_sums &sums)
{
    if (!std::isfinite(sums.S1.s)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (!std::isfinite(sums.S2.s)) {
        return sums.S2.s;
    }
    const Pair zeros = zeros_of(n, sums);
    const double K_size = zeros.hi != 0.0 ? std::fabs(sums.shift) : 0.0;
    const int e = exponent_of(larger(K_size, larger(std::fabs(sums.S1.s), std::sqrt(sums.S2.s))));
    const Pair K = exact::pair(exact::times_power_of_two(sums.shift, -e));
    const Pair T1 = scaled(sums.S1, -e) - zeros * K;
    const Pair T2 = times_power_of_two(scaled(sums.S2, -e), -e) + zeros * K * K;
    const Pair count = exact::pair(static_cast<double>(n));
    const Pair variance = (T2 - T1 * (T1 / count)) / (count - exact::pair(1.0));
    return exact::times_power_of_two(exact::rounded(exact::sqrt(variance)), e);
}

/* Result of codes 1 to 7: from n >= 3 values the mean m and the standard
 * deviation s (trd_interval_mean, std_dev_of). Code 1 gives s; a capability
 * code gives its operation's index of (capability_parameters,
 * characteristic_flags, m, s), unchanged. 0.0 with fewer values, or when s
 * is not positive: all values equal, or a difference that rounding made
 * negative (s NaN); the capability library is then not asked. */
double spread_result(int32_t statistic_code, int32_t n, const trd_interval_sums &sums,
                     const DB_CHARACTERISTIC_RECORD *characteristic)
{
    if (n < spread_minimum_count) {
        return 0.0;
    }
    const double s = std_dev_of(n, sums);
    if (!(s > 0.0)) {
        return 0.0;
    }
    const capability_operation index = capability_operation_for(statistic_code);
    if (index == nullptr) {
        return s;
    }
    const double m = trd_interval_mean(n, sums);
    const double *p = characteristic->capability_parameters;
    return index(p[0], p[1], p[2], characteristic->characteristic_flags, m, s);
}

/* The interval's result for n >= 1. The percentages are carried in long
 * double and rounded to double once, here. */
double interval_result(int32_t statistic_code, int32_t value_count, const trd_interval_sums &sums,
                       const DB_CHARACTERISTIC_RECORD *characteristic)
{
    if (statistic_code == OLMTRD_STAT_MEAN) {
        return trd_interval_mean(value_count, sums);
    }
    if (trd_is_spread_code(statistic_code)) {
        return spread_result(statistic_code, value_count, sums, characteristic);
    }
    const long double n = value_count;
    const long double S1 = sums.S1.s;
    if (statistic_code == OLMTRD_STAT_PERCENT_COMPLEMENT) {
        return static_cast<double>((1.0L - S1 / n) * 100.0L);
    }
    if (trd_is_percent_code(statistic_code)) {
        return static_cast<double>((S1 / n) * 100.0L);
    }
    /* Codes 10 and 11, whose elements the driver stores itself, and every
     * code outside 0 to 12. */
    return 0.0;
}

} // namespace

/* A value that is not finite makes the interval's sums not finite whatever
 * the shift, so it is not taken as K: K stays finite, and the zeros of the
 * count stay zeros. */
void trd_add_to_sums(trd_interval_sums &sums, double x)
{
    if (sums.summed_count == 0) {
        sums.shift = std::isfinite(x) ? x : 0.0;
    }
    exact::add_deviation(sums.S1, sums.S2, x, sums.shift);
    ++sums.summed_count;
}

/* m = K + (S1 - (n - J) K) / n in double-double arithmetic on the sums
 * times 2^-e, 2^e the size of the larger of |K| and |S1|. */
double trd_interval_mean(int32_t n, const trd_interval_sums &sums)
{
    if (!std::isfinite(sums.S1.s)) {
        return sums.S1.s;
    }
    const int e = exponent_of(larger(std::fabs(sums.shift), std::fabs(sums.S1.s)));
    const Pair K = exact::pair(exact::times_power_of_two(sums.shift, -e));
    const Pair T1 = scaled(sums.S1, -e) - zeros_of(n, sums) * K;
    const Pair m = K + T1 / exact::pair(static_cast<double>(n));
    return exact::times_power_of_two(exact::rounded(m), e);
}

void trd_evaluate_interval(double *results, int32_t interval_index, int32_t statistic_code,
                           int32_t value_count, const trd_interval_sums &sums,
                           const DB_CHARACTERISTIC_RECORD *characteristic)
{
    double &slot = results[interval_index];
    if (value_count < 1) {
        if (!is_quotient_code(statistic_code)) {
            slot = 0.0;
        }
        return;
    }
    slot = interval_result(statistic_code, value_count, sums, characteristic);
    trd_range_add(slot);
}
