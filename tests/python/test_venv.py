"""`pip install` into a virtual environment, from a copy of the source tree,
offline: the package lands in the environment, imports there without any
PYTHONPATH, writes the runner's files byte for byte and runs every example in
its short form; an environment without numpy gets an ImportError that names
its interpreter."""

import glob
import os
import shutil
import subprocess
import sys

import pytest

from conftest import BATCH, SOURCE_DIR, files_of

PYTHON = "/usr/bin/python3"
EXAMPLES = sorted(os.path.basename(p) for p in glob.glob(os.path.join(SOURCE_DIR, "examples", "*.py")))


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith("PYTHON")}
    env.update(MPLBACKEND="Agg", PYTHONDONTWRITEBYTECODE="1", **extra)
    return env


@pytest.fixture(scope="module")
def venv(tmp_path_factory):
    """A venv with Debian's numpy, pandas, matplotlib and pybind11 seen
    through --system-site-packages, and partikum pip-installed into it."""
    top = tmp_path_factory.mktemp("venv")
    source = top / "source"
    shutil.copytree(SOURCE_DIR, source,
                    ignore=shutil.ignore_patterns("build*", ".git", "fuzz-out", "*.egg-info", "__pycache__"))
    env_dir = top / "env"
    subprocess.run([PYTHON, "-m", "venv", "--system-site-packages", str(env_dir)], check=True)
    python = str(env_dir / "bin" / "python")
    done = subprocess.run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index", "-q", str(source)],
                          capture_output=True, text=True, env=clean_env(), timeout=280)
    assert done.returncode == 0, done.stdout + done.stderr
    return python, env_dir


def test_installed_into_the_environment(venv, tmp_path):
    python, env_dir = venv
    code = ("import partikum\n"
            "print(partikum.__file__)\n"
            "with partikum.Simulation(10, N=200, seed=7, commands='show=7') as s:\n"
            "    s.record(300, include='both').save()\n")
    ours = tmp_path / "python"
    runner = tmp_path / "runner"
    ours.mkdir()
    runner.mkdir()
    done = subprocess.run([python, "-c", code], capture_output=True, text=True, cwd=ours, env=clean_env())
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith(str(env_dir))
    subprocess.run([BATCH, "-Z7", "-I10", "-N200", "-Pshow=7", "--frames=300", "--record", "--include=both"],
                   cwd=runner, check=True, capture_output=True)
    assert files_of(ours) == files_of(runner)


@pytest.mark.parametrize("script", EXAMPLES)
def test_examples_run_in_the_environment(venv, script, tmp_path):
    python, _ = venv
    png = tmp_path / "out.png"
    done = subprocess.run([python, os.path.join(SOURCE_DIR, "examples", script), "--short", "-o", str(png)],
                          capture_output=True, text=True, cwd=tmp_path, env=clean_env(), timeout=200)
    assert done.returncode == 0, done.stderr
    with open(png, "rb") as f:
        assert f.read(8) == b"\x89PNG\r\n\x1a\n"


def test_without_numpy_the_import_error_names_the_interpreter(tmp_path):
    """A venv that sees no system packages has no numpy."""
    env_dir = tmp_path / "bare"
    subprocess.run([PYTHON, "-m", "venv", "--without-pip", str(env_dir)], check=True)
    python = str(env_dir / "bin" / "python")
    package = os.path.dirname(os.path.dirname(__import__("partikum").__file__))
    done = subprocess.run([python, "-c", "import partikum"], capture_output=True, text=True,
                          env=clean_env(PYTHONPATH=package))
    assert done.returncode != 0
    assert "ImportError: partikum needs numpy" in done.stderr
    assert python in done.stderr
