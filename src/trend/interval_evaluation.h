#ifndef TRD_INTERVAL_EVALUATION_H
#define TRD_INTERVAL_EVALUATION_H

#include "zepTrend6.h"

#include <cstdint>

/* Turns a finished interval's count n, sum S1 and sum of squares S2 into its
 * result for `statistic_code`, writes it to results[interval_index] and adds
 * it to the running range:
 *   0        S1 / n
 *   1        s = sqrt((n S2 - S1^2) / (n (n - 1))), 0.0 unless n >= 3, s > 0
 *   2 .. 7   the capability library's index of (capability_parameters,
 *            characteristic_flags, m = S1 / n, s), stored as it comes; 0.0
 *            under code 1's rules, and then the library is not called.
 *            Codes 2, 3, 4, 5, 6, 7 call A, B, F, C, D, E
 *   8, 9     100 S1 / n
 *   12       100 (1 - S1 / n)
 *   other    0.0 (codes 10 and 11 included)
 * With n < 1 codes 0, 8, 9 and 12 write nothing, every other code writes
 * 0.0, and the running range is not touched. m and s, and the results of
 * codes 0, 8, 9 and 12, are rounded to double once. `characteristic` is
 * read only for codes 2 to 7 and may be null for the others. */
void trd_evaluate_interval(double *results, int32_t interval_index, int32_t statistic_code,
                           int32_t value_count, double value_sum, double value_sum_sq,
                           const DB_CHARACTERISTIC_RECORD *characteristic);

#endif
