#!/usr/bin/python3
"""Speed of the Python module against the headless runner, and of partikum.scan.

  1. frames: Simulation.run(K) against partikum-batch --frames=K for the same
     system, seed and N (the periodic liquid at N = 3000 by default). The
     runner's own timing line (its loop only, without start-up) against the
     time of run() alone; the best of several repeats of each. Target: the
     module within 5 % of the runner.
  2. scan: the same state points one after another in this process against
     partikum.scan with one process per point. Target: 8 points on 8 cores
     at least 6 times faster than one after another.

    PYTHONPATH=build/python /usr/bin/python3 bench/bench_python.py [options]

Timings are wall-clock: run it on an otherwise idle machine.
"""
import argparse
import os
import re
import subprocess
import time

import partikum


def runner_seconds(batch, system, N, seed, frames):
    """The runner's own time for its frames (from its standard error)."""
    done = subprocess.run(
        [batch, f"-Z{seed}", f"-I{system}", f"-N{N}", f"--frames={frames}"],
        capture_output=True, text=True, check=True,
    )
    m = re.search(r"(\d+) frames in ([0-9.]+) s", done.stderr)
    return float(m.group(2))


def module_seconds(system, N, seed, frames):
    with partikum.Simulation(system, N=N, seed=seed) as sim:
        t0 = time.perf_counter()
        sim.run(frames)
        return time.perf_counter() - t0


def state_point(rho, N=1000, frames=400):
    """One point of an isotherm: Metropolis at T = 0.7 and density rho."""
    with partikum.Simulation("periodic liquid", N=N, seed=1, commands="method=2,T=0.7") as sim:
        sim["rho"] = rho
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
    ap.add_argument("--scan-frames", type=int, default=400)
    args = ap.parse_args()

    print(f"1. {args.frames} frames of system {args.system} ({partikum.SYSTEMS[args.system]}), N = {args.N}")
    batch = [runner_seconds(args.batch, args.system, args.N, 1, args.frames) for _ in range(args.repeat)]
    module = [module_seconds(args.system, args.N, 1, args.frames) for _ in range(args.repeat)]
    b, m = min(batch), min(module)
    print("   | front end | best of %d (s) | all (s) |" % args.repeat)
    print("   |---|---|---|")
    print(f"   | partikum-batch | {b:.3f} | {' '.join(f'{x:.3f}' for x in batch)} |")
    print(f"   | Simulation.run | {m:.3f} | {' '.join(f'{x:.3f}' for x in module)} |")
    print(f"   module / runner = {m / b:.3f} (target <= 1.05)")

    rhos = [0.1 + 0.08 * k for k in range(args.points)]
    print(f"\n2. scan over {args.points} state points, N = 1000, {args.scan_frames} recorded frames each,"
          f" {len(os.sched_getaffinity(0))} cores available")
    state_point(0.5, N=50, frames=20)  # imports (pandas) before the clock starts
    t0 = time.perf_counter()
    serial = [state_point(r, frames=args.scan_frames) for r in rhos]
    ts = time.perf_counter() - t0
    t0 = time.perf_counter()
    parallel = partikum.scan(lambda r: state_point(r, frames=args.scan_frames), rhos, processes=args.points)
    tp = time.perf_counter() - t0
    assert parallel == serial, "the scan must give the numbers of the serial runs"
    print("   | one after another (s) | scan (s) | speed-up |")
    print("   |---|---|---|")
    print(f"   | {ts:.2f} | {tp:.2f} | {ts / tp:.2f} |")
    print(f"   (target >= 6 with {args.points} cores free)")


if __name__ == "__main__":
    main()
