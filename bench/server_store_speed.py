#!/usr/bin/env python3
"""Import and trend speed of zeptrend on a PostgreSQL store against psql on
the same server and data, and the trend's peak memory against the same trend
on a SQLite store.

    scripts/with-test-postgresql bench/server_store_speed.py
        [--build build/default] [--values 1000000 10000000] [--rounds 3]

The server is the one of ZEP_TEST_POSTGRESQL (scripts/with-test-postgresql
starts a throwaway one). The data are store_speed.py's (its generator, the
same files under BUILD/store_speed/). For each size, alternating the two
sides in every round, each in a schema of its own:

  import   `zeptrend import` of the five-kind CSV into a new store, against
           psql's `\\copy` of the same subgroup and value rows into the same
           tables, in one transaction (`psql -1`);
  trend    `zeptrend trend` of the mean over 1000 intervals, against the one
           GROUP BY query of psql that gives the same counts, means and
           standard deviations with the same value filter, both on the
           store that `zeptrend import` made, after VACUUM ANALYZE;
  memory   the trend's peak resident set (/usr/bin/time -v) against the same
           trend's on a SQLite store of the same data.

It prints the median of each side and the ratio zeptrend / psql.
"""
import argparse
import os
import pathlib
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from store_speed import (CHARACTERISTIC, INTERVALS, LOWER_BOUND, UPPER_BOUND,  # noqa: E402
                         VALUES_PER_SUBGROUP, timed, trend_command, write_data)

PSQL_TREND = """\
SELECT (s.interval_key - {start}) / {width} AS element, count(*), avg(v.value),
       stddev_samp(v.value)
FROM subgroup s JOIN value v ON v.subgroup_id = s.subgroup_id
WHERE s.characteristic_id = 1
  AND s.interval_key >= {start} AND s.interval_key < {start} + {intervals} * {width}
  AND v.value <= {upper} AND v.value >= {lower}
GROUP BY element ORDER BY element;
"""


def store(server, schema):
    return "%s?options=-csearch_path%%3D%s" % (server, schema)


def fresh_schema(server, schema):
    subprocess.run(["psql", "-q", "-X", server, "-c",
                    "DROP SCHEMA IF EXISTS %s CASCADE; CREATE SCHEMA %s" % (schema, schema)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def table_rows(folder):
    """The subgroup rows as the table holds them (characteristic id and
    value count in place), written once for psql's \\copy."""
    rows = folder / "subgroup_table.csv"
    if not rows.exists():
        with open(folder / "subgroups.csv") as source, open(rows, "w") as out:
            for line in source:
                id_, _, definition, key, count, stamp = line.rstrip("\n").split(",")
                out.write("%s,1,%s,%s,%s,%s,%d\n" % (id_, definition, key, count, stamp,
                                                     VALUES_PER_SUBGROUP))
    return rows


def zeptrend_import(tool, server, folder):
    fresh_schema(server, "bench_zeptrend")
    elapsed = timed([tool, "import", "--store", store(server, "bench_zeptrend"),
                     str(folder / "data.csv")])[0]
    # The trends run on a store as autovacuum leaves it soon after an import
    # (it vacuums and analyses a table after enough inserts): with planner
    # statistics, without which the GROUP BY sorts on disk and takes half as
    # long again, and with its rows' hint bits and visibility map set, which
    # would otherwise fall to whichever side reads the new rows first.
    for table in ("subgroup", "value"):
        subprocess.run(["psql", "-q", "-X", store(server, "bench_zeptrend"), "-c",
                        "VACUUM ANALYZE " + table], check=True)
    return elapsed


def psql_import(tool, server, folder):
    fresh_schema(server, "bench_psql")
    target = store(server, "bench_psql")
    timed([tool, "import", "--store", target, str(folder / "head.csv")])
    return timed(["psql", "-q", "-X", "-1", "-v", "ON_ERROR_STOP=1", target,
                  "-c", "\\copy subgroup (subgroup_id, characteristic_id, definition_key, "
                  "interval_key, stored_count, recorded_at, value_count) FROM '%s' CSV"
                  % table_rows(folder),
                  "-c", "\\copy value (subgroup_id, position, value_key, value) FROM '%s' CSV"
                  % (folder / "values.csv")])[0]


def psql_trend(server, width, output=subprocess.DEVNULL):
    sql = PSQL_TREND.format(start=1, width=width, intervals=INTERVALS, upper=UPPER_BOUND,
                            lower=LOWER_BOUND)
    return timed(["psql", "-q", "-X", "-A", "-t", "-F", ",", store(server, "bench_zeptrend"),
                  "-c", sql], output=output)[0]


def check_same_work(tool, server, folder, width):
    """Both sides must give the same counts and means, or the times say
    nothing."""
    table = subprocess.run(trend_command(tool, store(server, "bench_zeptrend"), "mean", width),
                           capture_output=True, text=True, check=True).stdout
    rows = table.split("\n\n")[0].splitlines()
    header = rows[0].split(",")
    columns = [header.index(name) for name in ("element", "count", "result")]
    with open(folder / "psql_trend.csv", "w") as out:
        psql_trend(server, width, output=out)
    with open(folder / "psql_trend.csv") as result:
        theirs = [line.split(",") for line in result.read().splitlines() if line]
    for mine, peer in zip(rows[1:], theirs, strict=True):
        element, count, mean = (mine.split(",")[i] for i in columns)
        if (int(element) - 1, int(count)) != (int(peer[0]), int(peer[1])) or \
                abs(float(mean) - float(peer[2])) > 1e-9 * abs(float(mean)):
            sys.exit("zeptrend and psql differ: %s against %s" % (mine, ",".join(peer)))


def measure(tool, server, folder, value_count, rounds):
    subgroups = value_count // VALUES_PER_SUBGROUP
    width = max(subgroups // INTERVALS, 1)
    sqlite_store = folder / "zeptrend.db"
    if not sqlite_store.exists():
        subprocess.run([tool, "import", "--store", str(sqlite_store), str(folder / "data.csv")],
                       check=True, stdout=subprocess.DEVNULL)
    times = {key: [] for key in ("import", "psql import", "trend", "psql trend")}
    peaks = {"server": [], "sqlite": []}
    zeptrend_import(tool, server, folder)
    check_same_work(tool, server, folder, width)
    def our_import():
        times["import"].append(zeptrend_import(tool, server, folder))

    def their_import():
        times["psql import"].append(psql_import(tool, server, folder))

    def our_trend():
        elapsed, peak = timed(trend_command(tool, store(server, "bench_zeptrend"), "mean", width))
        times["trend"].append(elapsed)
        peaks["server"].append(peak)

    def their_trend():
        times["psql trend"].append(psql_trend(server, width))

    for turn in range(rounds):
        # Each side goes first in every other round.
        first, second = (0, 1) if turn % 2 == 0 else (1, 0)
        imports = (our_import, their_import)
        imports[first]()
        imports[second]()
        trends = (our_trend, their_trend)
        trends[first]()
        trends[second]()
        peaks["sqlite"].append(timed(trend_command(tool, sqlite_store, "mean", width))[1])
    print("%d values, %d subgroups, %d rounds (medians)" % (value_count, subgroups, rounds))
    for what, ours, theirs in (("import", "import", "psql import"),
                               ("trend mean", "trend", "psql trend")):
        a, b = statistics.median(times[ours]), statistics.median(times[theirs])
        print("  %-22s zeptrend %8.3f s   psql %8.3f s   ratio %.2f" % (what, a, b, a / b))
    a, b = statistics.median(peaks["server"]), statistics.median(peaks["sqlite"])
    print("  %-22s server store %8.1f MB   SQLite store %8.1f MB   ratio %.2f"
          % ("memory trend mean", a / 1e6, b / 1e6, a / b))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build/default")
    parser.add_argument("--values", type=int, nargs="+", default=[1000000, 10000000])
    parser.add_argument("--rounds", type=int, default=3)
    options = parser.parse_args()
    server = os.environ.get("ZEP_TEST_POSTGRESQL")
    if not server:
        sys.exit("no server: run it as scripts/with-test-postgresql bench/server_store_speed.py")
    tool = os.path.abspath(os.path.join(options.build, "bin", "zeptrend"))
    for value_count in options.values:
        folder = pathlib.Path(options.build) / "store_speed" / str(value_count)
        folder.mkdir(parents=True, exist_ok=True)
        if not (folder / "data.csv").exists():
            write_data(folder, value_count)
        measure(tool, server, folder, value_count, options.rounds)


if __name__ == "__main__":
    main()
