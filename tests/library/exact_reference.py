#!/usr/bin/env python3
"""Exact references of the regression and autocorrelation accuracy tests.

Writes exact_references.h beside itself: the data sets, and for each of them
every field that the library computes, formed in exact rational arithmetic
from the double values that the tests pass (so from 0.1 as the double
nearest to it, not from the decimal) and rounded once to the nearest double
(square roots from 50 significant digits). Values are written as hexadecimal
floating-point literals, which C++ reads back bit for bit.

The data sets are NIST StRD's public-domain certified data sets Norris
(linear regression), Lew, Lottery, Mavro, Michelso and NumAcc1 to NumAcc4
(univariate), which the script checks against their certified mean,
standard deviation and lag-1 autocorrelation before writing anything, and
the first 5000 decimal digits of pi. Run it once after changing a data set
or a variant; its output is committed.
"""
from decimal import Decimal, getcontext
from fractions import Fraction
from pathlib import Path

getcontext().prec = 50

NORRIS_YX = """
0.1 0.2  338.8 337.4  118.1 118.2  888.0 884.6  9.2 10.1  228.1 226.5
668.5 666.3  998.5 996.3  449.1 448.6  778.9 777.0  559.2 558.2  0.3 0.4
0.1 0.6  778.1 775.5  668.8 666.9  339.3 338.0  448.9 447.5  10.8 11.6
557.7 556.0  228.3 228.1  998.0 995.8  888.8 887.6  119.6 120.2  0.3 0.3
0.6 0.3  557.6 556.8  339.3 339.1  888.0 887.2  998.5 999.0  778.9 779.0
10.2 11.1  117.6 118.3  228.9 229.2  668.4 669.1  449.2 448.9  0.2 0.5
""".split()

# Michelson's 100 measurements of the speed of light, km/s.
MICHELSO = [(299000 + v) / 1000 for v in [
    850, 740, 900, 1070, 930, 850, 950, 980, 980, 880, 1000, 980, 930, 650, 760, 810, 1000,
    1000, 960, 960, 960, 940, 960, 940, 880, 800, 850, 880, 900, 840, 830, 790, 810, 880, 880,
    830, 800, 790, 760, 800, 880, 880, 880, 860, 720, 720, 620, 860, 970, 950, 880, 910, 850,
    870, 840, 840, 850, 840, 840, 840, 890, 810, 810, 820, 800, 770, 760, 740, 750, 760, 910,
    920, 890, 860, 880, 720, 840, 850, 850, 780, 890, 840, 780, 810, 760, 810, 790, 810, 820,
    850, 870, 870, 810, 740, 810, 940, 950, 800, 810, 870]]

# Lew's 200 deflections of a steel-concrete beam.
LEW = [float(v) for v in [
    -213, -564, -35, -15, 141, 115, -420, -360, 203, -338, -431, 194, -220, -513, 154, -125, -559, 92,
    -21, -579, -52, 99, -543, -175, 162, -457, -346, 204, -300, -474, 164, -107, -572, -8, 83, -541,
    -224, 180, -420, -374, 201, -236, -531, 83, 27, -564, -112, 131, -507, -254, 199, -311, -495, 143,
    -46, -579, -90, 136, -472, -338, 202, -287, -477, 169, -124, -568, 17, 48, -568, -135, 162, -430,
    -422, 172, -74, -577, -13, 92, -534, -243, 194, -355, -465, 156, -81, -578, -64, 139, -449, -384,
    193, -198, -538, 110, -44, -577, -6, 66, -552, -164, 161, -460, -344, 205, -281, -504, 134, -28,
    -576, -118, 156, -437, -381, 200, -220, -540, 83, 11, -568, -160, 172, -414, -408, 188, -125, -572,
    -32, 139, -492, -321, 205, -262, -504, 142, -83, -574, 0, 48, -571, -106, 137, -501, -266, 190,
    -391, -406, 194, -186, -553, 83, -13, -577, -49, 103, -515, -280, 201, 300, -506, 131, -45, -578,
    -80, 138, -462, -361, 201, -211, -554, 32, 74, -533, -235, 187, -372, -442, 182, -147, -566, 25,
    68, -535, -244, 194, -351, -463, 174, -125, -570, 15, 72, -550, -190, 172, -424, -385, 198, -218,
    -536, 96]]

# 218 three-digit lottery numbers.
LOTTERY = [float(v) for v in [
    162, 671, 933, 414, 788, 730, 817, 33, 536, 875, 670, 236, 473, 167, 877, 980, 316, 950,
    456, 92, 517, 557, 956, 954, 104, 178, 794, 278, 147, 773, 437, 435, 502, 610, 582, 780,
    689, 562, 964, 791, 28, 97, 848, 281, 858, 538, 660, 972, 671, 613, 867, 448, 738, 966,
    139, 636, 847, 659, 754, 243, 122, 455, 195, 968, 793, 59, 730, 361, 574, 522, 97, 762,
    431, 158, 429, 414, 22, 629, 788, 999, 187, 215, 810, 782, 47, 34, 108, 986, 25, 644,
    829, 630, 315, 567, 919, 331, 207, 412, 242, 607, 668, 944, 749, 168, 864, 442, 533, 805,
    372, 63, 458, 777, 416, 340, 436, 140, 919, 350, 510, 572, 905, 900, 85, 389, 473, 758,
    444, 169, 625, 692, 140, 897, 672, 288, 312, 860, 724, 226, 884, 508, 976, 741, 476, 417,
    831, 15, 318, 432, 241, 114, 799, 955, 833, 358, 935, 146, 630, 830, 440, 642, 356, 373,
    271, 715, 367, 393, 190, 669, 8, 861, 108, 795, 269, 590, 326, 866, 64, 523, 862, 840,
    219, 382, 998, 4, 628, 305, 747, 247, 34, 747, 729, 645, 856, 974, 24, 568, 24, 694,
    608, 480, 410, 729, 947, 293, 53, 930, 223, 203, 677, 227, 62, 455, 387, 318, 562, 242,
    428, 968]]

# Mavrodineanu's 50 filter transmittances.
MAVRO = [(200000 + v) / 100000 for v in [
    180, 170, 180, 190, 180, 170, 150, 140, 150, 150, 170, 180, 180, 190, 190, 210, 200, 160,
    140, 130, 130, 150, 150, 160, 150, 140, 130, 140, 150, 140, 150, 160, 150, 160, 190, 200,
    200, 210, 220, 230, 240, 250, 270, 260, 260, 260, 270, 260, 250, 240]]

# Irregular whole-number times with a response to two places, as given,
# 1e9 on, and as hourly time stamps in seconds since 1970 (from 2025-12-23
# 00:00 UTC).
TIME_STAMP_HOURS = [1, 2, 4, 7, 8, 11, 13, 16, 17, 20]
TIME_STAMP_Y = [2.61, 3.95, 6.13, 9.87, 9.64, 14.33, 15.90, 19.12, 20.87, 23.41]

# The series and their variants: each value is x * factor + offset in
# double arithmetic, as the tests form it.
ACF_VARIANTS = [("as given", 1.0, 0.0), ("offset 1e9", 1.0, 1e9), ("offset 1e12", 1.0, 1e12),
                ("scaled 1e200", 1e200, 0.0), ("scaled 1e-200", 1e-200, 0.0),
                ("scaled 1e300", 1e300, 0.0)]
ACF_MAX_LAG = 100


def pi_digits(count):
    """The first decimal digits of pi (Gibbons' unbounded spigot)."""
    q, r, t, k, m, x = 1, 0, 1, 1, 3, 3
    digits = []
    while len(digits) < count:
        if 4 * q + r - t < m * t:
            digits.append(m)
            q, r, m = 10 * q, 10 * (r - m * t), (10 * (3 * q + r)) // t - 10 * m
        else:
            q, r, t, k, m, x = (q * k, (2 * q + r) * x, t * x, k + 1,
                                (q * (7 * k + 2) + r * x) // (t * x), x + 2)
    return digits


def num_acc(centre, spread, count):
    """NumAcc2-4: the centre, then centre - spread and centre + spread by turns."""
    values = [centre]
    while len(values) < count:
        values += [centre - spread, centre + spread]
    return [float(v) for v in values]


UNIVARIATE = [
    # name, values, certified mean, standard deviation, lag-1 autocorrelation
    ("Lew", LEW, "-177.435000000000", "277.332168044316", "-0.307304800605679"),
    ("Lottery", LOTTERY, "518.958715596330", "291.699727470969", "-0.120948622967393"),
    ("Mavro", MAVRO, "2.00185600000000", "0.000429123454003053", "0.937989183438248"),
    ("Michelso", MICHELSO, "299.852400000000", "0.0790105478190518", "0.535199668621283"),
    ("NumAcc1", [10000001.0, 10000003.0, 10000002.0], "10000002", "1", "-0.5"),
    ("NumAcc2", num_acc(Decimal("1.2"), Decimal("0.1"), 1001), "1.2", "0.1", "-0.999"),
    ("NumAcc3", num_acc(Decimal("1000000.2"), Decimal("0.1"), 1001), "1000000.2", "0.1",
     "-0.999"),
    ("NumAcc4", num_acc(Decimal("10000000.2"), Decimal("0.1"), 1001), "10000000.2", "0.1",
     "-0.999"),
    # The first 5000 decimal digits of pi, from the spigot; NIST's PiDigits
    # could not be checked against its certified values here, so the digits
    # stand on their own.
    ("pi digits", [float(d) for d in pi_digits(5000)], None, None, None),
]


def decimal_of(value):
    return Decimal(value.numerator) / Decimal(value.denominator)


def nearest(value):
    """The double nearest to a Fraction or a Decimal."""
    return float(value)


def root(value):
    return nearest(decimal_of(value).sqrt())


def hex_literal(value):
    if value == 0:
        return "0.0"
    return float.hex(value)


def autocorrelation(values, max_lag):
    """r_k = c_k / c_0 in integers: with x_i = X_i / D and T = Sum X,
    n^2 D^2 c_k = Sum (n X_i - T)(n X_{i+k} - T)."""
    fractions = [Fraction(v) for v in values]
    D = max(f.denominator for f in fractions)
    X = [int(f * D) for f in fractions]
    n = len(X)
    T = sum(X)
    d = [n * v - T for v in X]
    c = [sum(d[i] * d[i + k] for i in range(n - k)) for k in range(max_lag + 1)]
    return [Fraction(c[k], c[0]) for k in range(1, max_lag + 1)]


def check_certified(name, values, mean, sd, acf1):
    if mean is None:
        return
    x = [Fraction(v) for v in values]
    n = len(x)
    m = sum(x) / n
    s = (sum((v - m) ** 2 for v in x) / (n - 1))
    checks = [("mean", decimal_of(m), Decimal(mean)),
              ("standard deviation", decimal_of(s).sqrt(), Decimal(sd)),
              ("lag-1 autocorrelation", decimal_of(autocorrelation(values, 1)[0]),
               Decimal(acf1))]
    for what, computed, certified in checks:
        # The doubles nearest to NumAcc3 and NumAcc4 differ from their decimals
        # by 1e-10 relative in the standard deviation.
        if abs(computed - certified) > Decimal("1e-8") * max(abs(certified), Decimal(1)):
            raise SystemExit(f"{name}: {what} {computed} is not the certified {certified}")


def regression(x_values, y_values):
    x = [Fraction(v) for v in x_values]
    y = [Fraction(v) for v in y_values]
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
    se_a2 = sum(v * v for v in x) / (n * S_xx) * MSE
    se_b2 = MSE / S_xx
    fields = {
        "intercept": nearest(a),
        "intercept_std_err": root(se_a2),
        "intercept_t": nearest(decimal_of(a) / decimal_of(se_a2).sqrt()),
        "slope": nearest(b),
        "slope_std_err": root(se_b2),
        "slope_t": nearest(decimal_of(b) / decimal_of(se_b2).sqrt()),
        "std_err_estimate": root(MSE),
        "ss_regression": nearest(SSR),
        "ss_residual": nearest(SSE),
        "ss_total": nearest(SST),
        "ms_regression": nearest(SSR),
        "ms_residual": nearest(MSE),
        "ms_total": nearest(SST / (n - 1)),
        "f_ratio": nearest(SSR / MSE),
        "r_squared_pct": nearest(100 * SSR / SST),
        "correlation_pct": nearest(100 * (decimal_of(SSR / SST)).sqrt()
                                   * (1 if b >= 0 else -1)),
        "covariance": nearest(S_xy / (n - 1)),
        "durbin_watson": nearest(2 * (1 - L / SSE)),
        "min_residual": nearest(min(e)),
        "max_residual": nearest(max(e)),
    }
    return fields, [nearest(r) for r in e], n


def vector(values, per_line=4):
    items = [hex_literal(v) for v in values]
    lines = [", ".join(items[i:i + per_line]) for i in range(0, len(items), per_line)]
    return "{\n        " + ",\n        ".join(lines) + "}"


def regression_cases():
    norris_y = [float(v) for v in NORRIS_YX[0::2]]
    norris_x = [float(v) for v in NORRIS_YX[1::2]]
    hours = [float(h) for h in TIME_STAMP_HOURS]
    stamps = [1766448000.0 + 3600.0 * h for h in TIME_STAMP_HOURS]
    return [
        ("Norris", norris_x, norris_y),
        ("Norris, x + 1e9", [v + 1e9 for v in norris_x], norris_y),
        ("Norris, x and y + 1e9", [v + 1e9 for v in norris_x], [v + 1e9 for v in norris_y]),
        ("Norris, x times 1e200 and y times 1e100", [v * 1e200 for v in norris_x],
         [v * 1e100 for v in norris_y]),
        ("Norris, x times 1e-200 and y times 1e-100", [v * 1e-200 for v in norris_x],
         [v * 1e-100 for v in norris_y]),
        ("times", hours, TIME_STAMP_Y),
        ("times, x + 1e9", [h + 1e9 for h in hours], TIME_STAMP_Y),
        ("hourly time stamps", stamps, TIME_STAMP_Y),
    ]


def main():
    out = ["// Exact references of the accuracy tests, written by exact_reference.py",
           "// (do not edit): data sets, and each field as the exact result for the",
           "// double inputs rounded to the nearest double.",
           "#ifndef EXACT_REFERENCES_H", "#define EXACT_REFERENCES_H", "// clang-format off", "",
           "#include \"zepTrend6.h\"", "", "#include <vector>", "",
           "struct ExactSeries {", "    const char *name;", "    std::vector<double> values;",
           "};", "",
           "// Each value of a variant is x * factor + offset in double arithmetic.",
           "struct SeriesVariant {", "    const char *name;", "    double factor;",
           "    double offset;", "};", "",
           "struct ExactAutocorrelation {", "    const char *series;", "    const char *variant;",
           "    std::vector<double> coefficients;", "};", "",
           "struct ExactRegression {", "    const char *name;", "    std::vector<double> x;",
           "    std::vector<double> y;", "    OLMTRD_SLR_RESULT fields;",
           "    std::vector<double> residuals;", "};", ""]

    out.append("inline const std::vector<SeriesVariant> series_variants{")
    for name, factor, offset in ACF_VARIANTS:
        out.append(f"    {{\"{name}\", {factor!r}, {offset!r}}},")
    out += ["};", ""]

    out.append("inline const std::vector<ExactSeries> nist_univariate{")
    for name, values, mean, sd, acf1 in UNIVARIATE:
        check_certified(name, values, mean, sd, acf1)
        items = [repr(v) for v in values]
        lines = [", ".join(items[i:i + 8]) for i in range(0, len(items), 8)]
        text = ",\n        ".join(lines)
        out.append(f"    {{\"{name}\", {{\n        {text}}}}},")
    out += ["};", ""]

    out.append("inline const std::vector<ExactAutocorrelation> exact_autocorrelations{")
    for name, values, *_ in UNIVARIATE:
        max_lag = min(len(values) - 1, ACF_MAX_LAG)
        for variant, factor, offset in ACF_VARIANTS:
            series = [v * factor + offset for v in values]
            r = [nearest(v) for v in autocorrelation(series, max_lag)]
            out.append(f"    {{\"{name}\", \"{variant}\", {vector(r)}}},")
    out += ["};", ""]

    out += ["#pragma GCC diagnostic push",
            "#pragma GCC diagnostic ignored \"-Wmissing-field-initializers\"",
            "inline const std::vector<ExactRegression> exact_regressions{"]
    for name, x, y in regression_cases():
        fields, residuals, n = regression(x, y)
        items = []
        for k, v in fields.items():
            if k == "ms_regression":
                items += [".df_regression = 1", f".df_residual = {n - 2}", f".df_total = {n - 1}"]
            items.append(f".{k} = {hex_literal(v)}")
        record = ",\n       ".join(items)
        out.append(f"    {{\"{name}\",\n     {vector(x)},\n     {vector(y)},\n"
                   f"     {{{record}}},\n     {vector(residuals)}}},")
    out += ["};", "#pragma GCC diagnostic pop", "", "#endif", ""]
    Path(__file__).with_name("exact_references.h").write_text("\n".join(out))


if __name__ == "__main__":
    main()
