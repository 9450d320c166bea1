"""Nothing changes silently: every value the command language does not
take as given raises a PartikumWarning naming the value asked for and the
value taken (item, property, start commands, command), the runner says it on
standard error; malformed numbers, unknown attributes and unusable paths
raise; a failure of molecular dynamics is told."""

import os
import subprocess
import sys
import warnings

import pytest

import partikum
from conftest import BATCH

# Each case: what is done to an open Simulation (N=60), and the warning's
# text (the value asked for, then the value taken).
CLAMPS = {
    "item T below its range": (lambda s: s.__setitem__("T", -3), "T=-3: 1e-09 taken"),
    "property rho above": (lambda s: setattr(s, "rho", 7), "rho=7: 2 taken"),
    "property N above": (lambda s: setattr(s, "N", 100001), "N=100001: 100000 taken"),
    "N with a fraction": (lambda s: s.command("N=2.5"), "N=2.5: 2 taken"),
    "property dt above": (lambda s: setattr(s, "dt", 0.2), "dt=0.2: 0.1 taken"),
    "command T above": (lambda s: s.command("T=200"), "T=200: 100 taken"),
    "second of a list": (lambda s: s.command("T=0.5,P=500"), "P=500: 100 taken"),
    "block": (lambda s: setattr(s, "block", 2000), "block=2000: 1000 taken"),
    "bc outside its choices": (lambda s: s.command("bc=5"), "bc=5: 0 taken"),
    "show outside its choices": (lambda s: s.command("show=13"), "show=13: 0 taken"),
    "method outside the menu": (lambda s: s.command("method=17"), "method=17: 0 taken"),
    "box side": (lambda s: setattr(s, "L", 1e6), "L=1000000: .* taken"),
    "stride": (lambda s: setattr(s, "stride", 20), "stride=20: 10 taken"),
    "tau": (lambda s: setattr(s, "tau", 0.001), "tau=0.001: 0.01 taken"),
    "cutoff": (lambda s: setattr(s, "c", 500), "c=500: 100 taken"),
    "start commands": (lambda s: partikum.Simulation(N=30, commands="T=0.5,g=50"), "g=50: 10 taken"),
}


@pytest.mark.parametrize("case", CLAMPS)
def test_every_clamp_is_told(case):
    sim = partikum.Simulation(N=60, seed=1)
    do, text = CLAMPS[case]
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        do(sim)
    told = [str(w.message) for w in caught if issubclass(w.category, partikum.PartikumWarning)]
    assert any(__import__("re").match(text, m) for m in told), told
    # the warning points at the caller's line, not into the package
    assert all(w.filename == __file__ for w in caught if issubclass(w.category, partikum.PartikumWarning)
               and "taken" in str(w.message))


def test_values_in_range_are_taken_quietly():
    with partikum.Simulation("periodic liquid", N=60, seed=1) as sim:
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            sim["T"], sim.rho, sim.N, sim.dt, sim.P, sim.g = 0.5, 0.6, 80, 0.005, 1.5, -2
            sim.command("T=0.7,bc=2,show=7,method=2,dt=0")
            sim.stride = 4
            sim.method = "bussi"
        assert sim.rho == pytest.approx(0.6) and sim.P == 1.5 and sim.g == -2 and sim.stride == 4


ERRORS = {
    "number with two points": (lambda s: s.command("T=1.0.0"), ValueError, "not a number"),
    "number with a tail": (lambda s: s.command("T=5x"), ValueError, "not a number"),
    "bad number later in a list": (lambda s: s.command("T=0.5,rho=0.6.1"), ValueError, "nothing of"),
    "no number": (lambda s: s.command("T="), ValueError, "not a number"),
    "unknown attribute": (lambda s: setattr(s, "rhoo", 0.5), AttributeError, "rho"),
    "unknown attribute, listed": (lambda s: setattr(s, "temperature", 1), AttributeError, "tau"),
    "save to nothing": (lambda s: s.save(""), ValueError, "empty"),
    "save to the root": (lambda s: s.save("/"), IsADirectoryError, "'/'"),
    "save to here": (lambda s: s.save("."), IsADirectoryError, "'.'"),
    "save to a folder": (lambda s: s.save("sub"), IsADirectoryError, "'sub'"),
    "save with NUL": (lambda s: s.save("keep.sim\x00.evil"), ValueError, "NUL"),
    "load with NUL": (lambda s: s.load("keep.sim\x00.evil"), ValueError, "NUL"),
    "name with NUL": (lambda s: setattr(s, "name", "a\x00b"), ValueError, "NUL"),
    "command with NUL": (lambda s: s.command("T=1\x00"), ValueError, "NUL"),
    "checkpoint to a folder": (lambda s: s.checkpoint("sub"), IsADirectoryError, "'sub'"),
    "steps not a multiple of the stride": (lambda s: s.run(steps=7), ValueError, "stride"),
    "frames and steps": (lambda s: s.run(3, steps=9), TypeError, "either"),
    "unknown method": (lambda s: setattr(s, "method", "verlet"), ValueError, "bussi"),
}


@pytest.mark.parametrize("case", ERRORS)
def test_errors_name_the_problem_and_keep_the_state(case):
    os.mkdir("sub")
    with partikum.Simulation(N=60, seed=9) as sim:
        before, T = sim.positions, sim["T"]
        call, error, text = ERRORS[case]
        with pytest.raises(error, match=text):
            call(sim)
        assert (sim.positions == before).all() and sim["T"] == T and sim.name == "partikum"
    assert os.listdir(".") == ["sub"]  # nothing written (keep.sim neither)


def test_method_names_and_enums():
    with partikum.Simulation(N=60) as sim:
        for name, k in [("bussi", 10), ("nose-hoover", 6), ("Nose_Hoover", 6), ("andersen", 7), ("langevin", 9),
                        ("metropolis", 2), ("creutz", 1), ("mtk", 12), (partikum.Method.BERENDSEN_NPT, 11),
                        ("MD/NVT/Nosé–Hoover", 6), ("Molecular Dynamics NVT (Bussi CSVR)", 10)]:
            sim.method = name
            assert sim.method == partikum.METHODS[k], name
        sim.show = partikum.Show.RDF
        assert sim.show is partikum.Show.RDF and sim["show"] == 7


def test_md_failure_is_told():
    """NVE at the largest step in a dense liquid blows up; the recovery's
    switch to Monte Carlo is a warning, as it is a banner in the window."""
    with partikum.Simulation("periodic liquid", N=100, seed=7) as sim:
        with pytest.warns(partikum.PartikumWarning, match=r"t=\S+: MD/NVT/Bussi CSVR: molecular dynamics failed; "
                                                          r"MC/NVT/Metropolis for \d+ sweeps.*, then MD/NVT/Bussi CSVR again"):
            sim.method = "bussi"  # from the overlapping start, without its Monte Carlo
            sim.run(3)
        assert sim.method == "MC/NVT/Metropolis"


def test_speed_distribution_under_md_has_no_false_warning():
    with partikum.Simulation("periodic liquid", N=100, seed=7) as sim:
        sim.run(100)
        sim.method = "bussi"
        sim.show = partikum.Show.SPEED
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            rec = sim.record(40, include="dp")
        assert list(rec.distribution.columns) == ["v", "SPD", "cumul"]
        sim.method = "metropolis"
        with pytest.warns(partikum.PartikumWarning, match="Monte Carlo records none"):
            sim.record(10, include="dp")


def test_runner_tells_each_clamp_of_its_commands(tmp_path):
    done = subprocess.run([BATCH, "-N30", "-PT=-3,rho=7,T=0.5,dt=0.2", "--frames=1"], cwd=tmp_path,
                          capture_output=True, text=True)
    assert done.returncode == 0
    lines = [line for line in done.stderr.splitlines() if "taken" in line]
    assert lines == [
        "partikum-batch: -P T=-3: 1e-09 taken (T is held within 1e-09 ... 100)",
        "partikum-batch: -P rho=7: 2 taken (rho is held within 0.0001 ... 2)",
        "partikum-batch: -P dt=0.2: 0.1 taken (dt is held within 1e-05 ... 0.1)",
    ]


def test_scan_worker_exit_and_nested_scans():
    with pytest.raises(partikum.ScanError, match=r"sys.exit\(0\) for values\[[01]\] = [12], without a result"):
        partikum.scan(lambda v: sys.exit(0), [1, 2], processes=2)
    # a scan inside a scan's function runs its values there, one after the other
    assert partikum.scan(lambda v: partikum.scan(lambda w: v * w, [1, 2, 3]), [1, 2]) == [[1, 2, 3], [2, 4, 6]]


def test_scan_processes_follow_affinity_and_environment(monkeypatch):
    cores = len(os.sched_getaffinity(0))
    monkeypatch.delenv("PARTIKUM_PROCESSES", raising=False)
    assert partikum._scan._cores() == cores
    monkeypatch.setenv("PARTIKUM_PROCESSES", "1")
    assert partikum._scan._cores() == 1
    monkeypatch.setenv("PARTIKUM_PROCESSES", "many")
    with pytest.raises(ValueError, match="PARTIKUM_PROCESSES"):
        partikum.scan(abs, [1])
