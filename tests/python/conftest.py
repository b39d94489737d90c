import os
import pathlib

import pytest


@pytest.fixture
def tool():
    """The zeptrend program of the same build."""
    return os.environ["ZEPTREND_TOOL"]


@pytest.fixture
def tool_data():
    return pathlib.Path(__file__).resolve().parents[1] / "tool" / "data"
