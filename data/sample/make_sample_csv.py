#!/usr/bin/env python3
"""Writes the sample process data: two CSV files in the store's import format
and one table of the same fills for the commands that read CSV tables.

fill_weight.csv      a variables characteristic: the fill weight of a filling
                     line in grams, five fills weighed every hour for four
                     weeks, with a slow upward drift, a shift of +2.5 g after
                     a nozzle change, and three implausible scale readings
                     that the value filter's bounds leave out.
closure_defects.csv  an attributes characteristic: 80 closures inspected per
                     shift, one value per defect found with its defect code
                     as value key; the functional codes are the counted keys,
                     the cosmetic ones are not. The defect rate rises while a
                     capping head wears and falls after its maintenance.
fill_weight_hourly.csv
                     the fills of fill_weight.csv as a table with a header
                     row: per hour the five weights, their mean and the
                     nozzle (old, new), for regress, autocorrelation and
                     ellipse.
fill_weights.csv     the fills of fill_weight.csv as the scale logs them, a
                     plain table of one row per weighing: its time stamp (the
                     five fills of an hour two minutes apart) and its weight,
                     for zeptrend import --table.

The interval key of the store files, and the hour of the table, is the hour
since the start of the sample, so an interval width of 24 gives days and 168
gives weeks. The output is the same on every run (fixed seed, own normal and
Poisson draws).
"""
import datetime
import math
import pathlib
import random

START = datetime.datetime(2024, 3, 4)  # a Monday
DAYS = 28
HERE = pathlib.Path(__file__).resolve().parent


def normal(rng, mean, sd):
    """Box-Muller, so that the draws do not depend on the library's method."""
    u1 = 1.0 - rng.random()
    u2 = rng.random()
    return mean + sd * math.sqrt(-2.0 * math.log(u1)) * math.cos(2.0 * math.pi * u2)


def poisson(rng, rate):
    """Knuth's method; fine for the small rates here."""
    limit = math.exp(-rate)
    count, product = 0, rng.random()
    while product > limit:
        count += 1
        product *= rng.random()
    return count


def stamp(hour):
    return (START + datetime.timedelta(hours=hour)).strftime("%Y-%m-%dT%H:%M:%S")


SHIFT_HOUR = 19 * 24 + 8  # nozzle change, day 19 at 08:00
BOUNDS = (400.0, 600.0)   # the value filter of the characteristic


def fill_weight_hours():
    """The five weights of every hour, as the scale printed them."""
    rng = random.Random(20240304)
    glitches = {(100, 3): 0.0, (333, 1): 998.7, (550, 5): 12.4}
    hours = []
    for hour in range(DAYS * 24):
        level = 500.0 + 0.04 * hour / 24.0 + (2.5 if hour >= SHIFT_HOUR else 0.0)
        level = normal(rng, level, 0.3)
        weights = [glitches.get((hour, position), normal(rng, level, 1.0))
                   for position in range(1, 6)]
        hours.append((hour, [f"{weight:.2f}" for weight in weights]))
    return hours


def fill_weight_lines(hours):
    yield "# Fill weight of line 2: five fills weighed every hour."
    yield "# characteristic,id,name,unit,upper_bound,lower_bound,upper_limit,lower_limit,target"
    yield f"characteristic,1,fill_weight,g,{BOUNDS[1]:g},{BOUNDS[0]:g},510,490,500"
    yield "# definition,definition_key,counting_mode,name"
    yield "definition,1,1,\"weighed fills, each accepted value counts\""
    yield "# subgroup,subgroup_id,characteristic,definition_key,interval_key,stored_count,recorded_at"
    yield "# value,subgroup_id,position,value_key,value"
    for hour, weights in hours:
        subgroup_id = hour + 1
        yield f"subgroup,{subgroup_id},fill_weight,1,{hour},5,{stamp(hour)}"
        for position, weight in enumerate(weights, start=1):
            yield f"value,{subgroup_id},{position},0,{weight}"


def fill_weight_table_lines(hours):
    """The same fills as a table with a header row, one row an hour, for the
    commands that read such tables: the mean is that of the weights within
    the value filter's bounds."""
    yield "hour,recorded_at,nozzle,fill_1,fill_2,fill_3,fill_4,fill_5,mean"
    for hour, weights in hours:
        accepted = [float(w) for w in weights if BOUNDS[0] <= float(w) <= BOUNDS[1]]
        nozzle = "new" if hour >= SHIFT_HOUR else "old"
        yield (f"{hour},{stamp(hour)},{nozzle},{','.join(weights)},"
               f"{sum(accepted) / len(accepted):.3f}")


def fill_weight_log_lines(hours):
    """The same fills as the scale logs them, one row per weighing."""
    yield "time,fill_weight"
    for hour, weights in hours:
        for position, weight in enumerate(weights):
            weighed = START + datetime.timedelta(hours=hour, minutes=2 * position)
            yield f"{weighed:%Y-%m-%d %H:%M},{weight}"


FUNCTIONAL = {101: "cap missing", 102: "cap cross-threaded", 103: "seal damaged", 104: "leak"}
COSMETIC = {201: "print smudge", 202: "label crooked"}


def closure_defects_lines():
    rng = random.Random(20240305)
    items = 80
    yield "# Closure inspection: 80 closures per shift, one value per defect found."
    yield "characteristic,2,closure_defects,defects,,,,,"
    yield "definition,2,0,\"inspected items in stored_count, one value per defect\""
    yield "# Functional defects are counted; cosmetic ones (201, 202) are not."
    for code in FUNCTIONAL:
        yield f"counted_key,closure_defects,{code}"
    for shift in range(DAYS * 3):
        hour = 6 + 8 * shift
        day = hour // 24
        worn = 14 <= day < 21  # capping head wears, then is serviced
        functional_rate = items * (0.035 if worn else 0.015)
        cosmetic_rate = items * 0.01
        subgroup_id = 1001 + shift
        yield f"subgroup,{subgroup_id},closure_defects,2,{hour},{items},{stamp(hour)}"
        codes = [rng.choice(sorted(FUNCTIONAL)) for _ in range(poisson(rng, functional_rate))]
        codes += [rng.choice(sorted(COSMETIC)) for _ in range(poisson(rng, cosmetic_rate))]
        for position, code in enumerate(codes, start=1):
            yield f"value,{subgroup_id},{position},{code},1"


def write(name, lines):
    with open(HERE / name, "w", encoding="utf-8", newline="\n") as out:
        for line in lines:
            out.write(line + "\n")


if __name__ == "__main__":
    hours = fill_weight_hours()
    write("fill_weight.csv", fill_weight_lines(hours))
    write("fill_weight_hourly.csv", fill_weight_table_lines(hours))
    write("fill_weights.csv", fill_weight_log_lines(hours))
    write("closure_defects.csv", closure_defects_lines())
