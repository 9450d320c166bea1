"""The Python module over the core: the same frames, recordings and files as
partikum-batch, the particles in and out, one simulation per process, and
bad arguments refused with the named exceptions."""

import gc
import math
import os
import shutil
import warnings

import numpy as np
import pytest

import partikum
from conftest import files_of, run_batch

# Each case: partikum-batch arguments, and the same run from Python:
# Simulation keywords, attributes set before recording (in the order the
# runner applies its options), record keywords.
SAME_FILES = {
    "periodic liquid, RDF and profile as CSV": (
        ["-Z7", "-I10", "-N200", "-Pshow=7", "--frames=300", "--record", "--include=both"],
        dict(system=10, N=200, seed=7, commands="show=7"),
        {},
        dict(frames=300, include="both"),
    ),
    "vapour-liquid, tables in the protocol, decimal comma": (
        ["-Z3", "-I3", "-N150", "--frames=120", "--record", "--include=dp", "--no-csv", "--comma"],
        dict(system="vapour-liquid", N=150, seed=3),
        dict(csv=False, comma=True),
        dict(frames=120, include="dp"),
    ),
    "periodic crystal equilibrated past its switch to MD": (
        ["-Z4", "-I15", "-N120", "--equilibrate=60", "--frames=100", "--record"],
        dict(system="periodic crystal", N=120, seed=4),
        {},
        dict(frames=100, equilibrate=60),
    ),
    "periodic liquid on the threaded pair loops": (
        ["-Z6", "-I10", "-N400", "--threads=3", "--frames=100", "--record"],
        dict(system=10, N=400, seed=6, threads=3),
        {},
        dict(frames=100),
    ),
    "gas, protocol name, Method menu and walls": (
        ["-Z5", "-N120", "-Orun", "--method=4", "--walls=5", "--frames=150", "--record", "--include=cp"],
        dict(N=120, seed=5, name="run"),
        dict(method=4, walls=5),
        dict(frames=150, include="cp"),
    ),
}


@pytest.mark.parametrize("case", SAME_FILES)
def test_protocol_files_are_those_of_the_runner(case, tmp_path):
    """The same seed and arguments: byte-identical protocol, CSV and table
    files, and the runner's statistics text."""
    args, start, settings, record = SAME_FILES[case]
    (tmp_path / "batch").mkdir()
    (tmp_path / "py").mkdir()
    out = run_batch(args, tmp_path / "batch")
    os.chdir(tmp_path / "py")
    with partikum.Simulation(**start) as sim:
        for key, value in settings.items():
            setattr(sim, key, value)
        rec = sim.record(**record)
        written = rec.save()
    expected = files_of(tmp_path / "batch")
    assert sorted(written) == sorted(expected)
    assert files_of(tmp_path / "py") == expected
    assert out.endswith(rec.text)


def test_start_file_and_saved_configuration_are_those_of_the_runner(tmp_path):
    """From a .sim file: the recording and the configuration written after it."""
    with partikum.Simulation("periodic liquid", N=80, seed=1) as sim:
        sim.run(30)
        sim.save("start.sim")
    for d in ("batch", "py"):
        (tmp_path / d).mkdir()
        shutil.copy("start.sim", tmp_path / d)
    run_batch(["-Z2", "start.sim", "--frames=100", "--record", "--save=end.sim"], tmp_path / "batch")
    os.chdir(tmp_path / "py")
    with partikum.Simulation(file="start.sim", seed=2) as sim:
        sim.record(100).save()
        sim.save("end.sim")
    assert files_of(tmp_path / "py") == files_of(tmp_path / "batch")


def protocol_lines(stats, msd_time):
    """The statistics lines of the protocol from a stats dict."""
    lines = []
    for name, (mean, se) in stats.items():
        line = f"{name} = {mean:g}"
        if name in msd_time:
            line += f" at {msd_time[name]:g} (last time)"
        elif not math.isnan(se):
            line += f" ± {se:.3g}"
            if abs(mean) > abs(se):
                line += f" ({100 * abs(se / mean):.3g} %)"
        lines.append(line)
    return lines


def test_metropolis_stats_are_those_of_the_runner(tmp_path):
    """Metropolis MC of the periodic liquid: every mean and standard error
    of stats is the number the runner prints (there to six and three digits)."""
    out = run_batch(["-Z5", "-I10", "-N100", "-Pmethod=2", "--frames=200", "--record"], tmp_path)
    runner = out.split("quantity = average ± standard error (relative standard error)\n")[1].splitlines()
    with partikum.Simulation("periodic liquid", N=100, seed=5) as sim:
        sim["method"] = 2
        assert sim.method == "MC/NVT/Metropolis"
        rec = sim.record(200)
    assert set(rec.stats) >= {"Epot", "Etot", "Pvir", "Tbag", "V", "Z"}
    quantities = {k: v for k, v in rec.stats.items() if k not in ("Cv/N", "Cp/N")}
    assert protocol_lines(quantities, rec.msd_time) == runner
    # the heat capacity: the protocol's line, and its numbers in stats
    with open(tmp_path / "partikum.txt", encoding="utf-8") as f:
        assert rec.heatcap_text.startswith("Cv/N = ") and "\n" + rec.heatcap_text + "\n" in f.read()
    cv, err = rec.stats["Cv/N"]
    assert rec.heatcap_text.startswith(f"Cv/N = {cv:.4g} ± {err:.2g}")
    assert rec.nblocks == 20 and len(rec.blocks) == 20
    # the blocks are the values the registry averaged
    assert rec.blocks["Epot"].mean() == pytest.approx(rec.stats["Epot"][0], rel=1e-12)
    se = rec.blocks["Pvir"].std(ddof=1) / math.sqrt(20)
    assert se == pytest.approx(rec.stats["Pvir"][1], rel=1e-9)


def test_positions_round_trip():
    """positions -> set_positions is exact; save -> load keeps five decimals."""
    with partikum.Simulation("periodic liquid", N=100, seed=3, commands="method=2") as sim:
        sim.run(20)  # Metropolis NVT: the box stays
        L = sim.L
        p = (sim.positions + 0.37) % L
        v = sim.velocities * 0.5
        sim.set_positions(p, v)
        np.testing.assert_array_equal(sim.positions, p)
        np.testing.assert_array_equal(sim.velocities, v)
        copy = sim.positions
        copy[0] = -1  # a copy: the simulation keeps its own
        assert sim.positions[0, 0] == p[0, 0]

        sim.save("p.sim")
        sim.set_positions(np.random.default_rng(1).uniform(0, L, (100, 2)))
        sim.load("p.sim")
        assert sim.N == 100 and sim.L == pytest.approx(L, rel=1e-5)  # six digits in the file
        L = sim.L
        np.testing.assert_allclose(sim.positions, p, atol=5e-6)
        np.testing.assert_allclose(sim.velocities, v, atol=5e-6)

        # another count of particles becomes N and stays over frames
        sim.set_positions(p[:40])
        assert sim.N == 40 and sim["N"] == 40
        sim.run(3)
        assert sim.N == 40 and sim.L == pytest.approx(L, rel=1e-12)


BAD_PARTICLES = {
    "not a number": lambda p, L: np.where(np.arange(p.size).reshape(p.shape) == 5, np.nan, p),
    "infinite": lambda p, L: np.where(np.arange(p.size).reshape(p.shape) == 5, np.inf, p),
    "far outside": lambda p, L: p + 3 * L,
    "two at one place": lambda p, L: np.vstack([p[:-1], p[:1]]),
    "three columns": lambda p, L: np.zeros((len(p), 3)),
    "no particle": lambda p, L: np.zeros((0, 2)),
    "too many": lambda p, L: np.zeros((3001, 2)),
}


@pytest.mark.parametrize("case", BAD_PARTICLES)
def test_set_positions_checks_as_a_load(case):
    with partikum.Simulation(N=50, seed=2) as sim:
        before, vbefore = sim.positions, sim.velocities
        with pytest.raises(ValueError):
            sim.set_positions(BAD_PARTICLES[case](before, sim.L))
        with pytest.raises(ValueError, match="velocit"):
            sim.set_positions(before, np.full((50, 2), 1e4))  # beyond the load's bound
        np.testing.assert_array_equal(sim.positions, before)
        np.testing.assert_array_equal(sim.velocities, vbefore)
        assert sim.N == 50


def test_one_simulation_per_process():
    """A second Simulation closes the first with a warning (a notebook cell
    run again); the old object then raises when used."""
    first = partikum.Simulation(N=50, seed=3)
    first["T"] = 0.4
    with pytest.warns(partikum.PartikumWarning, match="was closed"):
        second = partikum.Simulation(N=70)
    assert first.closed and partikum.current() is second
    with pytest.raises(RuntimeError, match="newer"):
        first.run(1)
    assert second.N == 70 and second["T"] != pytest.approx(0.4)  # from the defaults
    second.close()
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        partikum.Simulation().close()  # nothing open: no warning


def test_close_starts_the_next_from_the_defaults():
    """close(), the end of a with block and garbage collection reset the core."""
    fresh = partikum.Simulation(seed=4)
    T0, p0, block0 = fresh["T"], fresh.positions, fresh["block"]
    fresh.close()

    sim = partikum.Simulation(seed=4)
    sim["T"] = 2.5
    sim["block"] = 3
    sim.command("g=0.1,wall=3")
    sim.run(25)
    sim.close()
    sim.close()  # twice is harmless
    with pytest.raises(RuntimeError, match="closed"):
        sim.run(1)
    with pytest.raises(RuntimeError, match="closed"):
        sim["T"]

    again = partikum.Simulation(seed=4)
    assert again["T"] == T0 and again["block"] == block0 and again["g"] == 0 and again.t == 0
    np.testing.assert_array_equal(again.positions, p0)
    again["T"] = 1.5
    del again  # the last reference: garbage collection closes it
    gc.collect()
    assert partikum.current() is None
    with partikum.Simulation(seed=4) as last:
        assert last["T"] == T0


def test_command_language_and_parameters():
    with partikum.Simulation("periodic liquid", N=100, seed=1) as sim:
        line = sim.command("T=0.55,rho=0.6")
        assert line.endswith("T=0.55 ρ=0.6 ")
        assert sim["T"] == pytest.approx(0.55) and sim.T == pytest.approx(0.55)
        sim["tau"] = 2.0
        assert sim["τ"] == pytest.approx(2.0)
        assert sim["speed"] == {"stride": 3, "timer": pytest.approx(1000 / 60)}
        sim["N"] = 1e2 + 20  # a whole number, also as a float
        assert sim["N"] == 120 and isinstance(sim["N"], int)
        assert sim.N == 100  # the slider: particles come at the next frame
        sim.run(1)
        assert sim.N == 120
        sim["T"] = 1000  # clamped as the language does
        assert sim["T"] == pytest.approx(100)
        before = sim.command("dt")
        sim["T"], sim["dt"]  # reading leaves the print line alone
        assert partikum._core.printline() == before

        sim.bc = "slit"
        assert sim.bc == 1
        sim.method = "md/nvt/nose-hoover"  # labels without case, accents and dashes
        assert sim.method == "MD/NVT/Nosé–Hoover"
        sim.method = 10
        assert sim.method == partikum.METHODS[10]
        sim.method = "Monte Carlo  NVT (Metropolis)"  # the menu's entry
        assert sim.method == "MC/NVT/Metropolis"
        sim.walls = 9
        assert sim.walls == 9
        assert sim.name == "partikum"
        sim.name = "other"
        assert sim.name == "other"


BAD_ARGUMENTS = {
    "system number": (lambda: partikum.Simulation(17), ValueError),
    "system name": (lambda: partikum.Simulation("plasma"), ValueError),
    "system type": (lambda: partikum.Simulation(2.5), TypeError),
    "N too small": (lambda: partikum.Simulation(N=0), ValueError),
    "N too large": (lambda: partikum.Simulation(N=100001), ValueError),
    "system and file": (lambda: partikum.Simulation(1, file="a.sim"), ValueError),
    "file not a .sim": (lambda: partikum.Simulation(file="a.txt"), ValueError),
    "file missing": (lambda: partikum.Simulation(file="missing.sim"), FileNotFoundError),
    "file and N": (lambda: partikum.Simulation(file="bad.sim", N=5), ValueError),
    "file not PARTIKUM": (lambda: partikum.Simulation(file="bad.sim"), partikum.SimFileError),
    "start command": (lambda: partikum.Simulation(commands="T=0.5,temperature=1"), ValueError),
    "name too long": (lambda: partikum.Simulation(name="x" * (partikum._core.PROTOCOL_NAME_MAX + 1)), ValueError),
    "seed too large": (lambda: partikum.Simulation(seed=2**40), ValueError),
}


@pytest.mark.parametrize("case", BAD_ARGUMENTS)
def test_bad_start_raises(case):
    with open("bad.sim", "w") as f:
        f.write("300 0 0 1 20 # something else\n")
    make, error = BAD_ARGUMENTS[case]
    with pytest.raises(error):
        make()
    assert partikum.current() is None
    partikum.Simulation().close()  # and the next start is clean


BAD_CALLS = {
    "record frames": (lambda s: s.record(0), ValueError),
    "record include": (lambda s: s.record(10, include="rdf"), ValueError),
    "record equilibrate": (lambda s: s.record(10, equilibrate=-1), ValueError),
    "run frames": (lambda s: s.run(-5), ValueError),
    "unknown command": (lambda s: s.command("temperature=1"), ValueError),
    "command syntax": (lambda s: s.command("T=hot"), ValueError),
    "unknown name": (lambda s: s["temperature"], KeyError),
    "set unknown name": (lambda s: s.__setitem__("temperature", 1), KeyError),
    "value not finite": (lambda s: s.__setitem__("T", float("nan")), ValueError),
    "value not a number": (lambda s: s.__setitem__("T", "hot"), TypeError),
    "method number": (lambda s: s.__setattr__("method", 14), ValueError),
    "method label": (lambda s: s.__setattr__("method", "MD/NVT/Unknown"), ValueError),
    "bc": (lambda s: s.__setattr__("bc", 3), ValueError),
    "walls": (lambda s: s.__setattr__("walls", 16), ValueError),
    "molsize": (lambda s: s.__setattr__("molsize", "huge"), ValueError),
    "load missing": (lambda s: s.load("missing.sim"), FileNotFoundError),
    "load not PARTIKUM": (lambda s: s.load("bad.sim"), partikum.SimFileError),
    "save into no directory": (lambda s: s.save("no/such/dir/x.sim"), OSError),
}


@pytest.mark.parametrize("case", BAD_CALLS)
def test_bad_calls_raise_and_keep_the_state(case):
    with open("bad.sim", "w") as f:
        f.write("not a configuration\n")
    with partikum.Simulation(N=60, seed=9) as sim:
        before, T = sim.positions, sim["T"]
        call, error = BAD_CALLS[case]
        with pytest.raises(error):
            call(sim)
        np.testing.assert_array_equal(sim.positions, before)
        assert sim["T"] == T and sim.N == 60


def test_recording_tables_and_their_life():
    """stats, blocks, profile and distribution of one recording; save only
    while the simulation still holds it."""
    with partikum.Simulation("periodic liquid", N=100, seed=6) as sim:
        sim.run(20)
        rec = sim.record(100, include="both", equilibrate=10)
        assert rec.nblocks == 10 and len(rec.blocks) == 10  # the recording's frames only
        assert list(rec.blocks.columns[:3]) == ["t", "Etot", "Tkin"]
        assert list(rec.blocks.columns[1:]) == [q for q in rec.stats if q not in ("Cv/N", "Cp/N")]
        assert rec.profile.shape == rec.blocks.shape
        np.testing.assert_allclose(rec.profile.to_numpy(), rec.blocks.to_numpy(), rtol=1e-5)
        d = rec.distribution
        assert list(d.columns) == ["r", "RDF", "cumul"] and len(d) == 429
        assert d["r"].iloc[0] == pytest.approx(0.01)
        # 8.6 reaches past the corner of this box (L/sqrt 2): every other particle is counted
        assert sim.L / math.sqrt(2) < 8.58
        assert d["cumul"].iloc[-1] == pytest.approx(sim.N - 1, rel=0.02)
        assert not math.isnan(rec.stats["Epot"][1]) and math.isnan(rec.stats["MSDx"][1])
        assert "Var(Ekin)" in rec.variances and str(rec) == rec.text
        e = rec.errors  # the blocking analysis: it starts from the protocol's error
        assert list(e.columns) == ["mean", "error", "corrected", "s"] and "Epot" in e.index
        assert e.loc["Epot", "error"] == pytest.approx(rec.stats["Epot"][1], rel=1e-9)
        assert e.loc["Epot", "s"] == pytest.approx((e.loc["Epot", "corrected"] / e.loc["Epot", "error"]) ** 2)

        sim.run(1)  # the simulation moves on: the recording has ended unsaved
        with pytest.raises(RuntimeError, match="ended"):
            rec.save()
        assert not os.path.exists("partikum.txt")
        assert rec.stats["Epot"] == rec.stats["Epot"]  # the numbers stay

        rec1 = sim.record(20)
        sim["T"] = 0.6  # a change of a parameter ends it too
        with pytest.raises(RuntimeError, match="ended"):
            rec1.save()

        rec2 = sim.record(20)
        sim.csv, sim.comma = True, False  # options of the save keep it
        assert sim["T"] == pytest.approx(0.6)  # and so does reading
        assert rec2.save("second") == ["second.txt", "second.csv"]
        with pytest.raises(RuntimeError, match="already"):
            rec2.save()
        with warnings.catch_warnings(record=True) as w:
            warnings.simplefilter("always")
            empty = sim.record(5)  # shorter than a block
        assert empty.nblocks == 0 and any("no block" in str(x.message) for x in w)


def test_signals_stop_a_run_between_frames():
    """Ctrl-C (here an alarm whose handler raises) ends run() and record()
    at the end of a block: the frames done are kept, an interrupted
    recording is dropped, and the simulation goes on."""
    import signal

    class Stop(Exception):
        pass

    def stop(signum, frame):
        raise Stop

    old = signal.signal(signal.SIGALRM, stop)
    try:
        with partikum.Simulation(N=60, seed=1) as sim:
            for call in (lambda: sim.run(10**8), lambda: sim.record(10**8)):
                signal.setitimer(signal.ITIMER_REAL, 0.2)
                with pytest.raises(Stop):
                    call()
                assert sim.t > 0
            assert sim._pending is None
            sim.run(2)
            assert sim.record(20).nblocks == 2
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, old)


def test_pictures_and_exports():
    """snapshot and plot draw labelled axes; the exports write their files."""
    import matplotlib

    matplotlib.use("Agg")
    with partikum.Simulation("vapour-liquid", N=100, seed=2) as sim:
        sim.run(5)
        ax = sim.snapshot()
        assert ax.get_xlabel() and ax.get_ylabel()
        assert ax.get_xlim() == (0, sim.L) and ax.get_ylim() == (sim.L, 0)
        assert len(ax.collections[0].get_offsets()) >= sim.N  # the disks (and images across x)
        sim.molsize, sim.colormode = "dot", "y-split"
        ax = sim.snapshot()
        assert sim.colormode == "keep"  # coloured once, as the view does
        colours = {tuple(c) for c in ax.collections[0].get_facecolors()[:, :3].round(3)}
        assert colours == {(0.0, 0.447, 0.698), (0.835, 0.369, 0.0)}  # blue and vermilion halves
        rec = sim.record(30, include="dp")
        fig = rec.plot()
        assert all(a.get_xlabel() and a.get_ylabel() for a in fig.axes)
        fig.savefig("rec.png")
        assert os.path.getsize("rec.png") > 1000
        assert sim.export_ff() == "partikum-ff.csv" and os.path.exists("partikum-ff.csv")
        for path in sim.export_lammps("lmp"):
            assert os.path.getsize(path) > 0
        # decimal commas: the table is separated by ";" so that it reads back
        sim.comma = True
        with open(sim.export_ff("comma")) as f:
            rows = [line.rstrip("\n").split(";") for line in f if not line.startswith("#")]
        assert len(rows) > 10 and all(len(r) == 6 for r in rows)
        assert float(rows[5][0].replace(",", ".")) > 0


def test_help_reads_well():
    import pydoc

    text = pydoc.render_doc(partikum, renderer=pydoc.plaintext)
    for word in ("Simulation(", "Recording", "scan(", "SYSTEMS", "record(", "snapshot("):
        assert word in text
    assert partikum.SYSTEMS[10] == "periodic liquid" and len(partikum.SYSTEMS) == 17
    assert partikum.__version__.count(".") >= 1
    for name in partikum.__all__:
        assert getattr(partikum, name).__doc__ or name.isupper()


def test_steps_stride_progress_and_callback(capsys):
    """run(steps=) is run(frames) at the stride; the callback sees every
    block; the text bar goes to standard error; the same numbers either way."""
    with partikum.Simulation("periodic liquid", N=80, seed=3) as sim:
        sim.stride = 3
        sim.run(steps=60)
        by_steps = sim.positions
    blocks = []
    with partikum.Simulation("periodic liquid", N=80, seed=3) as sim:
        sim.stride = 3
        sim.run(20, progress=True, callback=blocks.append)
        np.testing.assert_array_equal(sim.positions, by_steps)
        assert len(blocks) == 20 // sim.block and {"t", "Epot", "Pvir", "N"} <= set(blocks[0])
        rec = sim.record(steps=30)
        assert rec.nblocks == 1 and rec.stride == 3
    err = capsys.readouterr().err
    assert "run [" in err and "20/20 frames" in err


def test_notebook_view():
    with partikum.Simulation(N=40) as sim:
        sim.run(12)
        page = sim._repr_html_()
        assert page.count("<img src=\"data:image/png;base64,") == 1
        assert "MC/NVT/Metropolis" in page or sim.method in page
        assert "Epot (last block)" in page
    assert "closed" in sim._repr_html_()


def test_reverse_runs_back():
    """NVE reversed retraces its path (leap-frog is time-reversible)."""
    with partikum.Simulation("periodic liquid", N=100, seed=1) as sim:
        sim.run(80)
        sim.method = "nve"
        sim.run(20)
        start = sim.positions
        sim.run(20)
        sim.reverse()
        sim.run(20)
        np.testing.assert_allclose(sim.positions, start, atol=1e-9)
