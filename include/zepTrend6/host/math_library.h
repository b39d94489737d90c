/* Math library of the host: zepMath6.dll / libzepMath6.so. */
#ifndef ZEP_MATH_LIBRARY_H
#define ZEP_MATH_LIBRARY_H

#include "host_linkage.h"

/* Ordinal 146. Probability of the F distribution with the given degrees of
 * freedom at f_value. */
ZEP_HOST_EXTERN double ZEP_HOST_CALL ComputeFProbability(double df_numerator, double df_denominator,
                                                         double f_value);

/* Ordinal 153. Mean of values[0 .. count - 1]. */
ZEP_HOST_EXTERN double ZEP_HOST_CALL ComputeMean(const double *values, int32_t count);

/* Ordinal 151. Standard deviation of values[0 .. count - 1]. */
ZEP_HOST_EXTERN double ZEP_HOST_CALL ComputeStandardDeviation(const double *values, int32_t count);

/* Ordinal 135. Critical value of the F distribution at confidence_level. */
ZEP_HOST_EXTERN double ZEP_HOST_CALL ComputeFCriticalValue(double confidence_level,
                                                           int32_t df_numerator,
                                                           int32_t df_denominator);

#endif
