/* The vector passes, included once per instruction set: the including file
 * names the table (TRD_KERNEL_TABLE) and says whether it is built for AVX2
 * with FMA (TRD_KERNELS_AVX2_FMA: the exact error of a product from a fused
 * multiply-add, masked stores) or for any processor (Dekker's product).
 * No include guard: each build is its own translation unit, and all of it
 * has internal linkage but the table.
 *
 * Sums of products follow Ogita, Rump and Oishi, "Accurate sum and dot
 * product" (SIAM J. Sci. Comput. 26(6), 2005), Dot2: each product is split
 * exactly into p + q (TwoProduct), p is added by TwoSum and the errors of
 * both are summed apart, so the result is as accurate as if computed with
 * twice the working precision and then rounded. Operands are themselves
 * double-doubles hi + lo; the products hi lo' + lo hi' go into the error sum
 * and lo lo' (below 2^-106 of the product) is dropped. */

#include "stats/compensated_kernels.h"
#include "stats/double_double.h"

#include <cstdint>
#include <type_traits>

#if TRD_KERNELS_AVX2_FMA
#include <immintrin.h>
#endif

namespace {

typedef double v4d __attribute__((vector_size(32)));
typedef int64_t v4i __attribute__((vector_size(32)));
typedef int32_t v4i32 __attribute__((vector_size(16)));

inline v4d load(const double *p)
{
    v4d v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

inline void store(double *p, v4d v) { __builtin_memcpy(p, &v, sizeof v); }

inline v4d broadcast(double v) { return v4d{v, v, v, v}; }

/* a b - p exactly, for p = fl(a b). */
inline v4d product_error(v4d a, v4d b, v4d p)
{
#if TRD_KERNELS_AVX2_FMA
    return _mm256_fmsub_pd(a, b, p);
#else
    return exact::product_error(a, b, p);
#endif
}

/* a + b and a - b, rounded once. The AVX2 build does them on the multiply
 * units as fma(a, 1, b) and fma(a, 1, -b), which round the same exact sum
 * once and give the same bits: the kernels are mostly additions, and this
 * lets the adders and the multipliers share them. */
inline v4d add_on_multiplier(v4d a, v4d b)
{
#if TRD_KERNELS_AVX2_FMA
    return _mm256_fmadd_pd(a, broadcast(1.0), b);
#else
    return a + b;
#endif
}

inline v4d subtract_on_multiplier(v4d a, v4d b)
{
#if TRD_KERNELS_AVX2_FMA
    return _mm256_fmsub_pd(a, broadcast(1.0), b);
#else
    return a - b;
#endif
}

/* a + b = s + e exactly (Knuth's TwoSum, half of it on the multipliers). */
inline v4d sum_exactly(v4d a, v4d b, v4d &e)
{
    const v4d s = a + b;
    const v4d b_virtual = subtract_on_multiplier(s, a);
    const v4d a_virtual = s - b_virtual;
    e = add_on_multiplier(a - a_virtual, subtract_on_multiplier(b, b_virtual));
    return s;
}

/* A double-double per lane. */
struct Lanes {
    v4d hi;
    v4d lo;
};

/* Dot2's running sum: the sum is s + c; each product a b is added as p + q
 * with p by TwoSum into s and its error, with q and the cross terms of the
 * operands' low parts, into c. */
struct Dot2 {
    v4d s = broadcast(0.0);
    v4d c = broadcast(0.0);

    void add_product(Lanes a, Lanes b)
    {
        const v4d p = a.hi * b.hi;
        const v4d q = product_error(a.hi, b.hi, p);
        v4d e;
        s = sum_exactly(s, p, e);
        c = c + (e + (q + (a.hi * b.lo + a.lo * b.hi)));
    }

    void add(v4d hi, v4d lo)
    {
        v4d e;
        s = sum_exactly(s, hi, e);
        c = c + (e + lo);
    }

    void store_to(trd_lane_sums *out, int half = 0) const
    {
        store(out->hi + trd_lanes * half, s);
        store(out->lo + trd_lanes * half, c);
    }
};

/* The even and the odd groups' sums. */
struct Dot2Pair {
    Dot2 half[2];

    void store_to(trd_lane_sums *out) const
    {
        half[0].store_to(out, 0);
        half[1].store_to(out, 1);
    }
};

/* The half of the accumulators that a group of four points uses. */
using Even = std::integral_constant<int, 0>;
using Odd = std::integral_constant<int, 1>;

/* x - m as a double-double: TwoSum of x and -m.hi is exact, m.lo joins its
 * error, and a second TwoSum normalises the pair. */
inline Lanes deviation(v4d x, trd_split_value m)
{
    v4d t;
    const v4d s = sum_exactly(x, broadcast(-m.hi), t);
    Lanes d;
    d.hi = sum_exactly(s, t - m.lo, d.lo);
    return d;
}

inline Lanes masked(Lanes d, v4i included)
{
    const v4d zero = broadcast(0.0);
    return {included ? d.hi : zero, included ? d.lo : zero};
}

/* All bits set in the lanes of included points. */
inline v4i included_at(const int32_t *flags)
{
    v4i32 f;
    __builtin_memcpy(&f, flags, sizeof f);
#if TRD_KERNELS_AVX2_FMA
    return reinterpret_cast<v4i>(_mm256_cvtepi32_epi64(reinterpret_cast<__m128i>(f != 0)));
#else
    return __builtin_convertvector(f != 0, v4i);
#endif
}

/* Calls step(half, i) for the groups of four i .. i+3 of [0, length), a
 * multiple of four, with half Even for i mod 8 = 0 and Odd for i mod 8 = 4,
 * as a constant. */
template <class Step>
inline void for_each_group_start(int32_t length, Step step)
{
    int32_t i = 0;
    for (; i + 2 * trd_lanes <= length; i += 2 * trd_lanes) {
        step(Even{}, i);
        step(Odd{}, i + trd_lanes);
    }
    if (i < length) {
        step(Even{}, i);
    }
}

/* Calls step(half, x, y, flags, i) for the groups of four points i .. i+3
 * of [0, length), with half as for for_each_group_start: on the caller's
 * arrays where the group is whole, and on a copy padded with excluded
 * points for a last, partial group. */
template <class Step>
inline void for_each_group(const double *x, const double *y, const int32_t *flags, int32_t length,
                           Step step)
{
    const int32_t whole = length / trd_lanes * trd_lanes;
    for_each_group_start(
        whole, [&](auto half, int32_t i)
                   __attribute__((always_inline)) { step(half, x + i, y + i, flags + i, i); });
    if (whole == length) {
        return;
    }
    double padded_x[trd_lanes] = {};
    double padded_y[trd_lanes] = {};
    int32_t padded_flags[trd_lanes] = {};
    for (int32_t j = 0; whole + j < length; ++j) {
        padded_x[j] = x[whole + j];
        padded_y[j] = y[whole + j];
        padded_flags[j] = flags[whole + j];
    }
    if (whole % (2 * trd_lanes) == 0) {
        step(Even{}, padded_x, padded_y, padded_flags, whole);
    } else {
        step(Odd{}, padded_x, padded_y, padded_flags, whole);
    }
}

/* max(largest, |v|); a NaN in v leaves largest as it was. */
inline v4d larger_magnitude(v4d largest, v4d v)
{
    const v4d magnitude = v < 0.0 ? -v : v;
    return magnitude > largest ? magnitude : largest;
}

/* The passes over the paired arrays go block by block, each block in two
 * loops with a tile of intermediate values on the stack between them, so
 * that each loop's accumulators fit the vector registers. */
constexpr int32_t block = 256;

/* The deviations from K are split exactly into hi + lo by TwoSum; an
 * excluded point's are 0. */
void point_sums(const double *x, const double *y, const int32_t *flags, int32_t count,
                trd_scaled_origin origin, trd_point_sums *out)
{
    Dot2Pair dx;
    Dot2Pair xx;
    Dot2Pair dy;
    Dot2Pair xy;
    v4i n = v4i{0, 0, 0, 0};
    v4d largest_x[2] = {broadcast(0.0), broadcast(0.0)};
    v4d largest_y[2] = {broadcast(0.0), broadcast(0.0)};
    const v4d K_xs = broadcast(origin.K_x);
    const v4d K_ys = broadcast(origin.K_y);
    const v4d scale_x = broadcast(origin.scale_x);
    const v4d scale_y = broadcast(origin.scale_y);
    double dx_hi[block];
    double dx_lo[block];
    for (int32_t b = 0; b < count; b += block) {
        const int32_t length = count - b < block ? count - b : block;
        for_each_group(
            x + b, y + b, flags + b, length,
            [&](auto half, const double *xs, const double *, const int32_t *fs, int32_t i)
                __attribute__((always_inline)) {
                    const v4i included = included_at(fs);
                    const v4d v = included ? scale_x * load(xs) : K_xs;
                    largest_x[half] = larger_magnitude(largest_x[half], v);
                    Lanes d;
                    d.hi = sum_exactly(v, -K_xs, d.lo);
                    dx.half[half].add(d.hi, d.lo);
                    xx.half[half].add_product(d, d);
                    store(dx_hi + i, d.hi);
                    store(dx_lo + i, d.lo);
                    n -= included;
                });
        for_each_group(
            x + b, y + b, flags + b, length,
            [&](auto half, const double *, const double *ys, const int32_t *fs, int32_t i)
                __attribute__((always_inline)) {
                    const v4d v = included_at(fs) ? scale_y * load(ys) : K_ys;
                    largest_y[half] = larger_magnitude(largest_y[half], v);
                    Lanes d;
                    d.hi = sum_exactly(v, -K_ys, d.lo);
                    dy.half[half].add(d.hi, d.lo);
                    xy.half[half].add_product(Lanes{load(dx_hi + i), load(dx_lo + i)}, d);
                });
    }
    out->n = static_cast<int32_t>(n[0] + n[1] + n[2] + n[3]);
    dx.store_to(&out->dx);
    dy.store_to(&out->dy);
    xx.store_to(&out->xx);
    xy.store_to(&out->xy);
    for (int half = 0; half < 2; ++half) {
        store(out->largest_x + trd_lanes * half, largest_x[half]);
        store(out->largest_y + trd_lanes * half, largest_y[half]);
    }
}

/* v[j] into to[j] for every included lane j of a group of `lanes` points,
 * and nothing read: a whole group of included points in one store. */
inline void store_included(double *to, v4d v, v4i included, int32_t lanes)
{
    if (lanes == trd_lanes) {
        if ((included[0] & included[1] & included[2] & included[3]) != 0) {
            store(to, v);
            return;
        }
#if TRD_KERNELS_AVX2_FMA
        _mm256_maskstore_pd(to, reinterpret_cast<__m256i>(included), v);
        return;
#endif
    }
    for (int32_t j = 0; j < lanes; ++j) {
        if (included[j] != 0) {
            to[j] = v[j];
        }
    }
}

/* e = (y - m_y) - b (x - m_x) with x - m_x.hi = s_x + t_x and y - m_y.hi =
 * s_y + t_y exact by TwoSum; the means' low parts enter through
 * k0 = b.hi m_x.lo - m_y.lo, and the pair is normalised at the end. The
 * residuals go into a tile one place up, after the block before's last, so
 * that the lag-one products read e_i and e_{i-1} side by side. */
void residual_sums(const double *x, const double *y, double *residuals, const int32_t *flags,
                   int32_t count, trd_scaled_origin origin, trd_split_value m_x,
                   trd_split_value m_y, trd_split_value b, trd_residual_sums *out)
{
    Dot2Pair ee;
    Dot2Pair lag_one;
    const v4d none_smaller = broadcast(__builtin_inf());
    const v4d none_larger = broadcast(-__builtin_inf());
    v4d min[2] = {none_smaller, none_smaller};
    v4d max[2] = {none_larger, none_larger};
    const v4d b_hi = broadcast(b.hi);
    const v4d minus_m_x = broadcast(-m_x.hi);
    const v4d minus_m_y = broadcast(-m_y.hi);
    const v4d scale_x = broadcast(origin.scale_x);
    const v4d scale_y = broadcast(origin.scale_y);
    const v4d unscale_y = broadcast(1.0 / origin.scale_y);
    const double k0 = b.hi * m_x.lo - m_y.lo;
    double e_hi[block + trd_lanes] = {};
    double e_lo[block + trd_lanes] = {};
    for (int32_t base = 0; base < count; base += block) {
        const int32_t length = count - base < block ? count - base : block;
        for_each_group(
            x + base, y + base, flags + base, length,
            [&](auto half, const double *xs, const double *ys, const int32_t *fs, int32_t i)
                __attribute__((always_inline)) {
                    const v4i included = included_at(fs);
                    v4d t_x;
                    const v4d s_x = sum_exactly(scale_x * load(xs), minus_m_x, t_x);
                    v4d t_y;
                    const v4d s_y = sum_exactly(scale_y * load(ys), minus_m_y, t_y);
                    const v4d p = b_hi * s_x;
                    const v4d q = product_error(b_hi, s_x, p);
                    v4d t;
                    const v4d s = sum_exactly(s_y, -p, t);
                    const v4d lo = ((t + t_y) - (q + (b.lo * s_x + b_hi * t_x))) + k0;
                    Lanes e;
                    e.hi = sum_exactly(s, lo, e.lo);
                    e = masked(e, included);
                    const int32_t lanes = length - i < trd_lanes ? length - i : trd_lanes;
                    const v4d written = e.hi * unscale_y;
                    store_included(residuals + base + i, written, included, lanes);
                    const v4d smaller = included ? written : none_smaller;
                    const v4d larger = included ? written : none_larger;
                    min[half] = smaller < min[half] ? smaller : min[half];
                    max[half] = larger > max[half] ? larger : max[half];
                    store(e_hi + 1 + i, e.hi);
                    store(e_lo + 1 + i, e.lo);
                });
        const int32_t groups_end = (length + trd_lanes - 1) / trd_lanes * trd_lanes;
        for_each_group_start(
            groups_end, [&](auto half, int32_t i) __attribute__((always_inline)) {
                const Lanes e{load(e_hi + 1 + i), load(e_lo + 1 + i)};
                // An excluded neighbour has e = 0 and adds nothing.
                const Lanes before{load(e_hi + i), load(e_lo + i)};
                ee.half[half].add_product(e, e);
                lag_one.half[half].add_product(e, before);
            });
        e_hi[0] = e_hi[length];
        e_lo[0] = e_lo[length];
    }
    ee.store_to(&out->ee);
    lag_one.store_to(&out->lag_one);
    for (int half = 0; half < 2; ++half) {
        store(out->min + trd_lanes * half, min[half]);
        store(out->max + trd_lanes * half, max[half]);
    }
}

/* Each difference is split exactly by TwoSum and the parts summed by Sum2
 * (Ogita, Rump and Oishi); lanes past the end of the series add 0. */
void deviation_sums(const double *x, int32_t n, double scale, double centre,
                    trd_deviation_sums *out)
{
    Dot2 sum;
    v4i inexact = v4i{0, 0, 0, 0};
    const v4d scales = broadcast(scale);
    const v4d minus_centre = broadcast(-centre);
    const auto add = [&](v4d v, v4i inside) __attribute__((always_inline))
    {
        Lanes d;
        d.hi = sum_exactly(scales * v, minus_centre, d.lo);
        d = masked(d, inside);
        sum.add(d.hi, d.lo);
        inexact |= d.lo != 0.0;
    };
    int32_t i = 0;
    for (; i + trd_lanes <= n; i += trd_lanes) {
        add(load(x + i), v4i{-1, -1, -1, -1});
    }
    if (i < n) {
        double rest[trd_lanes] = {};
        for (int32_t j = 0; i + j < n; ++j) {
            rest[j] = x[i + j];
        }
        add(load(rest), v4i{0, 1, 2, 3} < n - i);
    }
    store(out->hi, sum.s);
    store(out->lo, sum.c);
    out->exact = (inexact[0] | inexact[1] | inexact[2] | inexact[3]) == 0;
}

double largest_deviation(const double *x, int32_t n, double scale, double centre)
{
    constexpr double largest_double = 1.7976931348623157e308;
    v4d largest = broadcast(0.0);
    v4i not_finite = v4i{0, 0, 0, 0};
    const v4d scales = broadcast(scale);
    const v4d centres = broadcast(centre);
    int32_t i = 0;
    for (; i + trd_lanes <= n; i += trd_lanes) {
        const v4d d = scales * load(x + i) - centres;
        const v4d a = d < 0.0 ? -d : d;
        not_finite |= !(a <= largest_double);
        largest = a > largest ? a : largest;
    }
    double l = 0.0;
    for (int j = 0; j < trd_lanes; ++j) {
        l = largest[j] > l ? largest[j] : l;
    }
    for (; i < n; ++i) {
        const double a = __builtin_fabs(scale * x[i] - centre);
        not_finite[0] |= !(a <= largest_double);
        l = a > l ? a : l;
    }
    return (not_finite[0] | not_finite[1] | not_finite[2] | not_finite[3]) != 0 ? -1.0 : l;
}

/* The lag sums work on tiles of deviations on the stack: `chunk` values of
 * D_i and, for up to `lag_block` lags from K on, the values D_{i+K} onwards
 * that they meet; each tile is computed once and serves every lag of the
 * block, and the accumulators of the block's lags stay on the stack from one
 * chunk to the next. */
constexpr int32_t chunk = 512;
constexpr int32_t lag_block = 128;

/* D_i = scale x_i - M for i in [first, first + count), 0 beyond the series. */
void fill_deviations(const trd_centred_series &s, int32_t first, int32_t count, double *hi,
                     double *lo)
{
    const int32_t inside = s.n - first < count ? s.n - first : count;
    int32_t j = 0;
    for (; j + trd_lanes <= inside; j += trd_lanes) {
        const Lanes d = deviation(s.scale * load(s.x + first + j), s.mean);
        store(hi + j, d.hi);
        store(lo + j, d.lo);
    }
    for (; j < count; ++j) {
        const bool in_series = j < inside;
        double t;
        const double v = exact::two_sum(in_series ? s.scale * s.x[first + j] : 0.0, -s.mean.hi, t);
        double l;
        const double h = exact::two_sum(v, t - s.mean.lo, l);
        hi[j] = in_series ? h : 0.0;
        lo[j] = in_series ? l : 0.0;
    }
}

/* Sum D_i D_{i+k} for four consecutive lags over one chunk. The sum of the
 * high products runs in an accumulator offset by omega, which stays so far
 * above every product and partial sum that Dekker's FastTwoSum gives each
 * addition's error exactly. */
template <bool with_low_parts>
struct LagSum {
    v4d a;
    v4d c;

    void add(v4d ph, v4d pl, const double *q_hi, const double *q_lo)
    {
        const v4d qh = load(q_hi);
        const v4d p = ph * qh;
        const v4d q = product_error(ph, qh, p);
        const v4d a_new = a + p;
        const v4d e = p - subtract_on_multiplier(a_new, a);
        a = a_new;
        if constexpr (with_low_parts) {
            c = c + (add_on_multiplier(e, q) + (ph * load(q_lo) + pl * qh));
        } else {
            c = c + add_on_multiplier(e, q);
        }
    }
};

template <bool with_low_parts>
void add_four_lags(const double *p_hi, const double *p_lo, const double *q_hi, const double *q_lo,
                   int32_t length, double *A, double *C)
{
    using Sum = LagSum<with_low_parts>;
    Sum k0{load(A), load(C)};
    Sum k1{load(A + trd_lanes), load(C + trd_lanes)};
    Sum k2{load(A + 2 * trd_lanes), load(C + 2 * trd_lanes)};
    Sum k3{load(A + 3 * trd_lanes), load(C + 3 * trd_lanes)};
    for (int32_t i = 0; i < length; i += trd_lanes) {
        const v4d ph = load(p_hi + i);
        const v4d pl = load(p_lo + i);
        k0.add(ph, pl, q_hi + i, q_lo + i);
        k1.add(ph, pl, q_hi + i + 1, q_lo + i + 1);
        k2.add(ph, pl, q_hi + i + 2, q_lo + i + 2);
        k3.add(ph, pl, q_hi + i + 3, q_lo + i + 3);
    }
    const Sum *sums[4] = {&k0, &k1, &k2, &k3};
    for (int j = 0; j < 4; ++j) {
        store(A + trd_lanes * j, sums[j]->a);
        store(C + trd_lanes * j, sums[j]->c);
    }
}

void lagged_products(const trd_centred_series *series, int32_t first_lag, int32_t lag_count,
                     trd_split_value *c)
{
    const trd_centred_series &s = *series;
    double p_hi[chunk];
    double p_lo[chunk];
    double q_hi[chunk + lag_block];
    double q_lo[chunk + lag_block];
    double A[lag_block * trd_lanes];
    double C[lag_block * trd_lanes];
    for (int32_t done = 0; done < lag_count; done += lag_block) {
        const int32_t K = first_lag + done;
        const int32_t lags = lag_count - done < lag_block ? lag_count - done : lag_block;
        const int32_t lags_in_fours = (lags + 3) / 4 * 4;
        for (int32_t j = 0; j < lags_in_fours * trd_lanes; ++j) {
            A[j] = s.omega;
            C[j] = 0.0;
        }
        for (int32_t i0 = 0; i0 < s.n - K; i0 += chunk) {
            fill_deviations(s, i0, chunk, p_hi, p_lo);
            fill_deviations(s, i0 + K, chunk + lags_in_fours, q_hi, q_lo);
            for (int32_t k = 0; k < lags_in_fours; k += 4) {
                // Products past the end of the series are 0: stop before.
                const int32_t left = s.n - K - k - i0;
                const int32_t length = left < chunk ? (left + 3) / 4 * 4 : chunk;
                if (length <= 0) {
                    continue;
                }
                if (s.exact_deviations) {
                    add_four_lags<false>(p_hi, p_lo, q_hi + k, q_lo + k, length, A + trd_lanes * k,
                                         C + trd_lanes * k);
                } else {
                    add_four_lags<true>(p_hi, p_lo, q_hi + k, q_lo + k, length, A + trd_lanes * k,
                                        C + trd_lanes * k);
                }
            }
        }
        for (int32_t k = 0; k < lags; ++k) {
            exact::Pair sum = exact::pair(0.0);
            for (int j = 0; j < trd_lanes; ++j) {
                const int32_t at = trd_lanes * k + j;
                sum = sum + exact::pair(A[at] - s.omega) + exact::pair(C[at]);
            }
            c[done + k] = {sum.hi, sum.lo};
        }
    }
}

} // namespace

const trd_kernel_table TRD_KERNEL_TABLE = {point_sums, residual_sums, deviation_sums,
                                           largest_deviation, lagged_products};
