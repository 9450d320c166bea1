"""Every lab script in examples/ runs to the end in its short form and
writes its PNG; each is a notebook of cells (# %%) that Jupyter opens."""

import glob
import os
import subprocess
import sys

import pytest

from conftest import SOURCE_DIR

EXAMPLES = sorted(os.path.basename(p) for p in glob.glob(os.path.join(SOURCE_DIR, "examples", "*.py")))


def test_the_labs_are_there():
    assert {"isotherm.py", "rdf.py", "heat_capacity.py", "speed_distribution.py", "coexistence.py",
            "vicsek.py"} <= set(EXAMPLES)


@pytest.mark.parametrize("script", EXAMPLES)
def test_example_runs_short(script, tmp_path):
    path = os.path.join(SOURCE_DIR, "examples", script)
    with open(path, encoding="utf-8") as f:
        assert f.read().count("\n# %%") >= 2  # cells
    png = tmp_path / "out.png"
    done = subprocess.run([sys.executable, path, "--short", "-o", str(png)],
                          capture_output=True, text=True, timeout=120, cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert "written" in done.stdout
    assert "Warning" not in done.stderr, done.stderr
    with open(png, "rb") as f:
        assert f.read(8) == b"\x89PNG\r\n\x1a\n"
