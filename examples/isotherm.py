#!/usr/bin/python3
"""The isotherm of the two-dimensional Lennard-Jones fluid at T = 0.7.

The virial pressure P against the number density rho, one Metropolis Monte
Carlo simulation of the periodic liquid per density, all densities at once
(one process each) by partikum.scan. Each point is the average of the
recorded blocks with its standard error; the dashed line is the ideal gas
P = rho T. The picture is saved as a PNG file.

    /usr/bin/python3 examples/isotherm.py              # some ten seconds on 8 cores
    /usr/bin/python3 examples/isotherm.py --short      # a few seconds, rough
    /usr/bin/python3 examples/isotherm.py -o p.png     # another file name

Run it from the top of the source tree after `make test` with
PYTHONPATH=build/python, or anywhere once partikum is installed.
"""
import argparse

import matplotlib

matplotlib.use("Agg")  # a file, no window
import matplotlib.pyplot as plt

import partikum

T = 0.7
DENSITIES = [0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.75, 0.8]


def pressure(rho, N, equilibrate, frames):
    """(mean, standard error) of the virial pressure at density rho."""
    # method=2 among the start commands: Metropolis from the start, without
    # the prepared system's switch to molecular dynamics.
    with partikum.Simulation("periodic liquid", N=N, seed=1, commands="method=2") as sim:
        sim["T"] = T
        sim["rho"] = rho
        rec = sim.record(frames, equilibrate=equilibrate)
        return rec.stats["Pvir"]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--short", action="store_true", help="a quick rough run (for tests)")
    ap.add_argument("-o", "--output", default="isotherm.png", help="the PNG file to write")
    args = ap.parse_args()
    if args.short:
        densities, N, equilibrate, frames = DENSITIES[::4], 60, 20, 60
    else:
        densities, N, equilibrate, frames = DENSITIES, 400, 1000, 3000

    results = partikum.scan(lambda rho: pressure(rho, N, equilibrate, frames), densities)
    P = [mean for mean, se in results]
    err = [se for mean, se in results]

    fig, ax = plt.subplots(figsize=(6, 4.5))
    ax.errorbar(densities, P, yerr=err, fmt="o-", capsize=3, label=f"Metropolis MC, N = {N}")
    ax.plot([0, max(densities)], [0, max(densities) * T], "k--", lw=1, label="ideal gas  P = ρT")
    ax.set_xlabel("number density ρ  [σ⁻²]")
    ax.set_ylabel("virial pressure P  [ε σ⁻²]")
    ax.set_title(f"2D Lennard-Jones isotherm, T = {T}")
    ax.legend()
    fig.tight_layout()
    fig.savefig(args.output, dpi=120)
    for rho, p, e in zip(densities, P, err):
        print(f"rho = {rho:5.3f}   P = {p:9.5f} ± {e:.2g}")
    print(f"written: {args.output}")


if __name__ == "__main__":
    main()
