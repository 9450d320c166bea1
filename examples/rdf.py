#!/usr/bin/python3
"""The radial distribution function g(r) of the periodic liquid and the crystal.

Both prepared systems as the Prepare menu builds them (the liquid at
T = 0.7, the crystal at T = 0.3, both under the barostat at P = 0.5 after a
short Monte Carlo start), equilibrated, then the RDF recorded over the
blocks. The liquid's g(r) decays to 1 after a few shells; the crystal's
peaks stand at the neighbour distances of the hexagonal lattice (a, √3 a,
2a, ...). The picture is saved as a PNG file.

    /usr/bin/python3 examples/rdf.py              # some seconds
    /usr/bin/python3 examples/rdf.py --short      # a few seconds, rough
    /usr/bin/python3 examples/rdf.py -o g.png     # another file name

Run it from the top of the source tree after `make test` with
PYTHONPATH=build/python, or anywhere once partikum is installed.
"""
import argparse

import matplotlib

matplotlib.use("Agg")  # a file, no window
import matplotlib.pyplot as plt

import partikum


def rdf(system, N, equilibrate, frames):
    """The recorded RDF table (columns r, RDF, cumul) and the box side."""
    with partikum.Simulation(system, N=N, seed=1) as sim:
        sim["show"] = 7  # Show menu: radial distribution function
        rec = sim.record(frames, include="dp", equilibrate=equilibrate)
        return rec.distribution, sim.L


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--short", action="store_true", help="a quick rough run (for tests)")
    ap.add_argument("-o", "--output", default="rdf.png", help="the PNG file to write")
    args = ap.parse_args()
    N, equilibrate, frames = (100, 30, 40) if args.short else (600, 600, 2000)

    fig, ax = plt.subplots(figsize=(6, 4.5))
    rmax = 8
    for system in ("periodic liquid", "periodic crystal"):
        table, L = rdf(system, N, equilibrate, frames)
        rmax = min(rmax, L / 2)  # beyond half the box a periodic g(r) counts images
        ax.plot(table["r"], table["RDF"], lw=1.2, label=system)
    ax.axhline(1, color="k", lw=0.8, ls="--")
    ax.set_xlim(0, rmax)
    ax.set_xlabel("r  [σ]")
    ax.set_ylabel("g(r)")
    ax.set_title(f"radial distribution function, N = {N}")
    ax.legend()
    fig.tight_layout()
    fig.savefig(args.output, dpi=120)
    print(f"written: {args.output}")


if __name__ == "__main__":
    main()
