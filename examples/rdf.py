#!/usr/bin/python3
"""Lab: the radial distribution function g(r) of gas, liquid and crystal.

Three states of the same disks: a dilute gas (the periodic liquid kept at
rho = 0.05, T = 1.0 by Metropolis: "method=2" stops the prepared system's
switch to the barostat), the periodic liquid at T = 0.7 and the periodic
crystal at T = 0.3 as prepared (under the barostat at P = 0.5 after a short
Monte Carlo start), each equilibrated, then the RDF recorded over the
blocks. The gas's g(r) has one small peak at the potential's minimum and is
1 beyond it; the liquid's decays to 1 after a few shells; the crystal's
peaks stand at the neighbour distances of the hexagonal lattice (a, √3 a,
2a, ...).

    /usr/bin/python3 examples/rdf.py            # some seconds
    /usr/bin/python3 examples/rdf.py --short    # a few seconds, rough
    /usr/bin/python3 examples/rdf.py -o g.png   # another file name
"""
# %% Settings
import partikum

SHORT, OUTPUT = partikum.lab_options("rdf.png")  # --short, -o FILE; files unless in a notebook

import matplotlib.pyplot as plt  # noqa: E402

N, EQUILIBRATE, FRAMES = (100, 30, 40) if SHORT else (600, 600, 2000)
# name: (prepared system, start commands)
PHASES = {
    "gas (ρ = 0.05, T = 1.0)": ("periodic liquid", "method=2,T=1.0,rho=0.05"),
    "liquid (T = 0.7)": ("periodic liquid", None),
    "crystal (T = 0.3)": ("periodic crystal", None),
}


# %% One phase: the recorded RDF table (columns r, RDF, cumul) and the box side
def rdf(system, commands):
    with partikum.Simulation(system, N=N, seed=1, commands=commands) as sim:
        sim.show = partikum.Show.RDF
        rec = sim.record(FRAMES, include="dp", equilibrate=EQUILIBRATE)
        return rec.distribution, sim.L


tables = partikum.scan(lambda phase: rdf(*PHASES[phase]), list(PHASES))

# %% The picture
fig, ax = plt.subplots(figsize=(6, 4.5))
rmax = 8
for phase, (table, L) in zip(PHASES, tables):
    rmax = min(rmax, L / 2)  # beyond half the box a periodic g(r) counts images
    ax.plot(table["r"], table["RDF"], lw=1.2, label=phase)
ax.axhline(1, color="k", lw=0.8, ls="--")
ax.set_xlim(0, rmax)
ax.set_xlabel("r  [σ]")
ax.set_ylabel("g(r)")
ax.set_title(f"radial distribution function, N = {N}")
ax.legend()
fig.tight_layout()
fig.savefig(OUTPUT, dpi=120)
print(f"written: {OUTPUT}")
