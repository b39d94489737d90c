/* The vector passes, included once per instruction set: the including file
 * names the table (TRD_KERNEL_TABLE) and says whether the exact error of a
 * product comes from a fused multiply-add (TRD_PRODUCT_ERROR_BY_FMA) or from
 * Dekker's product. No include guard: each build is its own translation
 * unit, and all of it has internal linkage but the table.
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

#if TRD_PRODUCT_ERROR_BY_FMA
#include <immintrin.h>
#endif

namespace {

typedef double v4d __attribute__((vector_size(32)));
typedef int64_t v4i __attribute__((vector_size(32)));
typedef int32_t v4i32 __attribute__((vector_size(16)));

using exact::two_sum;

inline v4d load(const double *p)
{
    v4d v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

inline void store(double *p, v4d v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

inline v4d broadcast(double v)
{
    return v4d{v, v, v, v};
}

/* a b - p exactly, for p = fl(a b). */
inline v4d product_error(v4d a, v4d b, v4d p)
{
#if TRD_PRODUCT_ERROR_BY_FMA
    return _mm256_fmsub_pd(a, b, p);
#else
    return exact::product_error(a, b, p);
#endif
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
        s = two_sum(s, p, e);
        c = c + (e + (q + (a.hi * b.lo + a.lo * b.hi)));
    }

    void add(v4d hi, v4d lo)
    {
        v4d e;
        s = two_sum(s, hi, e);
        c = c + (e + lo);
    }

    void store_to(trd_lane_sums *out) const
    {
        store(out->hi, s);
        store(out->lo, c);
    }
};

/* x - m as a double-double: TwoSum of x and -m.hi is exact, m.lo joins its
 * error, and a second TwoSum normalises the pair. */
inline Lanes deviation(v4d x, trd_split_value m)
{
    v4d t;
    const v4d s = two_sum(x, broadcast(-m.hi), t);
    Lanes d;
    d.hi = two_sum(s, t - m.lo, d.lo);
    return d;
}

inline Lanes masked(Lanes d, v4i included)
{
    const v4d zero = broadcast(0.0);
    return {included ? d.hi : zero, included ? d.lo : zero};
}

/* Points i .. i+3 of the paired arrays; lanes past the count are excluded. */
struct Points {
    v4d x;
    v4d y;
    v4i included;
};

inline Points points_at(const double *x, const double *y, const int32_t *flags, int32_t i,
                        int32_t count)
{
    Points p;
    v4i32 f;
    if (count - i >= trd_lanes) {
        p.x = load(x + i);
        p.y = load(y + i);
        __builtin_memcpy(&f, flags + i, sizeof f);
    } else {
        p.x = broadcast(0.0);
        p.y = broadcast(0.0);
        f = v4i32{0, 0, 0, 0};
        for (int32_t j = 0; i + j < count; ++j) {
            p.x[j] = x[i + j];
            p.y[j] = y[i + j];
            f[j] = flags[i + j];
        }
    }
    p.included = __builtin_convertvector(f != 0, v4i);
    return p;
}

void point_sums(const double *x, const double *y, const int32_t *flags, int32_t count,
                double K_x, double K_y, trd_point_sums *out)
{
    Dot2 dx;
    Dot2 dy;
    v4i n = v4i{0, 0, 0, 0};
    const v4d K_xs = broadcast(K_x);
    const v4d K_ys = broadcast(K_y);
    for (int32_t i = 0; i < count; i += trd_lanes) {
        const Points p = points_at(x, y, flags, i, count);
        v4d t;
        const v4d s_x = two_sum(p.included ? p.x : K_xs, -K_xs, t);
        dx.add(s_x, t);
        const v4d s_y = two_sum(p.included ? p.y : K_ys, -K_ys, t);
        dy.add(s_y, t);
        n -= p.included;
    }
    out->n = static_cast<int32_t>(n[0] + n[1] + n[2] + n[3]);
    dx.store_to(&out->dx);
    dy.store_to(&out->dy);
}

void centred_sums(const double *x, const double *y, const int32_t *flags, int32_t count,
                  trd_split_value m_x, trd_split_value m_y, trd_centred_sums *out)
{
    Dot2 xx;
    Dot2 xy;
    for (int32_t i = 0; i < count; i += trd_lanes) {
        const Points p = points_at(x, y, flags, i, count);
        const Lanes dx = masked(deviation(p.x, m_x), p.included);
        const Lanes dy = masked(deviation(p.y, m_y), p.included);
        xx.add_product(dx, dx);
        xy.add_product(dx, dy);
    }
    xx.store_to(&out->xx);
    xy.store_to(&out->xy);
}

/* The lanes of v moved up by one, the lowest taking the highest of before. */
inline v4d shifted_in(v4d before, v4d v)
{
    return __builtin_shufflevector(before, v, 3, 4, 5, 6);
}

void residual_sums(const double *x, const double *y, double *residuals, const int32_t *flags,
                   int32_t count, trd_split_value m_x, trd_split_value m_y, trd_split_value b,
                   trd_residual_sums *out)
{
    Dot2 ee;
    Dot2 lag_one;
    Lanes previous{broadcast(0.0), broadcast(0.0)};
    v4d min = broadcast(__builtin_inf());
    v4d max = broadcast(-__builtin_inf());
    const v4d b_hi = broadcast(b.hi);
    for (int32_t i = 0; i < count; i += trd_lanes) {
        const Points p = points_at(x, y, flags, i, count);
        const Lanes dx = deviation(p.x, m_x);
        const Lanes dy = deviation(p.y, m_y);
        // b dx = bdx + bdx_error; e = dy - b dx.
        const v4d bdx = b_hi * dx.hi;
        const v4d bdx_error = product_error(b_hi, dx.hi, bdx) + (b_hi * dx.lo + b.lo * dx.hi);
        v4d t;
        const v4d s = two_sum(dy.hi, -bdx, t);
        Lanes e;
        e.hi = two_sum(s, t + (dy.lo - bdx_error), e.lo);
        e = masked(e, p.included);

        for (int j = 0; j < trd_lanes; ++j) {
            if (p.included[j] != 0) {
                residuals[i + j] = e.hi[j];
            }
        }
        min = ((p.included != 0) & (e.hi < min)) ? e.hi : min;
        max = ((p.included != 0) & (e.hi > max)) ? e.hi : max;

        ee.add_product(e, e);
        // An excluded neighbour has e = 0 and adds nothing.
        const Lanes before{shifted_in(previous.hi, e.hi), shifted_in(previous.lo, e.lo)};
        lag_one.add_product(e, before);
        previous = e;
    }
    ee.store_to(&out->ee);
    lag_one.store_to(&out->lag_one);
    store(out->min, min);
    store(out->max, max);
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
    for (int32_t j = 0; j < count; j += trd_lanes) {
        v4d x = broadcast(0.0);
        v4i inside = v4i{0, 0, 0, 0};
        for (int k = 0; k < trd_lanes; ++k) {
            if (first + j + k < s.n) {
                x[k] = s.x[first + j + k];
                inside[k] = -1;
            }
        }
        const Lanes d = masked(deviation(s.scale * x, s.mean), inside);
        store(hi + j, d.hi);
        store(lo + j, d.lo);
    }
}

/* Sum D_i D_{i+k} for four consecutive lags over one chunk. The sum of the
 * high products runs in an accumulator offset by omega, which stays so far
 * above every product and partial sum that Dekker's FastTwoSum gives each
 * addition's error exactly. */
void add_four_lags(const double *p_hi, const double *p_lo, const double *q_hi,
                   const double *q_lo, int32_t length, double *A, double *C)
{
    v4d a[4];
    v4d c[4];
    for (int j = 0; j < 4; ++j) {
        a[j] = load(A + trd_lanes * j);
        c[j] = load(C + trd_lanes * j);
    }
    for (int32_t i = 0; i < length; i += trd_lanes) {
        const v4d ph = load(p_hi + i);
        const v4d pl = load(p_lo + i);
        for (int j = 0; j < 4; ++j) {
            const v4d qh = load(q_hi + i + j);
            const v4d ql = load(q_lo + i + j);
            const v4d p = ph * qh;
            const v4d q = product_error(ph, qh, p);
            v4d e;
            a[j] = exact::fast_two_sum(a[j], p, e);
            c[j] = c[j] + ((e + q) + (ph * ql + pl * qh));
        }
    }
    for (int j = 0; j < 4; ++j) {
        store(A + trd_lanes * j, a[j]);
        store(C + trd_lanes * j, c[j]);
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
                if (length > 0) {
                    add_four_lags(p_hi, p_lo, q_hi + k, q_lo + k, length, A + trd_lanes * k,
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

const trd_kernel_table TRD_KERNEL_TABLE = {point_sums, centred_sums, residual_sums,
                                           lagged_products};
