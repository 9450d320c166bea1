"""partikum.scan: one process per value, results in the order of the values,
at most `processes` at once, errors raised in the caller."""

import math
import multiprocessing
import os
import time

import numpy as np
import pytest

import partikum


def short_run(seed):
    """A small simulation of its own in the child: its positions after 5 frames."""
    with partikum.Simulation("periodic liquid", N=40, seed=seed) as sim:
        sim.run(5)
        return sim.positions


def test_results_in_the_order_of_the_values():
    """Each child runs its own Simulation; the results are those of the same
    runs one after another here, in the order of the values."""
    seeds = [5, 2, 9, 1]
    results = partikum.scan(short_run, seeds, processes=2)
    assert len(results) == len(seeds)
    for seed, got in zip(seeds, results):
        np.testing.assert_array_equal(got, short_run(seed))
    assert partikum.scan(lambda x: x * x, [3, 1, 2]) == [9, 1, 4]
    assert partikum.scan(abs, []) == []


def test_recordings_come_back_whole():
    """A Recording returned by the function arrives with its numbers and tables."""
    def record(seed):
        with partikum.Simulation(N=40, seed=seed) as sim:
            return sim.record(30)

    recs = partikum.scan(record, [1, 2])
    assert [r.nblocks for r in recs] == [3, 3]
    assert recs[0].stats["Epot"] != recs[1].stats["Epot"]
    assert list(recs[0].blocks.columns) == ["t"] + [q for q in recs[0].stats if q not in ("Cv/N", "Cp/N")]
    with pytest.raises(RuntimeError):
        recs[0].save()  # its simulation stayed in the child


def test_processes_run_at_once_and_no_more():
    """Three children meet at a barrier (only possible if they run at the
    same time); with processes=2 no more than two ever run together."""
    ctx = multiprocessing.get_context("fork")
    barrier = ctx.Barrier(3, timeout=60)

    def meet(i):
        barrier.wait()  # BrokenBarrierError unless all three run at once
        return os.getpid()

    pids = partikum.scan(meet, range(3), processes=3)
    assert len(set(pids)) == 3 and os.getpid() not in pids

    running, highest = ctx.Value("i", 0), ctx.Value("i", 0)

    def count(i):
        with running.get_lock():
            running.value += 1
            highest.value = max(highest.value, running.value)
        time.sleep(0.3)  # long beside the start of a process, even on a busy machine
        with running.get_lock():
            running.value -= 1
        return i

    assert partikum.scan(count, range(6), processes=2) == list(range(6))
    assert highest.value == 2


def test_a_simulation_open_here_stays_ours():
    """The children start clean beside an open Simulation of the caller."""
    with partikum.Simulation(N=30, seed=3) as sim:
        sim.run(2)
        before = sim.positions
        assert len(partikum.scan(short_run, [1, 2])) == 2
        np.testing.assert_array_equal(sim.positions, before)
        sim.run(1)


def test_errors_come_back():
    def fail(x):
        if x == 2:
            raise ValueError(f"no state point {x}")
        return x

    with pytest.raises(ValueError, match="no state point 2") as info:
        partikum.scan(fail, [1, 2, 3])
    assert any("values[1]" in note for note in info.value.__notes__)

    def die(x):
        os._exit(3)

    with pytest.raises(partikum.ScanError, match="exit code 3"):
        partikum.scan(die, [1])
    with pytest.raises(ValueError):
        partikum.scan(abs, [1], processes=0)


def test_spawn_context():
    """With "spawn" the function must be importable: a library function is."""
    assert partikum.scan(math.sqrt, [4.0, 9.0], context="spawn") == [2.0, 3.0]
