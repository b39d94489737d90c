#include "stats/ellipse.h"

#include "host/math_library.h"

#include <cmath>

namespace {

/* n - 2 as 32-bit two's complement arithmetic gives it: n is passed
 * unchecked, and the most negative counts wrap rather than overflow. */
int32_t minus_two(int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(n) - 2u); }

/* The ellipse of one call in standardised coordinates along its own axes:
 * the semi-axes a (rising diagonal) and b (falling diagonal) and the step
 * of u along the a-axis; with the moments that move and scale it. */
struct EllipseFrame {
    const EllipseMoments &moments;
    double a;
    double b;
    double step;
};

struct Point {
    double x;
    double y;
};

/* u_i = (i a) step - a: from -a at i = 0 to a at i = h - 1. */
double axis_u(const EllipseFrame &e, int32_t i) { return (i * e.a) * e.step - e.a; }

/* v = sqrt(a^2 - u^2) (b / a); 0 where a^2 - u^2 is not positive. */
double axis_v(const EllipseFrame &e, double u)
{
    const double w = e.a * e.a - u * u;
    return w > 0.0 ? std::sqrt(w) * (e.b / e.a) : 0.0;
}

/* Rotation by 45 degrees, then the scale and shift to the data:
 * x = ((u - v) k) s_x + m_x,  y = ((u + v) k) s_y + m_y,  k = sqrt(2) / 2. */
Point to_data(const EllipseFrame &e, double u, double v)
{
    const double k = std::sqrt(2.0) * 0.5;
    return {((u - v) * k) * e.moments.s_x + e.moments.m_x,
            ((u + v) * k) * e.moments.s_y + e.moments.m_y};
}

bool is_finite(const Point &p) { return std::isfinite(p.x) && std::isfinite(p.y); }

/* Whether every point of the outline is finite, computed exactly as the
 * outline is written, before anything is written. */
bool outline_is_finite(const EllipseFrame &e, int32_t h)
{
    for (int32_t i = 0; i < h; ++i) {
        const double u = axis_u(e, i);
        const double v = axis_v(e, u);
        if (!is_finite(to_data(e, u, v)) || !is_finite(to_data(e, u, -v))) {
            return false;
        }
    }
    return true;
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
 *   a = sqrt((1 + r) c),  b = sqrt((1 - r) c)  semi-axes
 *   u_i = (i a) step - a, step = 2 / (h - 1),  i = 0 .. h - 1
 * Points 0 .. h - 1 are (u_i, v_i); points h .. 2h - 1 run back along the
 * other half, (u_i, -v_i) at 2h - 1 - i. Refused with 0 and nothing
 * written: n < 3, h < 2, an F that is not positive (the math library's
 * answer to a level it cannot use: the outline would be the centre alone),
 * and an outline with a coordinate that is not finite (a moment or F not
 * finite, r outside -1 .. 1, or coordinates beyond the range of a double). */
int32_t trd_ellipse_outline(const EllipseMoments &moments, int32_t pair_count, double correlation,
                            double *outline_x, double *outline_y, int32_t outline_point_count)
{
    const int32_t n = pair_count;
    if (n < 3) {
        return 0;
    }
    const int32_t h = outline_point_count >> 1;
    if (h < 2) {
        return 0;
    }
    if (!(moments.F > 0.0)) {
        return 0;
    }
    const double n_real = n;
    const double c = 2.0 * (n_real * n_real - 1.0) * moments.F / (n_real * (n_real - 2.0));
    const EllipseFrame e{moments, std::sqrt((1.0 + correlation) * c),
                         std::sqrt((1.0 - correlation) * c), 2.0 / (h - 1)};
    if (!outline_is_finite(e, h)) {
        return 0;
    }
    const int32_t last = 2 * h - 1;
    for (int32_t i = 0; i < h; ++i) {
        const double u = axis_u(e, i);
        const double v = axis_v(e, u);
        const Point upper = to_data(e, u, v);
        const Point lower = to_data(e, u, -v);
        outline_x[i] = upper.x;
        outline_y[i] = upper.y;
        outline_x[last - i] = lower.x;
        outline_y[last - i] = lower.y;
    }
    return 1;
}
