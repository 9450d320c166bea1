#!/usr/bin/python3
"""Creutz's demon against Metropolis at the same energy (not part of CI).

    /usr/bin/python3 bench/creutz_vs_metropolis.py [--batch build/partikum-batch]
        [--N 300] [--rho 0.73] [--T 0.7] [--frames 4000] [--seeds 4] [--jobs 4]

For each seed: a periodic Lennard-Jones liquid (c = 4) is prepared at T and
saved as liquid.sim; then

    partikum-batch liquid.sim --method=1 --frames=K --record      (Creutz)

gives the demon's "Tbag", "Epot" and "Pvir", and a Metropolis run from the
same file at T = that Tbag (--method=2) gives its "Epot" and "Pvir". Equal
mean potential energies say that the Metropolis run is at the Creutz run's
energy; then Tbag is that run's temperature, and the pressures must agree.
Prints one line per seed and the mean differences with the standard error of
their mean over the seeds.
"""
import argparse
import os
import re
import statistics
import subprocess
import tempfile
from concurrent.futures import ThreadPoolExecutor


def stat(text, name):
    m = re.search(r"^%s = (\S+)" % re.escape(name), text, re.M)
    return float(m.group(1))


def run(batch, args, cwd):
    return subprocess.run([batch] + args, cwd=cwd, capture_output=True, text=True, check=True).stdout


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--batch", default="build/partikum-batch")
    ap.add_argument("--N", type=int, default=300)
    ap.add_argument("--rho", type=float, default=0.73)
    ap.add_argument("--T", type=float, default=0.7)
    ap.add_argument("--frames", type=int, default=4000)
    ap.add_argument("--seeds", type=int, default=4)
    ap.add_argument("--jobs", type=int, default=4)
    a = ap.parse_args()
    batch = os.path.realpath(a.batch)
    def one(s):
        with tempfile.TemporaryDirectory() as d:
            common = "speed=20,block=20"
            run(batch, ["-I0", "-N%d" % a.N, "-Z%d" % (100 + s), "-Pbc=2,rho=%g,T=%g,%s" % (a.rho, a.T, common),
                        "--method=10", "--frames=600", "--save=liquid.sim"], d)
            c = run(batch, ["liquid.sim", "-Z%d" % (200 + s), "-P" + common, "--method=1",
                            "--frames=%d" % a.frames, "--record"], d)
            Tc = stat(c, "Tbag")
            m = run(batch, ["liquid.sim", "-Z%d" % (300 + s), "-P%s,T=%.6f" % (common, Tc), "--method=2",
                            "--frames=%d" % a.frames, "--record"], d)
        return Tc, stat(c, "Epot") / a.N, stat(m, "Epot") / a.N, stat(c, "Pvir"), stat(m, "Pvir")

    with ThreadPoolExecutor(a.jobs) as pool:
        rows = list(pool.map(one, range(a.seeds)))
    dU, dP = [], []
    print("seed  Tbag(Creutz)  Epot/N(Creutz)  Epot/N(Metropolis)  Pvir(Creutz)  Pvir(Metropolis)")
    for s, (Tc, Uc, Um, Pc, Pm) in enumerate(rows):
        print("%4d  %12.5f  %14.5f  %18.5f  %12.5f  %16.5f" % (s, Tc, Uc, Um, Pc, Pm))
        dU.append(Uc - Um)
        dP.append((Pc - Pm) / Pm)
    for name, xs in (("Epot/N(Creutz) - Epot/N(Metropolis)", dU), ("Pvir(Creutz)/Pvir(Metropolis) - 1", dP)):
        se = statistics.stdev(xs) / len(xs) ** 0.5 if len(xs) > 1 else float("nan")
        print("%s = %.5f +- %.5f" % (name, statistics.fmean(xs), se))


if __name__ == "__main__":
    main()
