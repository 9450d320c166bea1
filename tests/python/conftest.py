"""Fixtures of the Python tests: a fresh working directory, the headless
runner, and a clean core after every test."""

import os
import subprocess

import pytest

import partikum

BATCH = os.environ.get("PARTIKUM_BATCH", "partikum-batch")
SOURCE_DIR = os.path.abspath(os.environ.get("PARTIKUM_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", "..")))


@pytest.fixture(autouse=True)
def clean_core(tmp_path, monkeypatch):
    """Every test in its own empty directory; an open Simulation is closed after it."""
    monkeypatch.chdir(tmp_path)
    yield
    sim = partikum.current()
    if sim is not None:
        sim.close()


def run_batch(args, cwd):
    """partikum-batch with a list of arguments in cwd; returns standard output."""
    done = subprocess.run([BATCH] + args, cwd=cwd, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    return done.stdout


def files_of(directory):
    """{name: bytes} of the files of a directory."""
    out = {}
    for name in sorted(os.listdir(directory)):
        with open(os.path.join(directory, name), "rb") as f:
            out[name] = f.read()
    return out
