"""The type hints of zeptrend.pyi against the module: every record class
with the fields that the module's objects have, every function and method
with the stub's parameter names."""
import ast
import dataclasses
import inspect
import pathlib

import pytest

import zeptrend

STUB = pathlib.Path(zeptrend.__file__).with_name("zeptrend.pyi")
# Classes whose objects may carry more fields than the stub names: a trend's
# summary has those of its chart too, the others a count of missing values
# when there are any.
OPEN_CLASSES = {"Summary", "Fit", "Ellipse", "Series"}


def stub_classes():
    tree = ast.parse(STUB.read_text())
    return {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}


def stub_fields(node):
    return [item.target.id for item in node.body if isinstance(item, ast.AnnAssign)]


def records(value):
    """Every record in `value`, nested records and those in lists included."""
    if isinstance(value, list):
        for item in value[:1]:
            yield from records(item)
    elif dataclasses.is_dataclass(value):
        yield value
        for field in dataclasses.fields(value):
            yield from records(getattr(value, field.name))


@pytest.fixture(scope="module")
def every_record(tmp_path_factory):
    store = zeptrend.Store(tmp_path_factory.mktemp("stub") / "s.db")
    frame = __import__("pandas").DataFrame({"v": [1.0, 2.5, 2.0, 3.5, 3.0, 4.5, 4.0, 6.0]})
    imported = store.import_table(frame, values=["v"], subgroup_size=2, lower_limit=0,
                                  upper_limit=8)
    results = [zeptrend.regress([1, 2, 3, 4], [1, 3, 2, 5]),
               zeptrend.autocorrelation([1, 2, 4, 3, 5], 2),
               zeptrend.ellipse([1, 2, 3, 4], [1, 3, 2, 5]), imported,
               store.capability("v"),
               store.trend("v", "mean", first_key=0, width=1, intervals=4).attrs["summary"]]
    return [record for result in results for record in records(result)]


def test_each_record_has_the_stubs_fields(every_record):
    classes = stub_classes()
    for record in every_record:
        name = type(record).__name__
        assert name in classes, name
        fields = [f.name for f in dataclasses.fields(record)]
        expected = stub_fields(classes[name])
        if name in OPEN_CLASSES:
            assert fields[:len(expected)] == expected, name
        else:
            assert fields == expected, name


def test_each_function_has_the_stubs_parameters():
    classes = stub_classes()
    tree = ast.parse(STUB.read_text())
    functions = {n.name: n for n in tree.body if isinstance(n, ast.FunctionDef)}
    methods = {n.name: n for n in classes["Store"].body if isinstance(n, ast.FunctionDef)}
    for name, node in functions.items():
        signature = getattr(zeptrend, name).__doc__.splitlines()[0]
        assert signature.startswith(name + "("), name
        for argument in [a.arg for a in node.args.args + node.args.kwonlyargs]:
            assert argument + ":" in signature, (name, argument)
    for name, node in methods.items():
        if name.startswith("__") or name == "locator":
            continue
        signature = getattr(zeptrend.Store, name).__doc__.splitlines()[0]
        for argument in [a.arg for a in node.args.args[1:] + node.args.kwonlyargs]:
            assert argument + ":" in signature, (name, argument)
