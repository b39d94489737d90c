#ifndef TRD_DOUBLE_DOUBLE_H
#define TRD_DOUBLE_DOUBLE_H

#include "stats/compensated_sum.h"

/* Error-free transformations and double-double arithmetic.
 *
 * The transformations are templates over T, a double or a GCC vector of
 * doubles, so that the vector kernels and the scalar code around them run
 * the same algorithm. Each identity holds exactly in IEEE arithmetic with
 * rounding to nearest, barring overflow and underflow; the files that use
 * them build with -ffp-contract=off, so that no product and sum are fused
 * behind their back.
 *
 * Everything here has internal linkage: the vector kernels are built once
 * per instruction set, and a copy built for one must never stand in for the
 * other's at link time. */

namespace exact {
namespace {

/* a + b = s + e exactly (Knuth). */
template <class T>
inline T two_sum(T a, T b, T &e)
{
    const T s = a + b;
    const T b_virtual = s - a;
    const T a_virtual = s - b_virtual;
    e = (a - a_virtual) + (b - b_virtual);
    return s;
}

/* a + b = s + e exactly when |a| >= |b| or a is 0 (Dekker). */
template <class T>
inline T fast_two_sum(T a, T b, T &e)
{
    const T s = a + b;
    e = b - (s - a);
    return s;
}

/* a = hi + lo exactly, each half with at most 26 significant bits
 * (Veltkamp's split with 2^27 + 1). */
template <class T>
inline T split(T a, T &lo)
{
    const T c = a * 134217729.0;
    const T hi = c - (c - a);
    lo = a - hi;
    return hi;
}

/* a b - p exactly, for p = fl(a b) (Dekker's product, no fused multiply-add;
 * exact for |a|, |b| below 2^996 whose product does not underflow). */
template <class T>
inline T product_error(T a, T b, T p)
{
    T a_lo;
    T b_lo;
    const T a_hi = split(a, a_lo);
    const T b_hi = split(b, b_lo);
    return ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo;
}

/* a^2 - p exactly, for p = fl(a^2): Dekker's product of a with itself, with
 * one split (two_sqr of Hida, Li and Bailey's double-double library). */
template <class T>
inline T square_error(T a, T p)
{
    T lo;
    const T hi = split(a, lo);
    return ((hi * hi - p) + 2.0 * hi * lo) + lo * lo;
}

/* A double-double hi + lo with |lo| <= ulp(hi) / 2: about 106 bits. */
struct Pair {
    double hi;
    double lo;
};

inline Pair normalised(double hi, double lo)
{
    Pair r;
    r.hi = fast_two_sum(hi, lo, r.lo);
    return r;
}

/* The double nearest to hi + lo. */
inline double rounded(Pair a) { return a.hi + a.lo; }

inline Pair operator-(Pair a) { return {-a.hi, -a.lo}; }

/* Sum, product and quotient accurate to a few units of 2^-106 (Dekker, "A
 * floating-point technique for extending the available precision", 1971;
 * the sum adds both low parts through a second TwoSum, so that it stays
 * accurate under cancellation). */
inline Pair operator+(Pair a, Pair b)
{
    double e;
    double f;
    const double s = two_sum(a.hi, b.hi, e);
    const double t = two_sum(a.lo, b.lo, f);
    e += t;
    Pair r = normalised(s, e);
    return normalised(r.hi, r.lo + f);
}

inline Pair operator-(Pair a, Pair b) { return a + (-b); }

inline Pair operator*(Pair a, Pair b)
{
    const double p = a.hi * b.hi;
    const double e = product_error(a.hi, b.hi, p);
    return normalised(p, e + (a.hi * b.lo + a.lo * b.hi));
}

inline Pair operator/(Pair a, Pair b)
{
    const double q1 = a.hi / b.hi;
    const Pair r = a - b * Pair{q1, 0.0};
    const double q2 = r.hi / b.hi;
    const Pair s = r - b * Pair{q2, 0.0};
    const double q3 = s.hi / b.hi;
    return normalised(q1, q2) + Pair{q3, 0.0};
}

/* One Newton step from the double square root; sqrt(0) = 0 and a NaN or a
 * negative number gives NaN, as the double square root does. */
inline Pair sqrt(Pair a)
{
    const double root = __builtin_sqrt(a.hi);
    if (!(root > 0.0) || root == __builtin_inf()) {
        return {root, 0.0};
    }
    const Pair square = Pair{root, 0.0} * Pair{root, 0.0};
    const Pair residual = a - square;
    return normalised(root, residual.hi / (2.0 * root));
}

inline Pair pair(double v) { return {v, 0.0}; }

/* Sum2's step: the term hi + lo joins the sum, hi through TwoSum, its
 * rounding error and lo into c. */
inline void add(trd_compensated_sum &sum, double hi, double lo)
{
    double e;
    sum.s = two_sum(sum.s, hi, e);
    sum.c += e + lo;
}

/* s + c as a normalised double-double. */
inline Pair value_of(trd_compensated_sum sum)
{
    Pair r;
    r.hi = two_sum(sum.s, sum.c, r.lo);
    return r;
}

/* x joins the shifted sums S1 = Sum (x - K) and S2 = Sum (x - K)^2: the
 * deviation x - K = d + delta exactly (TwoSum), and its square
 * (d + delta)^2 = p + q + 2 d delta + delta^2 with d^2 = p + q exactly
 * (square_error), delta^2 (below 2^-106 d^2) left out. S1.s and S2.s
 * stay the plain sums of d = fl(x - K) and p = fl(d^2). */
inline void add_deviation(trd_compensated_sum &S1, trd_compensated_sum &S2, double x, double K)
{
    double delta;
    const double d = two_sum(x, -K, delta);
    add(S1, d, delta);
    const double p = d * d;
    add(S2, p, square_error(d, p) + 2.0 * d * delta);
}

/* floor(log2 v) for v > 0 (-1022 for a subnormal v). */
inline int binary_exponent(double v)
{
    unsigned long long bits;
    __builtin_memcpy(&bits, &v, sizeof bits);
    const int field = static_cast<int>((bits >> 52) & 0x7ff);
    return field == 0 ? -1022 : field - 1023;
}

/* 2^e, with e held within the normal doubles' exponents. */
inline double power_of_two(int e)
{
    const int held = e < -1022 ? -1022 : (e > 1023 ? 1023 : e);
    const unsigned long long bits = static_cast<unsigned long long>(held + 1023) << 52;
    double v;
    __builtin_memcpy(&v, &bits, sizeof v);
    return v;
}

/* v 2^k for |k| <= 2044, in two exact steps; only a product in the
 * subnormal range is rounded. */
inline double times_power_of_two(double v, int k)
{
    const int half = k / 2;
    return v * power_of_two(half) * power_of_two(k - half);
}

} // namespace
} // namespace exact

#endif
