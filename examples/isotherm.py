#!/usr/bin/python3
"""Lab: the isotherm of the two-dimensional Lennard-Jones fluid at T = 0.7.

The virial pressure P against the number density rho, one Metropolis Monte
Carlo simulation of the periodic liquid per density, all densities at once
(one process each) by partikum.scan. Each point is the average of the
recorded blocks with its standard error; the dashed line is the ideal gas
P = rho T.

T = 0.7 lies below the critical temperature of this potential, so the
isotherm crosses the two-phase region: between the densities of the
coexisting vapour and liquid a finite box holds both phases at once, and
P(rho) there is neither the vapour's nor the liquid's branch (a loop or a
flat stretch that depends on the box), not an equation of state.

    /usr/bin/python3 examples/isotherm.py            # about a minute on 4 cores
    /usr/bin/python3 examples/isotherm.py --short    # a few seconds, rough
    /usr/bin/python3 examples/isotherm.py -o p.png   # another file name

The cells (# %%) run one by one in Jupyter or an editor that knows them.
"""
# %% Settings
import partikum

SHORT, OUTPUT = partikum.lab_options("isotherm.png")  # --short, -o FILE; files unless in a notebook

import matplotlib.pyplot as plt  # noqa: E402

T = 0.7
DENSITIES = [0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.75, 0.8]
if SHORT:
    DENSITIES, N, EQUILIBRATE, FRAMES = DENSITIES[::4], 60, 20, 60
else:
    N, EQUILIBRATE, FRAMES = 400, 1000, 3000


# %% One density: (mean, standard error) of the virial pressure
def pressure(rho):
    # Metropolis from the start, without the prepared system's switch to MD
    with partikum.Simulation("periodic liquid", N=N, seed=1, commands="method=2") as sim:
        sim.T = T
        sim.rho = rho
        rec = sim.record(FRAMES, equilibrate=EQUILIBRATE)
        return rec.stats["Pvir"]


# %% All densities at once, one process each
results = partikum.scan(pressure, DENSITIES)
P = [mean for mean, se in results]
err = [se for mean, se in results]
for rho, p, e in zip(DENSITIES, P, err):
    print(f"rho = {rho:5.3f}   P = {p:9.5f} ± {e:.2g}")

# %% The picture
fig, ax = plt.subplots(figsize=(6, 4.5))
ax.errorbar(DENSITIES, P, yerr=err, fmt="o-", capsize=3, label=f"Metropolis MC, N = {N}")
ax.plot([0, max(DENSITIES)], [0, max(DENSITIES) * T], "k--", lw=1, label="ideal gas  P = ρT")
ax.set_xlabel("number density ρ  [σ⁻²]")
ax.set_ylabel("virial pressure P  [ε σ⁻²]")
ax.set_title(f"2D Lennard-Jones isotherm, T = {T} (below the critical point)")
ax.legend()
fig.tight_layout()
fig.savefig(OUTPUT, dpi=120)
print(f"written: {OUTPUT}")
