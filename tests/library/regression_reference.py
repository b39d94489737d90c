#!/usr/bin/env python3
"""Reference values of the time-stamp data set in regression_test.cpp.

Every quantity is formed in exact rational arithmetic from the decimal data
as written (square roots to 40 digits), so the printed values are correct to
all 17 digits shown. Run once; its output is pasted into the test.
"""
from decimal import Decimal, getcontext
from fractions import Fraction

getcontext().prec = 40

X = [1, 2, 4, 7, 8, 11, 13, 16, 17, 20]
Y = "2.61 3.95 6.13 9.87 9.64 14.33 15.90 19.12 20.87 23.41".split()


def decimal(value):
    return Decimal(value.numerator) / Decimal(value.denominator)


def root(value):
    return decimal(value).sqrt()


def fit(offset):
    x = [Fraction(v + offset) for v in X]
    y = [Fraction(v) for v in Y]
    n = len(x)
    m_x = sum(x) / n
    m_y = sum(y) / n
    S_xx = sum((v - m_x) ** 2 for v in x)
    S_xy = sum((u - m_x) * (v - m_y) for u, v in zip(x, y))
    b = S_xy / S_xx
    a = m_y - b * m_x
    e = [v - (a + b * u) for u, v in zip(x, y)]
    SSE = sum(r * r for r in e)
    SSR = sum((a + b * u - m_y) ** 2 for u in x)
    SST = sum((v - m_y) ** 2 for v in y)
    L = sum(e[i] * e[i - 1] for i in range(1, n))
    MSE = SSE / (n - 2)
    se_a = root(sum(v * v for v in x) / (n * S_xx) * MSE)
    se_b = root(MSE / S_xx)
    fields = [
        ("intercept", decimal(a)),
        ("intercept_std_err", se_a),
        ("intercept_t", decimal(a) / se_a),
        ("slope", decimal(b)),
        ("slope_std_err", se_b),
        ("slope_t", decimal(b) / se_b),
        ("std_err_estimate", root(MSE)),
        ("ss_regression", decimal(SSR)),
        ("ss_residual", decimal(SSE)),
        ("ss_total", decimal(SST)),
        ("df_regression", 1),
        ("df_residual", n - 2),
        ("df_total", n - 1),
        ("ms_regression", decimal(SSR)),
        ("ms_residual", decimal(MSE)),
        ("ms_total", decimal(SST / (n - 1))),
        ("f_ratio", decimal(SSR / MSE)),
        ("r_squared_pct", decimal(100 * SSR / SST)),
        ("correlation_pct", 100 * root(SSR / SST)),
        ("covariance", decimal(S_xy / (n - 1))),
        ("durbin_watson", decimal(2 * (1 - L / SSE))),
        ("min_residual", decimal(min(e))),
        ("max_residual", decimal(max(e))),
    ]
    print(f"// x offset {offset:g}")
    for name, value in fields:
        text = str(value) if isinstance(value, int) else f"{value:.17g}"
        print(f"    .{name} = {text},")
    print("    residuals: " + ", ".join(f"{decimal(r):.17g}" for r in e))


def main():
    fit(0)
    fit(10**9)


if __name__ == "__main__":
    main()
