#ifndef TRD_REGRESSION_H
#define TRD_REGRESSION_H

#include "zepTrend6.h"

#include <cstdint>

/* Least-squares line y = a + b x through the points whose flag is nonzero,
 * with its analysis of variance, written into *result (cleared first) and,
 * when a line is fitted, each included point's residual into residuals[i].
 * Calls the math library's ComputeFProbability once when n >= 3 and a line
 * is fitted. */
void trd_linear_regression(const double *x_values, const double *y_values, double *residuals,
                           const int32_t *include_flags, int32_t point_count,
                           OLMTRD_SLR_RESULT *result);

#endif
