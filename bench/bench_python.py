#!/usr/bin/python3
"""Speed of the Python module against the headless runner, and of partikum.scan.

  1. frames: Simulation.run(K) against partikum-batch --frames=K for the same
     system, seed and N (the periodic liquid at N = 3000 by default). The
     runner's own timing line (its loop only, without start-up) against the
     time of run() alone; the best of several repeats of each. Target: the
     module within 5 % of the runner.
  2. scan: the same state points (temperatures of the liquid at density
     0.7, Metropolis) one after another in this process against
     partikum.scan with one process per point. Target: 8 points on 8 cores
     at least 6 times faster than one after another.

    PYTHONPATH=build/python /usr/bin/python3 bench/bench_python.py [options]

Timings are wall-clock: run it on an otherwise idle machine.
"""
import argparse
import os
import re
import resource
import subprocess
import time

import partikum


def runner_seconds(batch, system, N, seed, frames):
    """(wall, cpu) seconds of the runner's frames: the wall time from its own
    timing line (its loop only), the processor time of the whole process less
    that of the same start without frames."""
    def run(k):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        done = subprocess.run(
            [batch, f"-Z{seed}", f"-I{system}", f"-N{N}", f"--frames={k}"],
            capture_output=True, text=True, check=True,
        )
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        return done.stderr, cpu

    err, cpu = run(frames)
    _, cpu0 = run(0)
    wall = float(re.search(r"(\d+) frames in ([0-9.]+) s", err).group(2))
    return wall, cpu - cpu0


def module_seconds(system, N, seed, frames):
    """(wall, cpu) seconds of Simulation.run(frames) alone."""
    with partikum.Simulation(system, N=N, seed=seed) as sim:
        w0, c0 = time.perf_counter(), time.process_time()
        sim.run(frames)
        return time.perf_counter() - w0, time.process_time() - c0


def state_point(T, N=1000, frames=400):
    """One point of a temperature scan: Metropolis at density 0.7 and T (the
    points cost about the same, so the scan's wall time is not that of one
    slow point)."""
    with partikum.Simulation("periodic liquid", N=N, seed=1, commands="method=2,rho=0.7") as sim:
        sim["T"] = T
        return sim.record(frames).stats["Pvir"]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--batch", default=os.path.join(here, "..", "build", "partikum-batch"))
    ap.add_argument("--N", type=int, default=3000)
    ap.add_argument("--frames", type=int, default=2000)
    ap.add_argument("--system", type=int, default=10)
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--points", type=int, default=8)
    ap.add_argument("--scan-frames", type=int, default=1500)
    args = ap.parse_args()

    print(f"1. {args.frames} frames of system {args.system} ({partikum.SYSTEMS[args.system]}), N = {args.N},"
          f" load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    batch, module = [], []
    for _ in range(args.repeat):  # interleaved, so that a change of load hits both
        batch.append(runner_seconds(args.batch, args.system, args.N, 1, args.frames))
        module.append(module_seconds(args.system, args.N, 1, args.frames))
    print(f"   | front end | wall, best of {args.repeat} (s) | processor (s) | all walls (s) |")
    print("   |---|---|---|---|")
    for name, rows in (("partikum-batch", batch), ("Simulation.run", module)):
        print(f"   | {name} | {min(w for w, c in rows):.3f} | {min(c for w, c in rows):.3f} |"
              f" {' '.join(f'{w:.3f}' for w, c in rows)} |")
    wall = min(w for w, c in module) / min(w for w, c in batch)
    cpu = min(c for w, c in module) / min(c for w, c in batch)
    print(f"   module / runner: wall {wall:.3f}, processor {cpu:.3f} (target <= 1.05)")

    temperatures = [0.5 + 0.1 * k for k in range(args.points)]
    print(f"\n2. scan over {args.points} temperatures at density 0.7, N = 1000, {args.scan_frames} recorded frames each,"
          f" load average {os.getloadavg()[0]:.1f}, {len(os.sched_getaffinity(0))} cores available")
    state_point(1.0, N=50, frames=20)  # imports (pandas) before the clock starts
    w0, c0 = time.perf_counter(), time.process_time()
    serial = [state_point(T, frames=args.scan_frames) for T in temperatures]
    ts, cs = time.perf_counter() - w0, time.process_time() - c0
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    w0 = time.perf_counter()
    def timed(T):
        t0 = time.perf_counter()
        return state_point(T, frames=args.scan_frames), time.perf_counter() - t0

    timed_results = partikum.scan(timed, temperatures, processes=args.points)
    tp = time.perf_counter() - w0
    parallel = [r for r, _ in timed_results]
    slowest = max(w for _, w in timed_results)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cp = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    assert parallel == serial, "the scan must give the numbers of the serial runs"
    print("   | | wall (s) | processor (s) |")
    print("   |---|---|---|")
    print(f"   | one after another | {ts:.2f} | {cs:.2f} |")
    print(f"   | scan, {args.points} processes | {tp:.2f} | {cp:.2f} (children) |")
    print(f"   speed-up {ts / tp:.2f} (target >= 6 with {args.points} cores free);"
          f" processor time of the scan / serial {cp / cs:.2f}")
    print(f"   the slowest point took {slowest:.2f} s in its process: the scan's own cost"
          f" (processes, results) is {tp - slowest:.2f} s; with free cores the speed-up is"
          f" one-after-another / slowest point")


if __name__ == "__main__":
    main()
