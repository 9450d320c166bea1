"""Exact checkpoints: a run continued from a checkpoint has the numbers of
the run that never stopped, bit for bit (its own next checkpoint, its
protocol files), for every kind of method, through a recording, from
Python and from the runner; a damaged or foreign file is refused whole."""

import os

import pytest

import partikum
from conftest import BATCH, files_of, run_batch

# method, what of its state must survive: Metropolis (the MC grid in slot
# order, the move size), NVE (the leap-frog's forces and the Verlet list),
# Nose-Hoover (xi and its history), Bussi (the random ring), MTK (the
# barostat's variables and the box)
METHODS = ["metropolis", "nve", "nose-hoover", "bussi", "mtk"]


def read(path):
    with open(path, "rb") as f:
        return f.read()


@pytest.mark.parametrize("method", METHODS)
def test_python_continues_bit_for_bit(method, tmp_path):
    with partikum.Simulation("periodic liquid", N=400, seed=3) as sim:
        sim.run(60)
        sim.method = method
        sim.run(30)
        assert sim.checkpoint("middle.ck") == "middle.ck"
        sim.run(90)
        sim.checkpoint("straight.ck")
        straight = sim.record(60)
        straight.save("straight")
    with partikum.Simulation(checkpoint="middle.ck") as sim:
        assert sim.method == partikum.METHODS[partikum._simulation._method_number(method)]
        sim.run(90)
        sim.checkpoint("resumed.ck")
        resumed = sim.record(60)
        resumed.save("resumed")
    assert read("straight.ck") == read("resumed.ck")
    assert repr(resumed.stats) == repr(straight.stats)  # exact, NaN included
    assert read("straight.txt") == read("resumed.txt") and read("straight.csv") == read("resumed.csv")


def test_runner_continues_a_recording_and_python_reads_its_checkpoint(tmp_path):
    """--checkpoint during --record, then --resume: the protocol of the
    uninterrupted recording; Python continues the same checkpoint alike."""
    args = ["-Z7", "-I10", "-N200", "--method=12", "--record", "--include=both"]
    for d in ("straight", "runner", "python"):
        (tmp_path / d).mkdir()
    run_batch(args + ["--frames=300"], tmp_path / "straight")
    run_batch(args + ["--frames=170", "--checkpoint=c.ck"], tmp_path / "runner")
    os.replace(tmp_path / "runner" / "c.ck", tmp_path / "c.ck")
    assert files_of(tmp_path / "runner") == {}  # the recording goes on in the checkpoint
    run_batch(["--resume=../c.ck", "--frames=130"], tmp_path / "runner")
    os.chdir(tmp_path / "python")
    with partikum.Simulation(checkpoint="../c.ck") as sim:
        sim.record(130, include="both").save()
    straight = files_of(tmp_path / "straight")
    assert set(straight) == {"partikum.txt", "partikum.csv", "partikum-CP1.csv", "partikum-RDF1.csv"}
    assert files_of(tmp_path / "runner") == straight
    assert files_of(tmp_path / "python") == straight


def damaged(data):
    head, _, body = data.partition(b"\n\n")
    return {
        "not a checkpoint": b"300 0 0 1 20 # a .sim file\n",
        "empty": b"",
        "other format": data.replace(b"checkpoint 1\n", b"checkpoint 7\n", 1),
        "other build": data.replace(b"\nlayout ", b"\nlayout 1", 1),
        "cut": data[:-100],
        "trailing bytes": data + b"x",
        "one bit flipped": head + b"\n\n" + body[:50] + bytes([body[50] ^ 4]) + body[51:],
        "head without the blank line": head + b"\n" + body,
    }


def test_damaged_checkpoints_are_refused(tmp_path):
    with partikum.Simulation(N=50, seed=2) as sim:
        sim.run(5)
        good = read(sim.checkpoint("good.ck"))
    for case, data in damaged(good).items():
        with open("bad.ck", "wb") as f:
            f.write(data)
        with pytest.raises(partikum.SimFileError):
            partikum.Simulation(checkpoint="bad.ck")
        assert partikum.current() is None, case
        done = __import__("subprocess").run([BATCH, "--resume=bad.ck", "--frames=1"], capture_output=True, text=True)
        assert done.returncode == 2 and "cannot resume" in done.stderr, (case, done.stderr)
    partikum.Simulation(checkpoint="good.ck").close()  # the good one still reads


BAD = {
    "with a system": (lambda: partikum.Simulation(3, checkpoint="good.ck"), ValueError),
    "with N": (lambda: partikum.Simulation(N=5, checkpoint="good.ck"), ValueError),
    "with a seed": (lambda: partikum.Simulation(seed=5, checkpoint="good.ck"), ValueError),
    "missing": (lambda: partikum.Simulation(checkpoint="missing.ck"), FileNotFoundError),
    "NUL in the path": (lambda: partikum.Simulation(checkpoint="good.ck\x00x"), ValueError),
}


@pytest.mark.parametrize("case", BAD)
def test_bad_resume_arguments(case):
    with partikum.Simulation(N=20) as sim:
        sim.checkpoint("good.ck")
    make, error = BAD[case]
    with pytest.raises(error):
        make()


def test_runner_resume_refuses_a_second_system(tmp_path):
    run_batch(["-Z1", "-N30", "--frames=3", "--checkpoint=c.ck"], tmp_path)
    for extra in (["-I3"], ["-N40"], ["x.sim"]):
        done = __import__("subprocess").run([BATCH, "--resume=c.ck"] + extra, cwd=tmp_path, capture_output=True,
                                            text=True)
        assert done.returncode == 4 and "--resume" in done.stderr
