#include "stats/regression.h"

#include "host/math_library.h"
#include "stats/compensated_kernels.h"
#include "stats/double_double.h"

#include <cstring>

namespace {

using exact::Pair;
using exact::pair;

/* The tests for "> 0" and "!= 0" fail for a NaN. */
bool is_positive(double v) { return v > 0.0; }

bool is_nonzero(double v) { return v > 0.0 || v < 0.0; }

/* A kernel's partial sums, added in order. */
Pair total(const trd_lane_sums &s)
{
    Pair sum = pair(0.0);
    for (int j = 0; j < trd_partial_sums; ++j) {
        sum = sum + pair(s.hi[j]) + pair(s.lo[j]);
    }
    return sum;
}

trd_split_value split_value(Pair v) { return {v.hi, v.lo}; }

/* The largest of the lanes' largest magnitudes. */
double largest(const double (&lanes)[trd_partial_sums])
{
    double l = 0.0;
    for (double v : lanes) {
        l = v > l ? v : l;
    }
    return l;
}

/* The k by which values are divided, as 2^k, before they are summed: 0
 * while the largest magnitude lies within 2^-300 and 2^300 (no product or
 * sum of the passes can overflow, and since values that are not all equal
 * then differ by at least 2^-353, none loses a bit to underflow that
 * counts), and for 0, an infinity or a NaN; otherwise one above the
 * largest's binary exponent, held so that 2^-k is a normal double. */
int scale_exponent(double largest)
{
    const double low = 0x1p-300;
    const double high = 0x1p300;
    if ((largest >= low && largest <= high) || !(largest > 0.0) || largest == __builtin_inf()) {
        return 0;
    }
    const int k = exact::binary_exponent(largest) + 1;
    return k > 1022 ? 1022 : k;
}

/* v rounded once and multiplied by 2^k, which is exact but where the
 * product is subnormal. */
double unscaled(Pair v, int k) { return exact::times_power_of_two(exact::rounded(v), k); }

/* The fit's quantities as double-doubles in the scaled units x 2^-k_x and
 * y 2^-k_y, each rounded once into its field and scaled back. */
struct Fit {
    int k_x;
    int k_y;
    double n;
    Pair m_x;
    Pair S_xx;
    Pair S_xy;
    Pair b;
    Pair a;
    Pair SSE;
    Pair SSR;
    Pair SST;
    Pair L;
};

/* The residual range with the strict tests of a walk in position order,
 * from the partial ranges: the first included residual starts both ends (a
 * NaN there stays), then a smaller or larger one replaces them. */
void fill_residual_range(const trd_residual_sums &r, double first, OLMTRD_SLR_RESULT *result)
{
    double min = first;
    double max = first;
    for (int j = 0; j < trd_partial_sums; ++j) {
        if (r.min[j] < min) {
            min = r.min[j];
        }
        if (r.max[j] > max) {
            max = r.max[j];
        }
    }
    result->min_residual = min;
    result->max_residual = max;
}

/* Analysis of variance of the fitted line, n >= 3:
 *   MSE = SSE / (n - 2)
 *   se(a) = sqrt(Sum x^2 / (n S_xx) MSE) with Sum x^2 = S_xx + n m_x^2,
 *   se(b) = sqrt(MSE / S_xx),  s = sqrt(MSE),
 *   t = coefficient / its standard error (when that is not 0)
 *   DW = 2 (1 - L / SSE) (when SSE > 0),  F = SSR / MSE (when MSE != 0)
 * and P(F) from the math library with 1 and n - 2 degrees of freedom. */
void fill_analysis_of_variance(const Fit &f, int32_t n, OLMTRD_SLR_RESULT *result)
{
    const int k_y2 = 2 * f.k_y;
    const Pair MSE = f.SSE / pair(f.n - 2);
    const Pair sum_x2 = f.S_xx + pair(f.n) * f.m_x * f.m_x;
    const Pair se_a = exact::sqrt(sum_x2 / (pair(f.n) * f.S_xx) * MSE);
    const Pair se_b = exact::sqrt(MSE / f.S_xx);
    result->intercept_std_err = unscaled(se_a, f.k_y);
    result->slope_std_err = unscaled(se_b, f.k_y - f.k_x);
    result->std_err_estimate = unscaled(exact::sqrt(MSE), f.k_y);
    if (is_nonzero(result->intercept_std_err)) {
        result->intercept_t = exact::rounded(f.a / se_a);
    }
    if (is_nonzero(result->slope_std_err)) {
        result->slope_t = exact::rounded(f.b / se_b);
    }
    result->ss_regression = unscaled(f.SSR, k_y2);
    result->ss_residual = unscaled(f.SSE, k_y2);
    result->ss_total = unscaled(f.SST, k_y2);
    if (is_positive(f.SSE.hi)) {
        result->durbin_watson = exact::rounded(pair(2.0) * (pair(1.0) - f.L / f.SSE));
    }
    result->ms_regression = result->ss_regression;
    result->df_regression = 1;
    result->ms_residual = unscaled(MSE, k_y2);
    result->df_total = n - 1;
    result->df_residual = n - 2;
    result->ms_total = unscaled(f.SST / pair(f.n - 1), k_y2);
    if (is_nonzero(MSE.hi)) {
        result->f_ratio = exact::rounded(f.SSR / MSE);
    }
    result->f_probability = ComputeFProbability(1.0, f.n - 2, result->f_ratio);
}

/* R^2 = SSR / SST in percent, and the correlation 100 sqrt(R^2) with the
 * sign of the slope (positive for b = 0). SST = SSR + SSE, so R^2 cannot
 * exceed 1; it is held at 1 all the same, which keeps both fields within
 * their range whatever the rounding. */
void fill_determination(const Fit &f, OLMTRD_SLR_RESULT *result)
{
    if (!is_positive(f.SST.hi)) {
        return;
    }
    const Pair ratio = f.SSR / f.SST;
    const Pair R2 = ratio.hi > 1.0 ? pair(1.0) : ratio;
    result->r_squared_pct = exact::rounded(pair(100.0) * R2);
    const Pair correlation = pair(100.0) * exact::sqrt(R2);
    result->correlation_pct = exact::rounded(f.b.hi < 0 ? -correlation : correlation);
}

} // namespace

/* Simple linear regression y = a + b x by least squares over the included
 * points, in two vector passes (compensated_kernels.h):
 *   1. n and the sums of dx = x - K_x and dy = y - K_y, dx^2 and dx dy about
 *      the first included point K, giving the means m = K + Sum d / n and
 *      the centred sums S_xx = Sum dx^2 - (Sum dx)^2 / n and
 *      S_xy = Sum dx dy - Sum dx Sum dy / n (the shifted-data form: equal
 *      values give their own value as mean and S_xx = 0 exactly, and since
 *      K is one of the points, (m_x - K_x)^2 n <= n S_xx, so the
 *      subtraction costs at most log2 n of the sums' 106 bits); then the
 *      covariance S_xy / (n - 1) for n >= 2 and, when S_xx > 0, the line
 *      b = S_xy / S_xx and a = m_y - b m_x;
 *   2. only with a line: the residuals e_i = (y_i - m_y) - b (x_i - m_x),
 *      SSE = Sum e_i^2 and the lag-one sum L; then SSR = b S_xy and
 *      SST = SSR + SSE (the least-squares identities), the analysis of
 *      variance (n >= 3) and the coefficient of determination (SST > 0).
 * Without a line (S_xx <= 0 or NaN, always so for one point) nothing is
 * written but the record's covariance; no residual, no math-library call.
 * Every mean, deviation and sum is a double-double formed with error-free
 * transformations, so each field is the exact result of the double inputs
 * rounded once, up to a few units of 2^-106 relative, wherever the data lie.
 * Data whose magnitudes lie beyond 2^+-300 would overflow the sums of
 * products or lose their digits to underflow: their first pass is done
 * again with x and y scaled by powers of two that bring them near 1, and
 * each field is scaled back as it is stored. */
void trd_linear_regression(const double *x_values, const double *y_values, double *residuals,
                           const int32_t *include_flags, int32_t point_count,
                           OLMTRD_SLR_RESULT *result)
{
    std::memset(result, 0, sizeof *result);
    int32_t first = 0;
    while (first < point_count && include_flags[first] == 0) {
        ++first;
    }
    if (first >= point_count) {
        return;
    }
    const trd_kernel_table &kernels = trd_compensated_kernels();
    trd_scaled_origin origin{1.0, 1.0, x_values[first], y_values[first]};
    trd_point_sums s;
    kernels.point_sums(x_values, y_values, include_flags, point_count, origin, &s);
    Fit f;
    f.k_x = scale_exponent(largest(s.largest_x));
    f.k_y = scale_exponent(largest(s.largest_y));
    if (f.k_x != 0 || f.k_y != 0) {
        origin.scale_x = exact::power_of_two(-f.k_x);
        origin.scale_y = exact::power_of_two(-f.k_y);
        origin.K_x *= origin.scale_x;
        origin.K_y *= origin.scale_y;
        kernels.point_sums(x_values, y_values, include_flags, point_count, origin, &s);
    }
    f.n = s.n;
    const Pair sum_dx = total(s.dx);
    const Pair sum_dy = total(s.dy);
    f.m_x = sum_dx / pair(f.n) + pair(origin.K_x);
    const Pair m_y = sum_dy / pair(f.n) + pair(origin.K_y);
    f.S_xx = total(s.xx) - sum_dx * sum_dx / pair(f.n);
    f.S_xy = total(s.xy) - sum_dx * sum_dy / pair(f.n);
    if (s.n >= 2) {
        result->covariance = unscaled(f.S_xy / pair(f.n - 1), f.k_x + f.k_y);
    }
    if (!is_positive(f.S_xx.hi)) {
        return;
    }
    f.b = f.S_xy / f.S_xx;
    f.a = m_y - f.b * f.m_x;
    result->slope = unscaled(f.b, f.k_y - f.k_x);
    result->intercept = unscaled(f.a, f.k_y);

    trd_residual_sums r;
    kernels.residual_sums(x_values, y_values, residuals, include_flags, point_count, origin,
                          split_value(f.m_x), split_value(m_y), split_value(f.b), &r);
    fill_residual_range(r, residuals[first], result);
    f.SSE = total(r.ee);
    f.L = total(r.lag_one);
    f.SSR = f.b * f.S_xy;
    f.SST = f.SSR + f.SSE;
    if (s.n >= 3) {
        fill_analysis_of_variance(f, s.n, result);
    }
    fill_determination(f, result);
}
