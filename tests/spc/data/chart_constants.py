# Prints chart_constants.txt: d2, d3, D3, D4, c4, B3 and B4 for subgroups of
# 2 to 25 values, from their definitions by mpmath's arbitrary-precision
# quadrature (30 digits), independently of the library's Boost.Math code:
#   d2 = E(W), d3 = sd(W) for the range W of n standard normal values,
#   E(W^2) = 2 * integral over x < y of
#            1 - Phi(y)^n - (1 - Phi(x))^n + (Phi(y) - Phi(x))^n,
#   c4 = sqrt(2 / (n - 1)) Gamma(n / 2) / Gamma((n - 1) / 2),
#   D3, D4 = max(0, 1 -+ 3 d3 / d2), B3, B4 = max(0, 1 -+ 3 sqrt(1 - c4^2) / c4).
#
#   python3 chart_constants.py > chart_constants.txt
# (a minute or two per subgroup size; "python3 chart_constants.py N" prints
# the row of N alone, so that the rows can be computed side by side.)
import sys

from mpmath import gamma, inf, mp, ncdf, nstr, quad, sqrt

mp.dps = 30


def d2(n):
    return quad(lambda x: 1 - ncdf(x) ** n - (1 - ncdf(x)) ** n, [-inf, 0, inf])


def mean_square_range(n):
    def inner(w):
        return quad(lambda x: 1 - ncdf(x + w) ** n - (1 - ncdf(x)) ** n
                    + (ncdf(x + w) - ncdf(x)) ** n, [-inf, -w / 2, inf])
    return 2 * quad(inner, [0, 2, inf])


def c4(n):
    return sqrt(mp.mpf(2) / (n - 1)) * gamma(mp.mpf(n) / 2) / gamma(mp.mpf(n - 1) / 2)


sizes = [int(sys.argv[1])] if len(sys.argv) > 1 else range(2, 26)
if len(sys.argv) == 1:
    print("# n d2 d3 D3 D4 c4 B3 B4")
for n in sizes:
    mean = d2(n)
    sd = sqrt(mean_square_range(n) - mean ** 2)
    c = c4(n)
    s_ratio = 3 * sqrt(1 - c ** 2) / c
    figures = [mean, sd, max(0, 1 - 3 * sd / mean), 1 + 3 * sd / mean, c,
               max(0, 1 - s_ratio), 1 + s_ratio]
    print(n, " ".join(nstr(f, 20, min_fixed=-inf, max_fixed=inf) for f in figures), flush=True)
