#include "stats/regression.h"

#include "host/math_library.h"

#include <cmath>
#include <cstring>

namespace {

/* Included points, their means and the plain sum of x^2 (first pass). */
struct PointSums {
    int32_t n = 0;
    long double m_x = 0.0L;
    long double m_y = 0.0L;
    long double sum_x2 = 0.0L;
};

/* Centred sums about the means (second pass):
 *   S_xx = Sum (x_i - m_x)^2,  S_xy = Sum (x_i - m_x)(y_i - m_y). */
struct CentredSums {
    long double S_xx = 0.0L;
    long double S_xy = 0.0L;
};

/* Sums over the residuals e_i = y_i - yhat_i of the fitted line (third pass):
 *   SSE = Sum e_i^2,  SSR = Sum (yhat_i - m_y)^2,  SST = Sum (y_i - m_y)^2,
 *   L   = Sum e_i e_{i-1} over adjacent positions that are both included. */
struct ResidualSums {
    long double SSE = 0.0L;
    long double SSR = 0.0L;
    long double SST = 0.0L;
    long double L = 0.0L;
};

/* The tests for "> 0" and "!= 0" fail for a NaN. */
bool is_positive(long double v)
{
    return v > 0.0L;
}

bool is_nonzero(long double v)
{
    return v > 0.0L || v < 0.0L;
}

double to_double(long double v)
{
    return static_cast<double>(v);
}

/* The means are taken about the first included point, m_x = K_x + Sum (x_i -
 * K_x) / n (the shifted-data form): equal values then give their own value
 * exactly, so that all x equal leave S_xx exactly 0 and all y equal leave
 * S_xy and SST exactly 0, whatever their number. */
PointSums point_sums(const double *x, const double *y, const int32_t *flags, int32_t count)
{
    PointSums s;
    long double K_x = 0.0L;
    long double K_y = 0.0L;
    long double sum_dx = 0.0L;
    long double sum_dy = 0.0L;
    for (int32_t i = 0; i < count; ++i) {
        if (flags[i] == 0) {
            continue;
        }
        if (s.n == 0) {
            K_x = x[i];
            K_y = y[i];
        }
        ++s.n;
        sum_dx += x[i] - K_x;
        sum_dy += y[i] - K_y;
        s.sum_x2 += static_cast<long double>(x[i]) * x[i];
    }
    if (s.n > 0) {
        s.m_x = K_x + sum_dx / s.n;
        s.m_y = K_y + sum_dy / s.n;
    }
    return s;
}

CentredSums centred_sums(const double *x, const double *y, const int32_t *flags, int32_t count,
                         const PointSums &s)
{
    CentredSums c;
    for (int32_t i = 0; i < count; ++i) {
        if (flags[i] != 0) {
            const long double dx = x[i] - s.m_x;
            c.S_xx += dx * dx;
            c.S_xy += dx * (y[i] - s.m_y);
        }
    }
    return c;
}

/* yhat_i = m_y + b (x_i - m_x), which is a + b x_i in exact arithmetic but
 * keeps the residual's digits when a and b x_i are large and opposite.
 * Writes e_i at every included position and the residual range (strict
 * tests: an equal residual changes nothing). The previous residual is kept
 * here, so the residual array is only written. */
ResidualSums residual_sums(const double *x, const double *y, double *residuals,
                           const int32_t *flags, int32_t count, const PointSums &s,
                           long double b, OLMTRD_SLR_RESULT *result)
{
    ResidualSums r;
    bool first_point = true;
    bool previous_included = false;
    double previous_e = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        if (flags[i] == 0) {
            previous_included = false;
            continue;
        }
        const long double y_hat = s.m_y + b * (x[i] - s.m_x);
        const double e = to_double(y[i] - y_hat);
        residuals[i] = e;
        if (previous_included) {
            r.L += static_cast<long double>(e) * previous_e;
        }
        r.SSE += static_cast<long double>(e) * e;
        r.SSR += (y_hat - s.m_y) * (y_hat - s.m_y);
        r.SST += (y[i] - s.m_y) * (y[i] - s.m_y);
        if (first_point) {
            result->min_residual = e;
            result->max_residual = e;
            first_point = false;
        } else if (e < result->min_residual) {
            result->min_residual = e;
        } else if (e > result->max_residual) {
            result->max_residual = e;
        }
        previous_included = true;
        previous_e = e;
    }
    return r;
}

/* Analysis of variance of the fitted line, n >= 3:
 *   MSE = SSE / (n - 2)
 *   se(a) = sqrt(Sum x^2 / (n S_xx) MSE),  se(b) = sqrt(MSE / S_xx),
 *   s = sqrt(MSE),  t = coefficient / its standard error (when that is not 0)
 *   DW = 2 (1 - L / SSE) (when SSE > 0),  F = SSR / MSE (when MSE != 0)
 * and P(F) from the math library with 1 and n - 2 degrees of freedom. */
void fill_analysis_of_variance(const PointSums &s, const CentredSums &c, const ResidualSums &r,
                               OLMTRD_SLR_RESULT *result)
{
    const long double n = s.n;
    const long double MSE = r.SSE / (n - 2);
    const long double se_a = std::sqrt(s.sum_x2 / (n * c.S_xx) * MSE);
    const long double se_b = std::sqrt(MSE / c.S_xx);
    result->intercept_std_err = to_double(se_a);
    result->slope_std_err = to_double(se_b);
    result->std_err_estimate = to_double(std::sqrt(MSE));
    if (is_nonzero(result->intercept_std_err)) {
        result->intercept_t = result->intercept / result->intercept_std_err;
    }
    if (is_nonzero(result->slope_std_err)) {
        result->slope_t = result->slope / result->slope_std_err;
    }
    result->ss_regression = to_double(r.SSR);
    result->ss_residual = to_double(r.SSE);
    result->ss_total = to_double(r.SST);
    if (is_positive(r.SSE)) {
        result->durbin_watson = to_double(2 * (1 - r.L / r.SSE));
    }
    result->ms_regression = to_double(r.SSR);
    result->df_regression = 1;
    result->ms_residual = to_double(MSE);
    result->df_total = s.n - 1;
    result->df_residual = s.n - 2;
    result->ms_total = to_double(r.SST / (n - 1));
    if (is_nonzero(MSE)) {
        result->f_ratio = to_double(r.SSR / MSE);
    }
    result->f_probability =
        ComputeFProbability(1.0, static_cast<double>(s.n - 2), result->f_ratio);
}

/* R^2 = SSR / SST in percent, and the correlation 100 sqrt(R^2) with the
 * sign of the slope (positive for b = 0). SSR and SST are summed apart, so a
 * near-perfect fit can round SSR / SST above 1; R^2 is held at 1, which keeps
 * both fields within their range. */
void fill_determination(const ResidualSums &r, long double b, OLMTRD_SLR_RESULT *result)
{
    if (!is_positive(r.SST)) {
        return;
    }
    const long double ratio = r.SSR / r.SST;
    const long double R2 = ratio > 1.0L ? 1.0L : ratio;
    result->r_squared_pct = to_double(100 * R2);
    const long double correlation = 100 * std::sqrt(R2);
    result->correlation_pct = to_double(b < 0 ? -correlation : correlation);
}

} // namespace

/* Simple linear regression y = a + b x by least squares over the included
 * points, in three passes:
 *   1. n, the means m_x = Sum x / n and m_y = Sum y / n, and Sum x^2;
 *   2. the centred sums S_xx and S_xy, giving the covariance S_xy / (n - 1)
 *      for n >= 2 and, when S_xx > 0, the line b = S_xy / S_xx and
 *      a = m_y - b m_x;
 *   3. only with a line: the residuals and their sums, then the analysis of
 *      variance (n >= 3) and the coefficient of determination (SST > 0).
 * Without a line (S_xx <= 0 or NaN, always so for one point) nothing is
 * written but the record's covariance; no residual, no math-library call.
 * Means first, then sums about them (the two-pass algorithm; Chan, Golub
 * and LeVeque, "Algorithms for computing the sample variance", 1983): the
 * raw forms Sum x^2 - (Sum x)^2 / n lose every digit when the x lie far from
 * zero, as time stamps do. Sums are carried in long double; each field is
 * rounded to double once. */
void trd_linear_regression(const double *x_values, const double *y_values, double *residuals,
                           const int32_t *include_flags, int32_t point_count,
                           OLMTRD_SLR_RESULT *result)
{
    std::memset(result, 0, sizeof *result);
    const PointSums s = point_sums(x_values, y_values, include_flags, point_count);
    if (s.n == 0) {
        return;
    }
    const CentredSums c = centred_sums(x_values, y_values, include_flags, point_count, s);
    if (s.n >= 2) {
        result->covariance = to_double(c.S_xy / (s.n - 1));
    }
    if (!is_positive(c.S_xx)) {
        return;
    }
    const long double b = c.S_xy / c.S_xx;
    result->slope = to_double(b);
    result->intercept = to_double(s.m_y - b * s.m_x);
    const ResidualSums r =
        residual_sums(x_values, y_values, residuals, include_flags, point_count, s, b, result);
    if (s.n >= 3) {
        fill_analysis_of_variance(s, c, r, result);
    }
    fill_determination(r, b, result);
}
