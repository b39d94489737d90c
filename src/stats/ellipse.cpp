#include "stats/ellipse.h"

#include "host/math_library.h"

#include <cmath>

namespace {

/* n - 2 as 32-bit two's complement arithmetic gives it: n is passed
 * unchecked, and the most negative counts wrap rather than overflow. */
int32_t minus_two(int32_t n)
{
    return static_cast<int32_t>(static_cast<uint32_t>(n) - 2u);
}

bool are_finite(const EllipseMoments &m)
{
    return std::isfinite(m.m_x) && std::isfinite(m.m_y) && std::isfinite(m.s_x) &&
           std::isfinite(m.s_y) && std::isfinite(m.F);
}

} // namespace

EllipseMoments trd_ellipse_moments(const double *x_values, const double *y_values,
                                   int32_t pair_count, double confidence_level)
{
    EllipseMoments m{};
    m.m_x = ComputeMean(x_values, pair_count);
    m.m_y = ComputeMean(y_values, pair_count);
    m.s_x = ComputeStandardDeviation(x_values, pair_count);
    m.s_y = ComputeStandardDeviation(y_values, pair_count);
    m.F = ComputeFCriticalValue(confidence_level, 2, minus_two(pair_count));
    return m;
}

/* Confidence ellipse of n pairs with correlation r, in standardised
 * coordinates along its own axes, then rotated and scaled to the data:
 *   c = 2 (n^2 - 1) F / (n (n - 2))            scale factor
 *   a = sqrt((1 + r) c),  b = sqrt((1 - r) c)  semi-axes along the rising
 *                                              and the falling diagonal
 *   u_i = (i a) step - a, step = 2 / (h - 1),  i = 0 .. h - 1
 *   v_i = sqrt(a^2 - u_i^2) (b / a), or 0 when a^2 - u_i^2 <= 0
 * Points 0 .. h - 1 are (u_i, v_i); points h .. 2h - 1 run back along the
 * other half, (u_i, -v_i) at 2h - 1 - i. Each (u, v) then becomes
 *   x = ((u - v) k) s_x + m_x,  y = ((u + v) k) s_y + m_y,  k = sqrt(2) / 2.
 * The output arrays hold (u, v) between the two passes. Refused with 0 and
 * nothing written: n < 3, h < 2, a moment that is not finite, a semi-axis
 * that is not finite (r outside -1 .. 1, c < 0, or either not a number). */
int32_t trd_ellipse_outline(const EllipseMoments &moments, int32_t pair_count,
                            double correlation, double *outline_x, double *outline_y,
                            int32_t outline_point_count)
{
    const int32_t n = pair_count;
    if (n < 3) {
        return 0;
    }
    const int32_t h = outline_point_count >> 1;
    if (h < 2) {
        return 0;
    }
    const double n_real = n;
    const double c = 2.0 * (n_real * n_real - 1.0) * moments.F / (n_real * (n_real - 2.0));
    const double a = std::sqrt((1.0 + correlation) * c);
    const double b = std::sqrt((1.0 - correlation) * c);
    if (!are_finite(moments) || !std::isfinite(a) || !std::isfinite(b)) {
        return 0;
    }
    const double step = 2.0 / (h - 1);
    const int32_t last = 2 * h - 1;
    for (int32_t i = 0; i < h; ++i) {
        outline_x[i] = (i * a) * step - a;
        outline_x[last - i] = outline_x[i];
        const double u = outline_x[i];
        const double w = a * a - u * u;
        outline_y[i] = w > 0.0 ? std::sqrt(w) * (b / a) : 0.0;
        outline_y[last - i] = -outline_y[i];
    }
    const double k = std::sqrt(2.0) * 0.5;
    for (int32_t j = 0; j <= last; ++j) {
        const double u = outline_x[j];
        const double v = outline_y[j];
        outline_x[j] = ((u - v) * k) * moments.s_x + moments.m_x;
        outline_y[j] = ((u + v) * k) * moments.s_y + moments.m_y;
    }
    return 1;
}
