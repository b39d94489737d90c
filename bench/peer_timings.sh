#!/bin/sh
# Times scipy.stats.linregress and R's acf on the arrays of the library's
# statistics benchmarks, runs those benchmarks, and prints each peer's time
# over the library's, measured in one run of this script (the machine may
# be shared: compare the ratios, not the times).
#
#   bench/peer_timings.sh [path/to/trend_benchmarks]
#
# Needs Debian's python3-scipy and r-base-core. Not run by CI.
#   - Regression: x = 1e9 + i, y = 3 + sin(0.01 i) + 0.25 cos(1.7 i) for
#     i < 10^6, every seventh point left out. linregress gets the included
#     points as arrays of their own; selecting them is not timed.
#   - Autocorrelation: 50 + sin(0.01 i) + 0.25 cos(1.7 i) for i < 10^5, acf
#     with lag.max 100 and 1000 (the series' own mean, no plot).
# Each figure is the best of several repetitions.
set -eu

benchmarks=${1:-build/default/bin/trend_benchmarks}
python=${PYTHON:-/usr/bin/python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Python and NumPy on their own BLAS kernels: the variables that hold older
# OpenBLAS builds to a safe kernel slow a current NumPy down.
env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE "$python" - > "$work/scipy" <<'EOF'
import time
import numpy as np
from scipy import stats

i = np.arange(10**6, dtype=float)
x = 1e9 + i
y = 3.0 + np.sin(0.01 * i) + 0.25 * np.cos(1.7 * i)
included = np.ones(i.size, dtype=bool)
included[::7] = False
xs, ys = x[included], y[included]
best = min((lambda t: (stats.linregress(xs, ys), time.perf_counter() - t)[1])(time.perf_counter())
           for _ in range(30))
print(f"linregress {best * 1e3:.3f}")
EOF

Rscript - > "$work/r" <<'EOF'
i <- 0:(1e5 - 1)
x <- 50 + sin(0.01 * i) + 0.25 * cos(1.7 * i)
for (lag in c(100, 1000)) {
  reps <- if (lag == 100) 20 else 5
  best <- Inf
  for (round in 1:5) {
    t <- system.time(for (r in 1:reps) acf(x, lag.max = lag, plot = FALSE))[["elapsed"]]
    best <- min(best, t / reps)
  }
  cat(sprintf("acf/%d %.3f\n", lag, best * 1e3))
}
EOF

"$benchmarks" --benchmark_filter='^(autocorrelation/(100|1000)|linear_regression/1000000|read_regression_arrays_once/1000000)$' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null > "$work/library"

# The library's median times in milliseconds, by benchmark name.
median() {
    awk -F, -v name="\"$1_median\"" '$1 == name {
        t = $3; if ($5 == "us") t /= 1000; else if ($5 == "ns") t /= 1e6; printf "%.3f", t }' \
        "$work/library"
}
peer() {
    awk -v name="$1" '$1 == name { print $2 }' "$2"
}

slr=$(median linear_regression/1000000)
floor=$(median read_regression_arrays_once/1000000)
acf100=$(median autocorrelation/100)
acf1000=$(median autocorrelation/1000)
scipy=$(peer linregress "$work/scipy")
r100=$(peer acf/100 "$work/r")
r1000=$(peer acf/1000 "$work/r")

awk -v slr="$slr" -v floor="$floor" -v scipy="$scipy" -v a100="$acf100" -v a1000="$acf1000" \
    -v r100="$r100" -v r1000="$r1000" 'BEGIN {
    printf "%-44s %10s %10s %8s\n", "", "library", "other", "ratio"
    printf "%-44s %10.3f %10.3f %8.2f\n", "OLMTRD_SLR 1e6 points vs scipy linregress, ms", slr, scipy, scipy / slr
    printf "%-44s %10.3f %10.3f %8.2f\n", "OLMTRD_SLR 1e6 points vs one read (floor), ms", slr, floor, slr / floor
    printf "%-44s %10.3f %10.3f %8.2f\n", "OLMTRD_AUTOCOR 1e5, L = 100 vs R acf, ms", a100, r100, r100 / a100
    printf "%-44s %10.3f %10.3f %8.2f\n", "OLMTRD_AUTOCOR 1e5, L = 1000 vs R acf, ms", a1000, r1000, r1000 / a1000
    print "(peer / library for the peers: above 1 is faster; library / floor for the floor)"
}'
