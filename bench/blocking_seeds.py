#!/usr/bin/python3
"""Honest error bars: block errors and blocking errors against the spread of
independent seeds (not part of CI; about a minute).

    /usr/bin/python3 bench/blocking_seeds.py [--batch build/partikum-batch]
        [--seeds 8] [--frames 30000] [--N 300] [--rho 0.73] [--T 0.7] [--method 10]
        [--jobs 6]

Each seed equilibrates a periodic Lennard-Jones liquid (prepared system 10)
for 2000 frames at the state, saves it, and records --frames frames from that
file with the method (default Bussi CSVR). From every protocol it reads the
average of Epot, Pvir and Tkin, the specified standard error (block length 10)
and the correlation-corrected error of the blocking analysis, and the heat
capacity Cv/N. The table compares the mean errors with the true error of one
recording, the standard deviation of the averages of the seeds (itself
uncertain by about 1/sqrt(2 (seeds - 1)), 27 % for eight seeds).
"""
import argparse
import os
import re
import statistics
import subprocess
import tempfile
from concurrent.futures import ThreadPoolExecutor


def one(a, seed, base):
    wd = os.path.join(base, f"s{seed}")
    os.makedirs(wd)
    common = [f"-Prho={a.rho},T={a.T}", f"--method={a.method}"]
    subprocess.run([a.batch, f"-Z{seed + 1}", "-I10", f"-N{a.N}", *common, "--frames=2000", "--save=eq.sim"],
                   cwd=wd, capture_output=True, check=True)
    subprocess.run([a.batch, "eq.sim", f"-Z{seed + 101}", *common, f"--frames={a.frames}", "--record"],
                   cwd=wd, capture_output=True, check=True)
    text = open(os.path.join(wd, "partikum.txt"), encoding="utf-8").read()
    out = {}
    for q in ("Epot", "Pvir", "Tkin"):
        m = re.search(rf"^{q} = (\S+) ± (\S+)", text, re.M)
        c = re.search(rf"^{q} = \S+ ± (\S+) \(statistical inefficiency (\S+?)[,)]", text, re.M)
        out[q] = (float(m.group(1)), float(m.group(2)), float(c.group(1)), float(c.group(2)))
    cv = re.search(r"^Cv/N = (\S+) ± (\S+)", text, re.M)
    out["Cv"] = (float(cv.group(1)), float(cv.group(2))) if cv else None
    return out


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--batch", default="build/partikum-batch")
    p.add_argument("--seeds", type=int, default=8)
    p.add_argument("--frames", type=int, default=30000)
    p.add_argument("--N", type=int, default=300)
    p.add_argument("--rho", type=float, default=0.73)
    p.add_argument("--T", type=float, default=0.7)
    p.add_argument("--method", type=int, default=10)
    p.add_argument("--jobs", type=int, default=6)
    a = p.parse_args()
    a.batch = os.path.abspath(a.batch)
    with tempfile.TemporaryDirectory() as base, ThreadPoolExecutor(a.jobs) as ex:
        runs = list(ex.map(lambda s: one(a, s, base), range(a.seeds)))
    print(f"{a.seeds} seeds, N={a.N}, rho={a.rho}, T={a.T}, method {a.method}, {a.frames} frames each")
    print(f"{'quantity':9} {'mean':>11} {'seed spread':>12} {'block error':>12} {'ratio':>6} "
          f"{'blocking':>10} {'ratio':>6} {'s':>5}")
    for q in ("Epot", "Pvir", "Tkin"):
        means = [r[q][0] for r in runs]
        spread = statistics.stdev(means)
        naive = statistics.mean(r[q][1] for r in runs)
        corr = statistics.mean(r[q][2] for r in runs)
        s = statistics.mean(r[q][3] for r in runs)
        print(f"{q:9} {statistics.mean(means):11.5g} {spread:12.3g} {naive:12.3g} {spread / naive:6.2f} "
              f"{corr:10.3g} {spread / corr:6.2f} {s:5.2f}")
    cvs = [r["Cv"] for r in runs if r["Cv"]]
    if cvs:
        vals = [c[0] for c in cvs]
        print(f"Cv/N: mean {statistics.mean(vals):.4g}, seed spread {statistics.stdev(vals):.2g}, "
              f"mean blocking error {statistics.mean(c[1] for c in cvs):.2g}")


if __name__ == "__main__":
    main()
