#ifndef TRD_INTERVAL_EVALUATION_H
#define TRD_INTERVAL_EVALUATION_H

#include "zepTrend6.h"

#include "stats/compensated_sum.h"

#include <cstdint>

/* The sums of the open interval. For codes 0 to 7 they are kept about a
 * shift K, the first value summed (or 0 when that is not finite):
 *   S1 = Sum (x - K),  S2 = Sum (x - K)^2  over the J values summed,
 * each deviation x - K and its square taken exactly into compensated sums
 * (exact::add_deviation). Far from zero the plain sums Sum x and
 * Sum x^2 agree in almost every digit, and the spread formed from them is
 * rounding noise; about K it keeps its digits. For codes 8, 9 and 12, S1.s
 * is the plain sum of the counted shares and K is 0. */
struct trd_interval_sums {
    double shift = 0.0;       /* K */
    int32_t summed_count = 0; /* J */
    trd_compensated_sum S1;
    trd_compensated_sum S2;
};

/* Adds the value x to the sums of codes 0 to 7. */
void trd_add_to_sums(trd_interval_sums &sums, double x);

/* The mean of n values of which `sums` holds the J summed, the other n - J
 * counting as zeros: K + (S1 - (n - J) K) / n, correctly rounded but for a
 * few units of 2^-106. A sum that is not finite gives what the plain sum
 * gives: +-inf or NaN. n >= 1. */
double trd_interval_mean(int32_t n, const trd_interval_sums &sums);

/* Turns a finished interval's count n and sums into its result for
 * `statistic_code`, writes it to results[interval_index] and adds it to the
 * running range. With the plain sums P1 = J K + S1 and P2 = Sum x^2:
 *   0        m = P1 / n
 *   1        s = sqrt((n P2 - P1^2) / (n (n - 1))), 0.0 unless n >= 3, s > 0
 *   2 .. 7   the capability library's index of (capability_parameters,
 *            characteristic_flags, m, s), stored as it comes; 0.0 under
 *            code 1's rules, and then the library is not called.
 *            Codes 2, 3, 4, 5, 6, 7 call A, B, F, C, D, E
 *   8, 9     100 S1 / n
 *   12       100 (1 - S1 / n)
 *   other    0.0 (codes 10 and 11 included)
 * m and s are formed from the shifted sums, the same in exact arithmetic,
 * in double-double arithmetic: each is the exact figure of the values
 * summed rounded once, but for a few units of 2^-106; sums that are not
 * finite give what the plain sums give. With n < 1 codes 0, 8, 9 and 12
 * write nothing, every other code writes 0.0, and the running range is not
 * touched. The results of codes 8, 9 and 12 are rounded to double once.
 * `characteristic` is read only for codes 2 to 7 and may be null for the
 * others. */
void trd_evaluate_interval(double *results, int32_t interval_index, int32_t statistic_code,
                           int32_t value_count, const trd_interval_sums &sums,
                           const DB_CHARACTERISTIC_RECORD *characteristic);

#endif
