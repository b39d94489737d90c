# Type hints of the module zeptrend. The records are frozen dataclasses
# whose fields are the members of the tool's JSON output of the same
# command; a JSON name that is a Python keyword ends in "_" (import_).
import os
from dataclasses import dataclass
from typing import Any, Optional, Sequence, Union

import pandas

ArrayLike = Any  # lists, numpy arrays of float or integer dtype, pandas Series
PathLike = Union[str, os.PathLike]
Time = Any  # "2024-03-04", "2024-03-04T06:00:00+01:00", a datetime, date or pandas Timestamp

class StoreError(RuntimeError): ...

@dataclass(frozen=True)
class CoefficientsRow:
    term: str
    estimate: float
    std_error: float
    t: Optional[float]
    p: Optional[float]

@dataclass(frozen=True)
class AnovaRow:
    source: str
    df: int
    ss: float
    ms: float
    f: Optional[float]
    p: Optional[float]

@dataclass(frozen=True)
class Fit:
    points: int
    r_squared_pct: Optional[float]
    adj_r_squared_pct: Optional[float]
    correlation_pct: Optional[float]
    std_err_estimate: float
    covariance: float
    durbin_watson: Optional[float]
    durbin_watson_d: Optional[float]
    min_residual: float
    max_residual: float
    # missing: int, the pairs left out for a missing value, when there are any

@dataclass(frozen=True)
class ResidualsRow:
    line: int  # the pair's position in the arrays, from 0
    x: float
    y: float
    fitted: float
    residual: float

@dataclass(frozen=True)
class RegressionReport:
    coefficients: list[CoefficientsRow]
    anova: list[AnovaRow]
    fit: Fit
    residuals: list[ResidualsRow]

@dataclass(frozen=True)
class Series:
    values: int
    max_lag: int
    bound: float
    # missing: int, the values dropped, when there are any

@dataclass(frozen=True)
class LagsRow:
    lag: int
    coefficient: float
    beyond_bounds: bool

@dataclass(frozen=True)
class AutocorrelationReport:
    series: Series
    lags: list[LagsRow]

@dataclass(frozen=True)
class Ellipse:
    pairs: int
    correlation: float
    confidence: float
    f_critical: float
    scale: float
    points: int
    # missing: int, the pairs left out for a missing value, when there are any

@dataclass(frozen=True)
class OutlineRow:
    point: int
    x: float
    y: float

@dataclass(frozen=True)
class EllipseReport:
    ellipse: Ellipse
    outline: list[OutlineRow]

@dataclass(frozen=True)
class Import:
    store: str
    table: str
    rows: int

@dataclass(frozen=True)
class ImportedRow:
    name: str
    subgroups: int
    values: int
    missing: int

@dataclass(frozen=True)
class CharacteristicsRow:
    id: int
    name: str
    unit: str
    subgroups: int
    values: int

@dataclass(frozen=True)
class ImportReport:
    import_: Import
    imported: list[ImportedRow]
    characteristics: list[CharacteristicsRow]

@dataclass(frozen=True)
class Summary:
    # The fields of every trend; a control chart adds those of its chart
    # (centre_line, sigma, chart, rules, points_signalling, ...), as the
    # tool's JSON summary has them.
    characteristic: str
    statistic: str
    subgroups: int
    values: int
    values_used: int
    elements: int
    elements_with_result: int
    minimum: float
    maximum: float

@dataclass(frozen=True)
class IndexRow:
    value: Optional[float]
    lower: Optional[float]
    upper: Optional[float]

@dataclass(frozen=True)
class PpmRow:
    below: Optional[float]
    above: Optional[float]
    total: float

@dataclass(frozen=True)
class Ppm:
    expected_within: PpmRow
    expected_overall: PpmRow
    observed: PpmRow

@dataclass(frozen=True)
class AndersonDarling:
    a2: Optional[float]
    p_value: Optional[float]

@dataclass(frozen=True)
class CapabilityStudy:
    characteristic: str
    n: int
    subgroups: int
    mean: float
    minimum: float
    maximum: float
    sigma_within: float
    sigma_within_method: str
    sigma_overall: float
    lsl: Optional[float]
    usl: Optional[float]
    target: Optional[float]
    confidence: float
    cp: IndexRow
    cpk: IndexRow
    cpu: IndexRow
    cpl: IndexRow
    cpm: IndexRow
    cpmk: IndexRow
    pp: IndexRow
    ppk: IndexRow
    ppu: IndexRow
    ppl: IndexRow
    ppm: Ppm
    anderson_darling: AndersonDarling

def regress(x: ArrayLike, y: ArrayLike, include: Optional[ArrayLike] = None) -> RegressionReport: ...
def autocorrelation(x: ArrayLike, max_lag: int, *, drop_missing: bool = False) -> AutocorrelationReport: ...
def ellipse(x: ArrayLike, y: ArrayLike, confidence: float = 0.95, points: int = 100,
            correlation: Optional[float] = None) -> EllipseReport: ...

class Store:
    def __init__(self, locator: PathLike) -> None: ...
    @property
    def locator(self) -> str: ...
    def import_table(self, table: Union[pandas.DataFrame, PathLike], *,
                     time: Optional[str] = None, values: Optional[Sequence[str]] = None,
                     characteristic_column: Optional[str] = None,
                     value_column: Optional[str] = None, subgroup: Optional[str] = None,
                     subgroup_size: Optional[int] = None, subgroup_every: Optional[str] = None,
                     inspection_size: Optional[str] = None,
                     key_unit: Optional[str] = None, key_origin: Optional[str] = None,
                     unit: Optional[str] = None, lower_limit: Optional[float] = None,
                     upper_limit: Optional[float] = None, target: Optional[float] = None,
                     characteristics: Optional[PathLike] = None,
                     na: Optional[Sequence[str]] = None, delimiter: Optional[str] = None,
                     decimal_comma: bool = False, again: bool = False) -> ImportReport: ...
    def characteristics(self) -> pandas.DataFrame: ...
    def export(self, characteristic: str) -> pandas.DataFrame: ...
    def trend(self, characteristic: str, statistic: str, *, every: Optional[str] = None,
              start: Optional[Time] = None, end: Optional[Time] = None,
              first_key: Optional[int] = None, width: Optional[int] = None,
              intervals: Optional[int] = None, chart: Optional[str] = None,
              rules: Union[str, Sequence[int], None] = None,
              limits_from: Union[int, Time, None] = None,
              limits_to: Union[int, Time, None] = None, ewma_lambda: float = 0.2,
              ewma_l: float = 3.0, cusum_k: float = 0.5, cusum_h: float = 5.0,
              spec_lines: bool = False, capability_reference: float = 1.33,
              plot: Optional[PathLike] = None) -> pandas.DataFrame: ...
    def capability(self, characteristic: str, *, start: Optional[Time] = None,
                   end: Optional[Time] = None, first_key: Optional[int] = None,
                   width: Optional[int] = None, intervals: Optional[int] = None,
                   sigma: Optional[str] = None, confidence: float = 0.95,
                   report: Optional[PathLike] = None) -> CapabilityStudy: ...
