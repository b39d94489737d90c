#ifndef TRD_ELLIPSE_H
#define TRD_ELLIPSE_H

#include <cstdint>

/* What the math library says about the pairs: the means and standard
 * deviations of x and y and the critical F value with 2 and n - 2 degrees
 * of freedom. */
struct EllipseMoments {
    double m_x;
    double m_y;
    double s_x;
    double s_y;
    double F;
};

/* Asks the math library, in this order: ComputeMean(x, n), ComputeMean(y, n),
 * ComputeStandardDeviation(x, n), ComputeStandardDeviation(y, n),
 * ComputeFCriticalValue(confidence_level, 2, n - 2). n is passed unchecked;
 * n - 2 wraps around for the most negative counts. */
EllipseMoments trd_ellipse_moments(const double *x_values, const double *y_values,
                                   int32_t pair_count, double confidence_level);

/* Writes elements 0 .. 2h - 1 of outline_x and outline_y, h = P / 2 rounded
 * down, and returns 1; returns 0 with nothing written when n < 3, h < 2 or
 * the outline cannot be formed. */
int32_t trd_ellipse_outline(const EllipseMoments &moments, int32_t pair_count, double correlation,
                            double *outline_x, double *outline_y, int32_t outline_point_count);

#endif
