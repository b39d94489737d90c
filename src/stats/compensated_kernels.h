#ifndef TRD_COMPENSATED_KERNELS_H
#define TRD_COMPENSATED_KERNELS_H

#include <cstdint>

/* The vector passes of the regression and the autocorrelation. They are
 * built once per instruction set from compensated_kernels_body.h and
 * chosen at run time (trd_compensated_kernels). Every build runs the same
 * sequence of correctly rounded operations on four lanes, and a fused
 * multiply-add appears only where it forms the exact error of a product,
 * which Dekker's product forms as well. So every build gives the same bits,
 * the 32-bit DLL's included. */

inline constexpr int trd_lanes = 4;

/* The regression's passes keep two sets of four-lane accumulators, for the
 * even and the odd groups of four points, so that consecutive groups do not
 * wait for each other's additions: element i goes to partial sum i mod 8. */
inline constexpr int trd_partial_sums = 2 * trd_lanes;

/* One compensated sum per partial sum: the sum is hi[j] + lo[j] over j. */
struct trd_lane_sums {
    double hi[trd_partial_sums];
    double lo[trd_partial_sums];
};

/* A double-double as two doubles, hi + lo. */
struct trd_split_value {
    double hi;
    double lo;
};

/* The regression's points as its passes read them: x' = x scale_x and
 * y' = y scale_y, scaled by powers of two (exact, but for parts below the
 * smallest double), about a point (K_x, K_y) in the same units. */
struct trd_scaled_origin {
    double scale_x;
    double scale_y;
    double K_x;
    double K_y;
};

/* First pass, over the included points, with dx_i = x'_i - K_x and
 * dy_i = y'_i - K_y: n, Sum dx, Sum dy, Sum dx^2 and Sum dx dy, and per
 * partial sum the largest |x'_i| and |y'_i| (a NaN takes no part). */
struct trd_point_sums {
    int32_t n;
    trd_lane_sums dx;
    trd_lane_sums dy;
    trd_lane_sums xx;
    trd_lane_sums xy;
    double largest_x[trd_partial_sums];
    double largest_y[trd_partial_sums];
};

/* Second pass: SSE = Sum e'_i^2, L = Sum e'_i e'_{i-1} over adjacent
 * included positions, in the scaled units, and per partial sum the
 * smallest and largest residual as written (+inf and -inf where there is
 * none; a NaN residual takes no part). */
struct trd_residual_sums {
    trd_lane_sums ee;
    trd_lane_sums lag_one;
    double min[trd_partial_sums];
    double max[trd_partial_sums];
};

/* The sample autocorrelation's deviations D_i = scale x_i - M, where the
 * scale is a power of two that brings the deviations near 1 (below 2^(e+1),
 * with e = 0 but for a series of subnormal numbers) and M the mean of the
 * scaled series; omega is a power of two at least 8 n 2^(2e), the offset of
 * the lag sums' accumulators. With exact_deviations, M is a double
 * (mean.lo = 0) from which every scale x_i differs by an exact double, and
 * the lag sums skip the deviations' low parts, which are all 0. */
struct trd_centred_series {
    const double *x;
    int32_t n;
    double scale;
    trd_split_value mean;
    double omega;
    bool exact_deviations;
};

/* Sum (scale x_i - centre) as four compensated sums, x_i going to the sum
 * i mod 4 (the sum is hi[j] + lo[j] over j), and whether every difference
 * scale x_i - centre is a double, exact as it stands. */
struct trd_deviation_sums {
    double hi[trd_lanes];
    double lo[trd_lanes];
    int32_t exact;
};

struct trd_kernel_table {
    void (*point_sums)(const double *x, const double *y, const int32_t *flags, int32_t count,
                       trd_scaled_origin origin, trd_point_sums *out);
    /* e'_i = (y'_i - m_y) - b (x'_i - m_x) with the means and the slope in
     * the scaled units; e'_i / scale_y is written rounded at every included
     * position. */
    void (*residual_sums)(const double *x, const double *y, double *residuals, const int32_t *flags,
                          int32_t count, trd_scaled_origin origin, trd_split_value m_x,
                          trd_split_value m_y, trd_split_value b, trd_residual_sums *out);
    void (*deviation_sums)(const double *x, int32_t n, double scale, double centre,
                           trd_deviation_sums *out);
    /* The largest |fl(scale x_i - centre)|, or -1 when one is not finite
     * (x holds a NaN or an infinity); 0 for n = 0. */
    double (*largest_deviation)(const double *x, int32_t n, double scale, double centre);
    /* c_k = Sum D_i D_{i+k} for k = first_lag .. first_lag + lag_count - 1,
     * into c[0 .. lag_count - 1]. */
    void (*lagged_products)(const trd_centred_series *series, int32_t first_lag, int32_t lag_count,
                            trd_split_value *c);
};

extern const trd_kernel_table trd_kernels_baseline;
#ifdef TRD_HAVE_AVX2_FMA_KERNELS
extern const trd_kernel_table trd_kernels_avx2_fma;
#endif

/* AVX2 with FMA where the processor has them, the baseline otherwise. */
const trd_kernel_table &trd_compensated_kernels();

#endif
