#include "trend/interval_evaluation.h"

#include "host/capability_library.h"
#include "trend/running_range.h"
#include "trend/trend_constants.h"

#include <cmath>

namespace {

using capability_operation = double(ZEP_HOST_CALL *)(double, double, double, int32_t, double,
                                                     double);

/* The fewest values from which a standard deviation is formed. */
constexpr int32_t spread_minimum_count = OLMTRD_SPREAD_MINIMUM_COUNT;

/* The capability library's operation behind a capability code, or null for
 * any other code. Code 4 takes F (ordinal 190), the codes after it C to E. */
capability_operation capability_operation_for(int32_t statistic_code)
{
    switch (statistic_code) {
    case OLMTRD_STAT_CAPABILITY_A: return ComputeCapabilityIndexA;
    case OLMTRD_STAT_CAPABILITY_B: return ComputeCapabilityIndexB;
    case OLMTRD_STAT_CAPABILITY_F: return ComputeCapabilityIndexF;
    case OLMTRD_STAT_CAPABILITY_C: return ComputeCapabilityIndexC;
    case OLMTRD_STAT_CAPABILITY_D: return ComputeCapabilityIndexD;
    case OLMTRD_STAT_CAPABILITY_E: return ComputeCapabilityIndexE;
    default: return nullptr;
    }
}

/* Codes whose result is a quotient by n: with no values they leave the
 * slot as it was. */
bool is_quotient_code(int32_t statistic_code)
{
    return statistic_code == OLMTRD_STAT_MEAN || trd_is_percent_code(statistic_code);
}

/* The shifted sums over all n values that the interval counts. A count
 * above the J values summed (a stored count that includes values the
 * filter left out) adds n - J zeros, as the plain sums do: each a deviation
 * of -K. */
struct CountedSums {
    long double n;
    long double K;
    long double S1;
    long double S2;
};

CountedSums counted_sums(int32_t value_count, const trd_interval_sums &sums)
{
    const long double n = value_count;
    const long double K = sums.shift;
    const long double zeros = n - sums.summed_count;
    return {n, K, sums.sum - zeros * K, sums.sum_sq + zeros * K * K};
}

/* m = K + S1 / n. */
long double mean_of(const CountedSums &c)
{
    return c.K + c.S1 / c.n;
}

/* Result of codes 1 to 7: from n >= 3 values,
 *   m = K + S1 / n,   s = sqrt((n S2 - S1^2) / (n (n - 1))),
 * each rounded to double once. Code 1 gives s; a capability code gives its
 * operation's index of (capability_parameters, characteristic_flags, m, s),
 * unchanged. 0.0 with fewer values, or when s is not positive: all values
 * equal, or a difference n S2 - S1^2 that rounding made negative (s NaN);
 * the capability library is then not asked. */
double spread_result(int32_t statistic_code, const CountedSums &c,
                     const DB_CHARACTERISTIC_RECORD *characteristic)
{
    if (c.n < spread_minimum_count) {
        return 0.0;
    }
    const double m = static_cast<double>(mean_of(c));
    const double s =
        static_cast<double>(std::sqrt((c.n * c.S2 - c.S1 * c.S1) / (c.n * (c.n - 1.0L))));
    if (!(s > 0.0)) {
        return 0.0;
    }
    const capability_operation index = capability_operation_for(statistic_code);
    if (index == nullptr) {
        return s;
    }
    const double *p = characteristic->capability_parameters;
    return index(p[0], p[1], p[2], characteristic->characteristic_flags, m, s);
}

/* The interval's result for n >= 1. The quotients and products are carried
 * in long double and rounded to double once, here. */
double interval_result(int32_t statistic_code, int32_t value_count,
                       const trd_interval_sums &sums,
                       const DB_CHARACTERISTIC_RECORD *characteristic)
{
    const CountedSums counted = counted_sums(value_count, sums);
    if (statistic_code == OLMTRD_STAT_MEAN) {
        return static_cast<double>(mean_of(counted));
    }
    if (trd_is_spread_code(statistic_code)) {
        return spread_result(statistic_code, counted, characteristic);
    }
    const long double n = value_count;
    const long double S1 = sums.sum;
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
 * the shift, so it is not taken as K: K stays finite, and the zeros of
 * counted_sums stay zeros. */
void trd_add_to_sums(trd_interval_sums &sums, double x)
{
    if (sums.summed_count == 0) {
        sums.shift = std::isfinite(x) ? x : 0.0;
    }
    const double d = x - sums.shift;
    sums.sum += d;
    sums.sum_sq += d * d;
    ++sums.summed_count;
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
