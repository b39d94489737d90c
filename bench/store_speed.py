#!/usr/bin/env python3
"""Import and trend speed of zeptrend against the sqlite3 shell on the same
data, and the trend's peak memory against its working blocks.

    bench/store_speed.py [--build build/default] [--values 1000000 10000000]
                         [--rounds 5]

For each size it writes (once, with a fixed seed) a five-kind CSV file of
subgroups of five values under BUILD/store_speed/, then, alternating the two
sides in every round:

  import   `zeptrend import` of the CSV into a new store, against the sqlite3
           shell loading the same subgroup and value rows into the same
           schema (`.import` into temporary tables, INSERT ... SELECT, one
           transaction);
  trend    `zeptrend trend` of the mean and of Cpk over 1000 intervals,
           against the one sqlite3 query that gives the same counts, means
           and standard deviations with the same value filter;
  memory   each trend's peak resident set (/usr/bin/time -v) against its
           working blocks: 32 bytes per value entry and 64 per subgroup entry.

It prints the median of each side and the ratio zeptrend / sqlite3. Needs the
sqlite3 shell and /usr/bin/time (Debian packages sqlite3 and time).
"""
import argparse
import os
import pathlib
import random
import re
import statistics
import subprocess
import sys
import time

VALUES_PER_SUBGROUP = 5
INTERVALS = 1000
CHARACTERISTIC = "bore_diameter"
LOWER_BOUND, UPPER_BOUND = 9.0, 11.0  # the value filter
LIMITS = (10.3, 9.7, 10.0)  # upper and lower specification limit, target


SHELL_LOAD = """\
.bail on
PRAGMA foreign_keys = ON;
BEGIN;
CREATE TEMP TABLE subgroup_rows (subgroup_id INTEGER, characteristic TEXT,
    definition_key INTEGER, interval_key INTEGER, stored_count INTEGER, recorded_at TEXT);
CREATE TEMP TABLE value_rows (subgroup_id INTEGER, position INTEGER, value_key INTEGER,
    value REAL);
.import --csv {subgroups} subgroup_rows
.import --csv {values} value_rows
INSERT INTO subgroup (subgroup_id, characteristic_id, definition_key, interval_key,
                      stored_count, recorded_at, value_count)
    SELECT r.subgroup_id, c.characteristic_id, r.definition_key, r.interval_key,
           r.stored_count, r.recorded_at, coalesce(n.value_count, 0)
    FROM subgroup_rows r JOIN characteristic c ON c.name = r.characteristic
    LEFT JOIN (SELECT subgroup_id, count(*) AS value_count FROM value_rows
               GROUP BY subgroup_id) n ON n.subgroup_id = r.subgroup_id;
INSERT INTO value (subgroup_id, position, value_key, value)
    SELECT subgroup_id, position, value_key, value FROM value_rows;
COMMIT;
"""

# The trend's intervals: counting_mode 1, so an interval counts its accepted
# values; the standard deviation with divisor n - 1, as the trend forms it.
SHELL_TREND = """\
SELECT (s.interval_key - {start}) / {width} AS element, count(*), avg(v.value),
       sqrt((count(*) * sum(v.value * v.value) - sum(v.value) * sum(v.value))
            / (count(*) * (count(*) - 1.0)))
FROM subgroup s JOIN value v ON v.subgroup_id = s.subgroup_id
WHERE s.characteristic_id = 1
  AND s.interval_key >= {start} AND s.interval_key < {start} + {intervals} * {width}
  AND v.value <= {upper} AND v.value >= {lower}
GROUP BY element;
"""


def write_data(folder, value_count, seed=20240304):
    """Subgroups of five normal values around 10, one subgroup per interval
    key, with a few readings outside the value filter's bounds: the
    five-kind CSV for zeptrend, and for the shell the same subgroup and
    value rows (without their kind) and the three other lines alone."""
    rng = random.Random(seed)
    subgroups = value_count // VALUES_PER_SUBGROUP
    tmp = folder / "data.csv.part"
    with open(tmp, "w", newline="\n") as out:
        out.write("characteristic,1,%s,mm,%g,%g,%g,%g,%g\n"
                  % ((CHARACTERISTIC, UPPER_BOUND, LOWER_BOUND) + LIMITS))
        out.write("definition,1,1,each accepted value counts\n")
        out.write("counted_key,1,7\n")
        lines = []
        for s in range(1, subgroups + 1):
            minute = s - 1
            stamp = "%04d-%02d-%02dT%02d:%02d:00" % (
                2020 + minute // 525600 % 8, 1 + minute // 43200 % 12,
                1 + minute // 1440 % 28, minute // 60 % 24, minute % 60)
            lines.append("subgroup,%d,%s,1,%d,5,%s\n" % (s, CHARACTERISTIC, s, stamp))
            for position in range(1, VALUES_PER_SUBGROUP + 1):
                x = rng.gauss(10.0, 0.08)
                if rng.random() < 1e-4:
                    x += 5.0
                key = 7 if rng.random() < 0.01 else 0
                lines.append("value,%d,%d,%d,%.6f\n" % (s, position, key, x))
            if len(lines) > 60000:
                out.writelines(lines)
                lines.clear()
        out.writelines(lines)
    with open(tmp) as rows, open(folder / "head.csv", "w") as head, \
            open(folder / "subgroups.csv", "w") as sub, open(folder / "values.csv", "w") as val:
        for line in rows:
            kind, rest = line.split(",", 1)
            (sub if kind == "subgroup" else val if kind == "value" else head).write(
                rest if kind in ("subgroup", "value") else line)
    tmp.rename(folder / "data.csv")


def timed(command, stdin=None, output=subprocess.DEVNULL):
    """Wall time and peak resident set in bytes of one run."""
    start = time.perf_counter()
    result = subprocess.run(["/usr/bin/time", "-v"] + command, stdin=stdin,
                            stdout=output, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(command), result.stderr))
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr)[1])
    return elapsed, peak * 1024


def remove(path):
    for name in [path] + [pathlib.Path(str(path) + end) for end in ("-journal", "-wal", "-shm")]:
        if name.exists():
            name.unlink()


def zeptrend_import(tool, folder, store):
    remove(store)
    return timed([tool, "import", "--store", str(store), str(folder / "data.csv")])[0]


def shell_import(tool, folder, store):
    remove(store)
    timed([tool, "import", "--store", str(store), str(folder / "head.csv")])
    script = SHELL_LOAD.format(subgroups=folder / "subgroups.csv", values=folder / "values.csv")
    with open(folder / "load.sql", "w") as out:
        out.write(script)
    with open(folder / "load.sql") as sql:
        return timed(["sqlite3", str(store)], stdin=sql)[0]


def trend_command(tool, store, statistic, width):
    return [tool, "trend", "--store", str(store), "--characteristic", CHARACTERISTIC,
            "--statistic", statistic, "--start", "1", "--width", str(width),
            "--intervals", str(INTERVALS), "--format", "csv"]


def shell_trend(folder, store, width, output=subprocess.DEVNULL):
    with open(folder / "trend.sql", "w") as out:
        out.write(SHELL_TREND.format(start=1, width=width, intervals=INTERVALS,
                                     upper=UPPER_BOUND, lower=LOWER_BOUND))
    with open(folder / "trend.sql") as sql:
        return timed(["sqlite3", "-readonly", "-csv", str(store)], stdin=sql, output=output)[0]


def check_same_work(tool, folder, store, width):
    """Both sides must give the same counts and means, or the times say
    nothing."""
    table = subprocess.run(trend_command(tool, store, "mean", width), capture_output=True,
                           text=True, check=True).stdout.split("\n\n")[0].splitlines()
    header = table[0].split(",")
    columns = [header.index(name) for name in ("element", "count", "result")]
    with open(folder / "trend.csv", "w") as out:
        shell_trend(folder, store, width, output=out)
    with open(folder / "trend.csv") as rows:
        theirs = [line.split(",") for line in rows.read().splitlines()]
    for mine, shell in zip(table[1:], theirs, strict=True):
        element, count, mean = (mine.split(",")[i] for i in columns)
        if (int(element) - 1, int(count)) != (int(shell[0]), int(shell[1])) or \
                abs(float(mean) - float(shell[2])) > 1e-9 * abs(float(mean)):
            sys.exit("zeptrend and sqlite3 differ: %s against %s" % (mine, ",".join(shell)))


def ratio_line(what, ours, theirs):
    a, b = statistics.median(ours), statistics.median(theirs)
    print("  %-22s zeptrend %8.3f s   sqlite3 %8.3f s   ratio %.2f" % (what, a, b, a / b))


def measure(tool, folder, value_count, rounds):
    subgroups = value_count // VALUES_PER_SUBGROUP
    width = max(subgroups // INTERVALS, 1)
    ours_store, shell_store = folder / "zeptrend.db", folder / "sqlite3.db"
    times = {key: [] for key in ("import", "shell import", "mean", "cpk", "shell trend")}
    peaks = {"mean": [], "cpk": []}
    zeptrend_import(tool, folder, ours_store)
    check_same_work(tool, folder, ours_store, width)
    for _ in range(rounds):
        times["import"].append(zeptrend_import(tool, folder, ours_store))
        times["shell import"].append(shell_import(tool, folder, shell_store))
        for statistic in ("mean", "cpk"):
            elapsed, peak = timed(trend_command(tool, ours_store, statistic, width))
            times[statistic].append(elapsed)
            peaks[statistic].append(peak)
            times["shell trend"].append(shell_trend(folder, ours_store, width))
    blocks = 32 * value_count + 64 * subgroups
    print("%d values, %d subgroups, %d rounds (medians)" % (value_count, subgroups, rounds))
    ratio_line("import", times["import"], times["shell import"])
    ratio_line("trend mean", times["mean"], times["shell trend"])
    ratio_line("trend cpk", times["cpk"], times["shell trend"])
    for statistic in ("mean", "cpk"):
        peak = statistics.median(peaks[statistic])
        print("  %-22s peak %8.1f MB   working blocks %8.1f MB   ratio %.2f   "
              "allowed %.1f MB" % ("memory " + statistic, peak / 1e6, blocks / 1e6,
                                   peak / blocks, (1.15 * blocks + 25e6) / 1e6))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build/default")
    parser.add_argument("--values", type=int, nargs="+", default=[1000000, 10000000])
    parser.add_argument("--rounds", type=int, default=5)
    options = parser.parse_args()
    tool = os.path.abspath(os.path.join(options.build, "bin", "zeptrend"))
    for value_count in options.values:
        folder = pathlib.Path(options.build) / "store_speed" / str(value_count)
        folder.mkdir(parents=True, exist_ok=True)
        if not (folder / "data.csv").exists():
            write_data(folder, value_count)
        measure(tool, folder, value_count, options.rounds)


if __name__ == "__main__":
    main()
