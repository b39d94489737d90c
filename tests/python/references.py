"""The independent figures that the C++ tests compare with, read where they
are committed: R's lm(), qf() and cor() on Anscombe's first set and the
pairs table (tests/tool/data/r_reference/figures.txt), and R's acf() of the
Nile's flow (tests/library/reference_series.h)."""
import pathlib
import re

TESTS = pathlib.Path(__file__).resolve().parents[1]
TOOL_DATA = TESTS / "tool" / "data"


def r_figures():
    figures = {}
    for line in (TOOL_DATA / "r_reference" / "figures.txt").read_text().splitlines():
        name, value = line.split()
        figures[name] = float(value)
    return figures


def reference_series(name):
    """The values and the acf() coefficients of a series of reference_series.h."""
    text = (TESTS / "library" / "reference_series.h").read_text()

    def numbers(variable):
        body = re.search(r"\b%s\{(.*?)\};" % variable, text, re.S).group(1)
        return [float(x) for x in body.replace("\n", " ").split(",") if x.strip()]

    return numbers(name + "_values"), numbers(name + "_acf")
