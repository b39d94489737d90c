"""regress, autocorrelation and ellipse against R's figures, on every kind of
array-like input, with missing values and with bad input."""
import math

import numpy as np
import pandas as pd
import pytest
import scipy.stats

import zeptrend
from references import TOOL_DATA, r_figures, reference_series

FIGURES = r_figures()


def close(value, expected, rel=1e-9):
    return value == pytest.approx(expected, rel=rel, abs=1e-12)


@pytest.fixture(scope="module")
def anscombe():
    return pd.read_csv(TOOL_DATA / "anscombe1.csv")


@pytest.fixture(scope="module")
def pairs():
    return pd.read_csv(TOOL_DATA / "pairs.csv")


def check_regression(fit, name):
    assert close(fit.coefficients[0].p, FIGURES[name + ".intercept_p"])
    assert close(fit.coefficients[1].p, FIGURES[name + ".slope_p"])
    assert close(fit.fit.adj_r_squared_pct, 100 * FIGURES[name + ".adj_r_squared"])
    assert close(fit.fit.durbin_watson_d, FIGURES[name + ".durbin_watson_d"])


def test_regression_agrees_with_r_and_scipy(anscombe):
    fit = zeptrend.regress(anscombe.x, anscombe.y)
    check_regression(fit, "anscombe1")
    line = scipy.stats.linregress(anscombe.x, anscombe.y)
    assert close(fit.coefficients[1].estimate, line.slope, 1e-12)
    assert close(fit.coefficients[0].estimate, line.intercept, 1e-12)
    assert close(fit.coefficients[1].std_error, line.stderr, 1e-12)
    assert fit.fit.points == 11 and not hasattr(fit.fit, "missing")
    assert [r.line for r in fit.residuals] == list(range(11))
    assert close(sum(r.residual for r in fit.residuals), 0.0)


def test_regression_of_included_rows_agrees_with_r(pairs):
    fit = zeptrend.regress(pairs.width, pairs.height, include=pairs.batch != "B")
    check_regression(fit, "pairs_without_b")
    assert [r.line for r in fit.residuals] == list(pairs.index[pairs.batch != "B"])


def test_regression_leaves_out_pairs_with_a_missing_value(anscombe):
    x = np.append(anscombe.x.to_numpy(float), [np.nan, 3.0])
    y = np.append(anscombe.y.to_numpy(float), [1.0, np.nan])
    fit = zeptrend.regress(x, y)
    check_regression(fit, "anscombe1")
    assert fit.fit.missing == 2 and fit.fit.points == 11


def test_autocorrelation_agrees_with_r():
    values, acf = reference_series("nile")
    result = zeptrend.autocorrelation(values, len(acf))
    assert result.series.values == 100 and result.series.max_lag == len(acf)
    assert close(result.series.bound, 2 / math.sqrt(100))
    for lag, expected in zip(result.lags, acf):
        assert close(lag.coefficient, expected, 1e-12)


def test_autocorrelation_refuses_a_gap_unless_it_is_dropped():
    values, acf = reference_series("nile")
    with_gap = values[:10] + [float("nan")] + values[10:]
    with pytest.raises(ValueError, match="missing value at position 11"):
        zeptrend.autocorrelation(with_gap, 5)
    result = zeptrend.autocorrelation(with_gap, 5, drop_missing=True)
    assert result.series.missing == 1 and result.series.values == 100
    assert close(result.lags[0].coefficient, acf[0], 1e-12)


def test_ellipse_agrees_with_r(pairs):
    result = zeptrend.ellipse(pairs.width, pairs.height, 0.95, 100)
    assert close(result.ellipse.f_critical, FIGURES["pairs_ellipse_95.f_critical"])
    assert close(result.ellipse.scale, FIGURES["pairs_ellipse_95.scale"])
    assert close(result.ellipse.correlation, FIGURES["pairs_ellipse_95.correlation"])
    assert result.ellipse.points == 100 == len(result.outline)
    centre_x = np.mean([p.x for p in result.outline])
    assert close(centre_x, FIGURES["pairs_ellipse_95.mean_x"], 1e-12)


def test_ellipse_leaves_out_pairs_with_a_missing_value(pairs):
    x = np.append(pairs.width.to_numpy(), np.nan)
    y = np.append(pairs.height.to_numpy(), 4.0)
    result = zeptrend.ellipse(x, y, 0.95, 100)
    assert result.ellipse.missing == 1
    assert close(result.ellipse.scale, FIGURES["pairs_ellipse_95.scale"])


ANSCOMBE_X = [10, 8, 13, 9, 11, 14, 6, 4, 12, 7, 5]


def read_only(array):
    array.setflags(write=False)
    return array


# Each form of the same x values.
@pytest.mark.parametrize("make_x", [
    pytest.param(lambda: list(ANSCOMBE_X), id="list"),
    pytest.param(lambda: tuple(ANSCOMBE_X), id="tuple"),
    *[pytest.param(lambda t=t: np.array(ANSCOMBE_X, dtype=t), id=t)
      for t in ("int8", "int16", "int32", "int64", "uint8", "uint16", "uint32", "uint64",
                "float16", "float32", "float64", "longdouble")],
    pytest.param(lambda: read_only(np.array(ANSCOMBE_X, dtype=float)), id="read-only"),
    pytest.param(lambda: np.array([[v, -1] for v in ANSCOMBE_X], dtype=float)[:, 0],
                 id="column of a 2-d array"),
    pytest.param(lambda: np.array(ANSCOMBE_X[::-1], dtype="int64")[::-1], id="reversed view"),
    pytest.param(lambda: np.array(ANSCOMBE_X, dtype=">f8"), id="big-endian"),
    pytest.param(lambda: pd.Series(ANSCOMBE_X), id="Series"),
    pytest.param(lambda: pd.Series(ANSCOMBE_X, dtype="Int64"), id="nullable Series"),
    pytest.param(lambda: pd.DataFrame({"x": ANSCOMBE_X, "z": 0})["x"], id="DataFrame column"),
    pytest.param(lambda: np.array(ANSCOMBE_X, dtype=object), id="objects"),
])
def test_every_array_like_gives_the_same_fit(anscombe, make_x):
    fit = zeptrend.regress(make_x(), anscombe.y)
    check_regression(fit, "anscombe1")


def test_a_nullable_series_missing_value_is_left_out(anscombe):
    x = pd.Series(ANSCOMBE_X + [None], dtype="Int64")
    fit = zeptrend.regress(x, list(anscombe.y) + [7.0])
    assert fit.fit.missing == 1
    check_regression(fit, "anscombe1")


@pytest.mark.parametrize("call, message", [
    (lambda: zeptrend.regress(["a", "b", "c"], [1, 2, 3]), "must hold numbers"),
    (lambda: zeptrend.regress([1 + 1j, 2, 3], [1, 2, 3]), "must hold numbers"),
    (lambda: zeptrend.regress([True, False, True], [1, 2, 3]), "must hold numbers"),
    (lambda: zeptrend.regress([[1, 2], [3, 4]], [1, 2]), "one dimension"),
    (lambda: zeptrend.regress([1, 2, 3], [1, 2]), "in pairs"),
    (lambda: zeptrend.regress([1, 2, 3], [1, 2, 3], include=[1, 0]), "include has 2"),
    (lambda: zeptrend.regress([1, 2], [1, 2]), "at least 3 included points"),
    (lambda: zeptrend.regress([], []), "at least 3 included points"),
    (lambda: zeptrend.regress([2, 2, 2], [1, 2, 3]), "no line can be fitted"),
    (lambda: zeptrend.regress([1, None, "x"], [1, 2, 3]), "must hold numbers"),
    (lambda: zeptrend.autocorrelation([1, 2], 1), "at least 3"),
    (lambda: zeptrend.autocorrelation([4, 4, 4, 4], 2), "the same"),
    (lambda: zeptrend.autocorrelation([1, 2, 3], 0), "max_lag"),
    (lambda: zeptrend.ellipse([1, 2], [1, 2]), "at least 3 pairs"),
    (lambda: zeptrend.ellipse([1, 2, 3, 4], [2, 1, 4, 3], 1.5e2), "confidence"),
    (lambda: zeptrend.ellipse([1, 2, 3, 4], [2, 1, 4, 3], 0.95, 2), "points"),
    (lambda: zeptrend.ellipse([1, 2, 3, 4], [2, 1, 4, 3], 0.95, 10, 1.5), "correlation"),
])
def test_bad_input_raises_value_error(call, message):
    with pytest.raises(ValueError, match=message):
        call()


def test_results_are_frozen_dataclasses(anscombe):
    import dataclasses
    fit = zeptrend.regress(anscombe.x, anscombe.y)
    assert dataclasses.is_dataclass(fit)
    assert [f.name for f in dataclasses.fields(fit)] == [
        "coefficients", "anova", "fit", "residuals"]
    with pytest.raises(dataclasses.FrozenInstanceError):
        fit.fit.points = 3
    assert type(fit.fit) is type(zeptrend.regress([1, 2, 3], [1, 3, 2]).fit)
