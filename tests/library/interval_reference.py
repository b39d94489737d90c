#!/usr/bin/env python3
"""Intervals and their exact means and standard deviations, correctly rounded.

A table of intervals, drawn once with a fixed seed:

  rough       values of all 53 bits, uniform over a spread of 40 about
              centres from 0 to 500 (about 0 some values are negative),
              3 to 200 values to an interval;
  far         1e7 +- 0.1 and 1e12 +- 1e-3, uniform, all 53 bits;
  counted     an interval whose count is above the values read (a stored
              count that includes values the filter left out): the
              others count as zeros, rough and far from zero;
  repeated    one value again and again: 0.1 a thousand times, and
              1e12 + 0.25 with two more counted than read.

Each interval holds J values and counts n >= J. In exact rational
arithmetic (Python fractions) from the doubles themselves, with the n - J
zeros:

  mean         m = S1 / n,   S1 = Sum x,  S2 = Sum x^2 over the n values,
  sd           s = sqrt((n S2 - S1^2) / (n (n - 1)))  (0 for equal values),
  values mean  the mean of the J values read (a subgroup's mean),

each printed as the double nearest to it. No figure lies within 2^-90 of
it of a point halfway between two doubles, so a result accurate to a few
units of 2^-106 rounds to exactly this double.

The control figures of each family of intervals (rough, 1e7, 1e12), their
values taken as subgroups in order, are those of a control chart, exact
and then rounded to the nearest double:

  grand mean          of every value,
  pooled sigma        sqrt(Sum_i Sum_j (x_ij - m_i)^2 / d) / c4(d + 1),
                      d = Sum (n_i - 1), c4(m) = sqrt(2 / (m - 1))
                      Gamma(m / 2) / Gamma((m - 1) / 2) to 60 digits,
  moving range sigma  Sum |x_k - x_(k-1)| / (N - 1) / 1.128 over the values
                      in order, 1.128 as the double nearest to it.

Run once (needs mpmath); it writes interval_reference.h beside it.
"""
import math
import random

import mpmath
from decimal import Decimal, getcontext
from fractions import Fraction
from pathlib import Path

getcontext().prec = 80
mpmath.mp.dps = 60


def c_double(value):
    text = repr(value)
    return text if ("." in text or "e" in text or "inf" in text) else text + ".0"


def exact_sqrt(value):
    """sqrt of a non-negative fraction, to 80 digits, as a fraction."""
    root = (Decimal(value.numerator) / Decimal(value.denominator)).sqrt()
    return Fraction(root)


def near_midpoint(value):
    """Whether a fraction lies within 2^-90 of it of a point halfway between
    two doubles (a mean of an even count may lie on one)."""
    rounded = float(value)
    for neighbour in (math.nextafter(rounded, -math.inf), math.nextafter(rounded, math.inf)):
        midpoint = (Fraction(rounded) + Fraction(neighbour)) / 2
        if abs(value - midpoint) <= abs(value) * Fraction(1, 2**90):
            return True
    return False


def figures(values, count):
    """The exact figures as doubles, or None when one lies near a midpoint."""
    xs = [Fraction(v) for v in values]
    n = count
    S1 = sum(xs)
    S2 = sum(x * x for x in xs)
    variance = (n * S2 - S1 * S1) / (n * (n - 1))
    std_dev = exact_sqrt(variance) if variance > 0 else Fraction(0)
    exact = (S1 / n, std_dev, S1 / len(xs))
    if any(near_midpoint(v) for v in exact if v != 0):
        return None
    return tuple(float(v) for v in exact)


def uniform(rng, centre, half_width, size, count=None):
    """`size` values uniform within centre +- half_width, with their figures
    over `count` (size when None); drawn again while a figure lies near a
    midpoint."""
    while True:
        values = [centre + (2.0 * rng.random() - 1.0) * half_width for _ in range(size)]
        exact = figures(values, count or size)
        if exact is not None:
            return values, exact


def intervals(rng):
    """(name, values, count, figures) of every interval of the table."""
    cases = []
    for i in range(32):
        centre = 0.0 if i % 8 == 0 else rng.uniform(0.0, 500.0)
        size = rng.randint(3, 200)
        cases.append(("rough %d" % i, size) + uniform(rng, centre, 20.0, size))
    for centre, half_width, name in ((1e7, 0.1, "1e7 +- 0.1"), (1e12, 1e-3, "1e12 +- 1e-3")):
        for i in range(8):
            size = rng.randint(3, 200)
            cases.append(("%s %d" % (name, i), size) + uniform(rng, centre, half_width, size))
    for name, centre, half_width, size, count in (
            ("rough, 7 more counted", 250.0, 20.0, 40, 47),
            ("1e7 +- 0.1, 3 more counted", 1e7, 0.1, 60, 63),
            ("1e12 +- 1e-3, 1 more counted", 1e12, 1e-3, 5, 6)):
        cases.append((name, count) + uniform(rng, centre, half_width, size, count))
    for name, value, size, count in (("0.1 a thousand times", 0.1, 1000, 1000),
                                     ("1e12 + 0.25, 2 more counted", 1e12 + 0.25, 9, 11)):
        cases.append((name, count, [value] * size, figures([value] * size, count)))
    return cases


def control_figures(subgroups):
    """Grand mean, pooled sigma and moving range sigma of the subgroups."""
    groups = [[Fraction(v) for v in values] for values in subgroups]
    every = [x for group in groups for x in group]
    grand_mean = sum(every) / len(every)
    squares = sum(sum((x - sum(g) / len(g)) ** 2 for x in g) for g in groups)
    d = sum(len(g) - 1 for g in groups)
    m = mpmath.mpf(d + 1)
    c4 = mpmath.sqrt(2 / (m - 1)) * mpmath.gamma(m / 2) / mpmath.gamma((m - 1) / 2)
    pooled = mpmath.sqrt(mpmath.mpf(squares.numerator) / squares.denominator / d) / c4
    ranges = sum(abs(b - a) for a, b in zip(every, every[1:]))
    moving_range = ranges / (len(every) - 1) / Fraction(1.128)
    return float(grand_mean), float(pooled), float(moving_range)


def main():
    rng = random.Random(20260103)
    out = [
        "// Generated by interval_reference.py: intervals and their exact means",
        "// and standard deviations, correctly rounded (see the script). Do not edit.",
        "#ifndef INTERVAL_REFERENCE_H",
        "#define INTERVAL_REFERENCE_H",
        "// clang-format off",
        "",
        "#include <cstdint>",
        "#include <ostream>",
        "#include <vector>",
        "",
        "// `count` values, the first values.size() of them read, the others zeros.",
        "struct ExactInterval {",
        "    const char *name;",
        "    int32_t count;",
        "    double mean;        // of the count",
        "    double std_dev;     // of the count; 0.0 when they are all equal",
        "    double values_mean; // of the values read",
        "    std::vector<double> values;",
        "",
        "    friend void PrintTo(const ExactInterval &c, std::ostream *out) { *out << c.name; }",
        "};",
        "",
        "inline const std::vector<ExactInterval> exact_intervals{",
    ]
    cases = intervals(rng)
    for name, count, values, (mean, std_dev, values_mean) in cases:
        out.append('    {"%s", %d, %s, %s, %s,' % (name, count, c_double(mean),
                                                  c_double(std_dev), c_double(values_mean)))
        out.append("     {")
        for i in range(0, len(values), 4):
            out.append("         %s," % ", ".join(c_double(v) for v in values[i:i + 4]))
        out.append("     }},")
    out += ["};", "",
            "// A family of exact_intervals[first ... first + count - 1], their values",
            "// taken as subgroups in order, and its control figures.",
            "struct ExactControl {",
            "    const char *family;",
            "    int first;",
            "    int count;",
            "    double grand_mean;",
            "    double sigma_pooled;       // pooled s / c4",
            "    double sigma_moving_range; // MR-bar / 1.128",
            "};",
            "",
            "inline const std::vector<ExactControl> exact_controls{"]
    for family in ("rough", "1e7", "1e12"):
        members = [i for i, case in enumerate(cases)
                   if case[0].startswith(family + " ") and "counted" not in case[0]]
        figures_of = control_figures([cases[i][2] for i in members])
        out.append('    {"%s", %d, %d, %s},' % (family, members[0], len(members),
                                                ", ".join(c_double(v) for v in figures_of)))
    out += ["};", "", "#endif", ""]
    Path(__file__).with_name("interval_reference.h").write_text("\n".join(out))


if __name__ == "__main__":
    main()
