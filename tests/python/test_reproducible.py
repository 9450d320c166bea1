"""Simulation(reproducible=True) is partikum-batch --reproducible: the same
files; without it the processor's own arithmetic, as before."""
import os

import partikum
from conftest import files_of, run_batch


def test_reproducible_keyword_is_the_runner_option(tmp_path, monkeypatch):
    for d in ("batch", "py"):
        (tmp_path / d).mkdir()
    run_batch(["-Z7", "-I10", "-N200", "--method=10", "--frames=100", "--record", "--save=end.sim",
               "--reproducible"], tmp_path / "batch")
    monkeypatch.chdir(tmp_path / "py")
    with partikum.Simulation("periodic liquid", N=200, seed=7, reproducible=True) as sim:
        assert sim["arith"] == 1
        sim.method = 10
        sim.record(100).save()
        sim.save("end.sim")
    expected = files_of(tmp_path / "batch")
    assert files_of(tmp_path / "py") == expected
    assert b"  arith=1 reproducible arithmetic" in expected["partikum.txt"]
    with partikum.Simulation(seed=7) as sim:
        assert sim["arith"] == 0
