"""Store: a DataFrame through a store and back, trends and capability
studies with the tool's numbers and charts, threads, the user's stop and
the store's failures."""
import dataclasses
import json
import os
import pathlib
import shutil
import subprocess
import sys
import threading

import pandas as pd
import pytest

import zeptrend

SAMPLE = pathlib.Path(__file__).resolve().parents[2] / "data" / "sample" / "fill_weights.csv"
SETTINGS = dict(unit="g", lower_limit=490, upper_limit=510, target=500)


def sample_frame():
    return pd.read_csv(SAMPLE, parse_dates=["time"])


def imported_store(path):
    store = zeptrend.Store(path)
    store.import_table(sample_frame(), time="time", values=["fill_weight"],
                       subgroup_every="1h", **SETTINGS)
    return store


@pytest.fixture
def store(tmp_path):
    return imported_store(tmp_path / "fill.db")


def run_tool(tool, *arguments):
    done = subprocess.run([tool, *map(str, arguments)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done.stdout


def tool_json(tool, *arguments):
    return json.loads(run_tool(tool, *arguments, "--format", "json"))


def test_a_dataframe_round_trip_keeps_values_times_and_settings(store):
    frame = sample_frame()
    exported = store.export("fill_weight")
    assert list(exported.columns) == ["time", "subgroup", "fill_weight", "key"]
    assert exported.fill_weight.tolist() == frame.fill_weight.tolist()
    # Each value carries its subgroup's time stamp: the hour of its first value.
    assert pd.to_datetime(exported.time).tolist() == frame.time.dt.floor("1h").tolist()
    listed = store.characteristics().iloc[0]
    assert (listed["name"], listed.unit, listed.lower_limit, listed.upper_limit, listed.target) == \
        ("fill_weight", "g", 490, 510, 500)
    assert (listed.subgroups, listed["values"]) == (672, 3360)


def test_the_time_column_may_be_the_index_and_may_carry_a_time_zone(tmp_path, store):
    frame = sample_frame()
    frame["time"] = frame.time.dt.tz_localize("UTC").dt.tz_convert("Europe/Berlin")
    other = zeptrend.Store(tmp_path / "indexed.db")
    other.import_table(frame.set_index("time"), time="time", values=["fill_weight"],
                       subgroup_every="1h", **SETTINGS)
    pd.testing.assert_frame_equal(other.export("fill_weight"), store.export("fill_weight"))


def test_a_csv_path_imports_as_the_tool_does(tmp_path, tool, store):
    by_path = zeptrend.Store(tmp_path / "path.db")
    report = by_path.import_table(SAMPLE, time="time", values=["fill_weight"],
                                  subgroup_every="1h", **SETTINGS)
    assert report.import_.rows == 3360 and report.imported[0].subgroups == 672
    pd.testing.assert_frame_equal(by_path.export("fill_weight"), store.export("fill_weight"))


TRENDS = [
    (dict(every="1d", start="2024-03-04"), ["--every", "1d", "--from", "2024-03-04"]),
    (dict(every="1w", start=pd.Timestamp("2024-03-04"), rules="nelson"),
     ["--every", "1w", "--from", "2024-03-04", "--rules", "nelson"]),
    (dict(every="1d", start="2024-03-04", chart="xbar-s", rules=[1, 2, 5], limits_to=10),
     ["--every", "1d", "--from", "2024-03-04", "--chart", "xbar-s", "--rules", "1,2,5",
      "--limits-to", "10"]),
    (dict(first_key=28491840, width=1440, intervals=7),
     ["--start", "28491840", "--width", "1440", "--intervals", "7"]),
]


@pytest.mark.parametrize("keywords, options", TRENDS)
def test_a_trend_gives_the_tools_numbers(store, tool, keywords, options):
    frame = store.trend("fill_weight", "mean", **keywords).reset_index()
    expected = tool_json(tool, "trend", "--store", store.locator, "--characteristic",
                         "fill_weight", "--statistic", "mean", *options)
    assert len(frame) == len(expected["elements"])
    for row, element in zip(frame.to_dict("records"), expected["elements"]):
        for key, value in element.items():
            got = row[key]
            if key in ("start_time", "end_time"):
                got = got.strftime("%Y-%m-%dT%H:%M:%S")
            assert got == value or (value is None and pd.isna(got)), key
    assert dataclasses.asdict(frame.attrs["summary"]) == expected["summary"]


def test_inspection_sizes_give_the_u_chart_the_tools_rates(tmp_path, tool):
    panels = zeptrend.Store(tmp_path / "panels.db")
    frame = pd.DataFrame({"scratches": [4, 1, 6], "area": [2.0, 0.5, 2.5]})
    panels.import_table(frame, values=["scratches"], inspection_size="area")
    u = panels.trend("scratches", "subgroup-means", intervals=3, chart="u")
    expected = tool_json(tool, "trend", "--store", panels.locator, "--characteristic",
                         "scratches", "--statistic", "subgroup-means", "--intervals", "3",
                         "--chart", "u")
    assert u.inspection_size.tolist() == [2.0, 0.5, 2.5]
    assert u.result.tolist() == [element["result"] for element in expected["elements"]]
    assert u.ucl.tolist() == [element["ucl"] for element in expected["elements"]]


def test_individuals_are_indexed_by_their_time_stamps(store):
    frame = store.trend("fill_weight", "individuals", intervals=3360)
    assert isinstance(frame.index, pd.DatetimeIndex) and frame.index.name == "recorded_at"
    assert frame.result.tolist() == sample_frame().fill_weight.tolist()


def test_plot_writes_the_tools_chart(store, tool, tmp_path):
    for suffix in ("svg", "png"):
        ours, theirs = tmp_path / ("ours." + suffix), tmp_path / ("tool." + suffix)
        store.trend("fill_weight", "mean", every="1d", start="2024-03-04", plot=ours)
        run_tool(tool, "trend", "--store", store.locator, "--characteristic", "fill_weight",
                 "--statistic", "mean", "--every", "1d", "--from", "2024-03-04", "--plot", theirs)
        assert ours.read_bytes() == theirs.read_bytes()


@pytest.mark.parametrize("keywords, options", [
    ({}, []),
    (dict(start="2024-03-11", end="2024-03-18", sigma="range", confidence=0.9),
     ["--from", "2024-03-11", "--to", "2024-03-18", "--sigma", "range", "--confidence", "0.9"]),
])
def test_a_capability_study_gives_the_tools_numbers(store, tool, tmp_path, keywords, options):
    study = store.capability("fill_weight", report=tmp_path / "study.html", **keywords)
    expected = tool_json(tool, "capability", "--store", store.locator, "--characteristic",
                         "fill_weight", *options)
    assert dataclasses.asdict(study) == expected
    assert (tmp_path / "study.html").read_text().startswith("<!DOCTYPE html>")


def test_two_threads_run_trends_on_two_stores_at_once(tmp_path, store):
    other = imported_store(tmp_path / "other.db")
    asks = [(store, "mean"), (other, "sd"), (store, "cpk"), (other, "mean")] * 3
    alone = [s.trend("fill_weight", statistic, every="1d", start="2024-03-04")
             for s, statistic in asks]
    results = [None] * len(asks)

    def work(first):
        for i in range(first, len(asks), 2):
            s, statistic = asks[i]
            results[i] = s.trend("fill_weight", statistic, every="1d", start="2024-03-04")

    threads = [threading.Thread(target=work, args=(i,)) for i in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for got, expected in zip(results, alone):
        pd.testing.assert_frame_equal(got, expected)


def test_a_short_trend_warns_with_the_tools_note(store):
    with pytest.warns(UserWarning):
        store.trend("fill_weight", "individuals", intervals=5000)


@pytest.mark.parametrize("call, error, message", [
    (lambda s, p: s.trend("weight", "mean", every="1d", start="2024-03-04"),
     ValueError, "no characteristic"),
    (lambda s, p: s.trend("fill_weight", "median", every="1d", start="2024-03-04"),
     ValueError, "unknown statistic"),
    (lambda s, p: s.trend("fill_weight", "mean"), ValueError, "first_key, width and intervals"),
    (lambda s, p: s.trend("fill_weight", "mean", every="1d"), ValueError, "needs start"),
    (lambda s, p: s.trend("fill_weight", "mean", every="1x", start="2024-03-04"),
     ValueError, "1x"),
    (lambda s, p: s.trend("fill_weight", "mean", every="1d", start="2024-03-04", rules="abc"),
     ValueError, "abc"),
    (lambda s, p: s.trend("fill_weight", "individuals"), ValueError, "intervals"),
    (lambda s, p: s.trend("fill_weight", "mean", every="1d", start="2024-03-04",
                          plot=p / "chart.jpg"), ValueError, "SVG or PNG"),
    (lambda s, p: s.capability("fill_weight", sigma="median"), ValueError, "sigma"),
    (lambda s, p: s.import_table(pd.DataFrame({"t": ["x"], "v": [1.0]}), time="t",
                                 values=["v"]), ValueError, "time"),
    (lambda s, p: s.import_table(pd.DataFrame({"v": ["1", "x"]}), values=["v"]),
     ValueError, "not a"),
    (lambda s, p: s.import_table(pd.DataFrame({"v": [1.0]}), values=["w"]), ValueError, "w"),
    (lambda s, p: s.import_table(p / "missing.csv", values=["v"]), ValueError, "missing.csv"),
    (lambda s, p: zeptrend.Store(p / "no-store.db").characteristics(), zeptrend.StoreError, ""),
    (lambda s, p: zeptrend.Store(SAMPLE).characteristics(), zeptrend.StoreError, ""),
])
def test_bad_input_of_each_kind(store, tmp_path, call, error, message):
    with pytest.raises(error, match=message):
        call(store, tmp_path)


def test_the_same_dataframe_twice_is_refused_by_the_store_unless_again(store):
    keywords = dict(time="time", values=["fill_weight"], subgroup_every="1h", **SETTINGS)
    with pytest.raises(zeptrend.StoreError, match="--again"):
        store.import_table(sample_frame(), **keywords)
    assert store.characteristics()["values"].tolist() == [3360]
    store.import_table(sample_frame(), again=True, **keywords)
    assert store.characteristics()["values"].tolist() == [6720]


def python_running(code, **environment):
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          env={**os.environ, **environment}, timeout=120)


def test_the_users_stop_raises_keyboard_interrupt(store):
    # A dialog library whose user stops every extraction, as Ctrl-C does.
    done = python_running(
        "import zeptrend\n"
        f"zeptrend.Store({store.locator!r}).trend('fill_weight', 'mean', every='1d', "
        "start='2024-03-04')\n",
        LD_LIBRARY_PATH=os.environ["ZEPTREND_CANCELLING_DIALOG_DIR"])
    assert done.returncode != 0 and done.stderr.rstrip().endswith("KeyboardInterrupt"), \
        done.stderr


def test_ctrl_c_during_a_trend_raises_keyboard_interrupt_and_leaves_python_as_it_was(store):
    done = python_running(
        "import os, signal, threading, zeptrend\n"
        f"store = zeptrend.Store({store.locator!r})\n"
        "started = threading.Event()\n"
        "def press():\n"
        "    started.wait()\n"
        "    os.kill(os.getpid(), signal.SIGINT)\n"
        "threading.Thread(target=press).start()\n"
        "try:\n"
        "    started.set()\n"
        "    for _ in range(1000):\n"
        "        store.trend('fill_weight', 'individuals', intervals=3360)\n"
        "    print('not stopped')\n"
        "except KeyboardInterrupt:\n"
        "    print('stopped')\n"
        "assert signal.getsignal(signal.SIGINT) is signal.default_int_handler\n"
        "print(len(store.trend('fill_weight', 'mean', every='1d', start='2024-03-04')))\n")
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["stopped", "28"]


@pytest.fixture
def server_store():
    """A store in a schema of its own on the tests' PostgreSQL server."""
    server = os.environ.get("ZEP_TEST_POSTGRESQL")
    if not server or shutil.which("psql") is None:
        pytest.skip("NOTICE: no PostgreSQL server for the tests (ZEP_TEST_POSTGRESQL unset)")
    schema = "python_%d" % os.getpid()
    psql = ["psql", server, "-q", "-v", "ON_ERROR_STOP=1", "-c", "SET client_min_messages = warning;", "-c"]
    subprocess.run(psql + ["CREATE SCHEMA " + schema], check=True)
    yield zeptrend.Store(server + ("&" if "?" in server else "?") +
                         "options=-csearch_path%3D" + schema)
    subprocess.run(psql + ["DROP SCHEMA " + schema + " CASCADE"], check=True)


def test_a_server_store_gives_what_a_file_store_gives(server_store, store):
    report = server_store.import_table(sample_frame(), time="time", values=["fill_weight"],
                                       subgroup_every="1h", **SETTINGS)
    assert report.imported[0].values == 3360
    pd.testing.assert_frame_equal(server_store.export("fill_weight"), store.export("fill_weight"))
    for statistic in ("mean", "cpk"):
        pd.testing.assert_frame_equal(
            server_store.trend("fill_weight", statistic, every="1d", start="2024-03-04"),
            store.trend("fill_weight", statistic, every="1d", start="2024-03-04"))
    assert server_store.capability("fill_weight") == store.capability("fill_weight")
