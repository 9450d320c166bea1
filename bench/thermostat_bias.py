#!/usr/bin/python3
"""Thermostat bias at the automatic time step (not part of CI; minutes).

    /usr/bin/python3 bench/thermostat_bias.py [--batch build/partikum-batch]
        [--seeds 5] [--seed0 0] [--frames 20000] [--jobs 6] [--methods 7,8,9] [--dt 0]
        [--states 0.73:0.7:300,0.5:1.0:1000,0.2:3.0:1000]

A periodic Lennard-Jones fluid (c = 4) at each state (rho:T:N). Every seed
runs independently: an equilibration of 400 frames with the method under test
from the gas, saved, then a recorded run of --frames frames from that file
(the method and velocities as saved, so nothing is reset in between). Each run
gives its averages of Tkin, Epot/N and Pvir from the statistics of the
runner; the table shows, per state and method, the mean over the seeds with
the standard error of that mean (from the spread of the seeds, not from the
block errors), the deviation from the reference row and the simulated time per
second of wall-clock time (median over the seeds, the recorded run alone).

References: the same with --methods 10 (Bussi CSVR) or 6 (Nose-Hoover) and
--dt 0.005; --dt sets a fixed step for every method (0 = automatic).
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

NAMES = {6: "Nose-Hoover", 7: "Andersen", 8: "Maxwell-Boltzmann", 9: "Langevin", 10: "Bussi CSVR"}


def run(batch, args, cwd):
    t0 = time.perf_counter()
    out = subprocess.run([batch] + args, cwd=cwd, capture_output=True, text=True, check=True).stdout
    return out, time.perf_counter() - t0


def stat(text, name):
    m = re.search(r"^%s = (\S+)" % re.escape(name), text, re.M)
    return float(m.group(1)) if m else float("nan")


def one(batch, rho, T, N, method, dt, seed, frames):
    with tempfile.TemporaryDirectory() as d:
        common = "bc=2,rho=%g,T=%g,speed=20,block=20" % (rho, T)
        if dt > 0:
            common += ",dt=%g" % dt
        run(batch, ["-I0", "-N%d" % N, "-Z%d" % (1000 + seed), "-P" + common,
                    "--method=%d" % method, "--frames=400", "--save=eq.sim"], d)
        out, wall = run(batch, ["-Z%d" % (5000 + seed), "-P" + common, "eq.sim",
                                "--frames=%d" % frames, "--record"], d)
    lines = [l.split() for l in out.splitlines() if re.match(r"^\s+\d+\.\d+\s+\d+\s", l)]
    simtime = float(lines[-1][0]) - float(lines[0][0]) if len(lines) > 1 else float("nan")
    return (stat(out, "Tkin"), stat(out, "Epot") / N, stat(out, "Pvir"), simtime / wall * len(lines) / max(len(lines) - 1, 1))


def mean_se(xs):
    m = statistics.fmean(xs)
    se = statistics.stdev(xs) / len(xs) ** 0.5 if len(xs) > 1 else float("nan")
    return m, se


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--batch", default="build/partikum-batch")
    ap.add_argument("--seeds", type=int, default=5)
    ap.add_argument("--seed0", type=int, default=0, help="first seed (other seeds: other runs)")
    ap.add_argument("--frames", type=int, default=20000)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--methods", default="7,8,9")
    ap.add_argument("--dt", type=float, default=0)
    ap.add_argument("--states", default="0.73:0.7:300,0.5:1.0:1000,0.2:3.0:1000")
    a = ap.parse_args()
    batch = os.path.realpath(a.batch)
    states = [tuple(float(x) for x in s.split(":")) for s in a.states.split(",")]
    methods = [int(m) for m in a.methods.split(",")]
    jobs = [(rho, T, int(N), m, s) for (rho, T, N) in states for m in methods for s in range(a.seed0, a.seed0 + a.seeds)]
    with ThreadPoolExecutor(a.jobs) as pool:
        res = list(pool.map(lambda j: one(batch, j[0], j[1], j[2], j[3], a.dt, j[4], a.frames), jobs))
    table = {}
    for j, r in zip(jobs, res):
        table.setdefault(j[:4], []).append(r)
    print("%-5s %-4s %-5s %-18s %-18s %-20s %-18s %s" % ("rho", "T", "N", "method", "Tkin", "Epot/N", "P", "simtime/s"))
    for key, rs in table.items():
        rho, T, N, m = key
        cols = []
        for k in range(3):
            mu, se = mean_se([r[k] for r in rs])
            cols.append("%.5f +- %.5f" % (mu, se))
        speed = statistics.median(r[3] for r in rs)
        print("%-5g %-4g %-5d %-18s %-18s %-20s %-18s %.0f" % (rho, T, N, NAMES.get(m, str(m)), cols[0], cols[1], cols[2], speed))
    sys.stdout.flush()


if __name__ == "__main__":
    main()
