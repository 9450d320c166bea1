"""The two example scripts run to the end in their short form and write their PNG."""

import os
import subprocess
import sys

import pytest

from conftest import SOURCE_DIR


@pytest.mark.parametrize("script", ["isotherm.py", "rdf.py"])
def test_example_runs_short(script, tmp_path):
    path = os.path.join(SOURCE_DIR, "examples", script)
    png = tmp_path / "out.png"
    done = subprocess.run([sys.executable, path, "--short", "-o", str(png)],
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert "written" in done.stdout
    with open(png, "rb") as f:
        assert f.read(8) == b"\x89PNG\r\n\x1a\n"
