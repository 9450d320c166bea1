#!/usr/bin/python3
"""Lab: the speed distribution of molecular dynamics against Maxwell-Boltzmann.

The periodic liquid under the Bussi CSVR thermostat; the Show menu's speed
distribution (partikum.Show.SPEED) recorded over the blocks. In two
dimensions the Maxwell-Boltzmann density of the speed v at temperature T
(mass 1, k = 1) is

    P(v) = (v / T) exp(-v² / 2T),

whatever the interactions: the velocities of a classical system in
equilibrium are independent of the positions. The measured histogram lies
on the curve at the recorded kinetic temperature.

    /usr/bin/python3 examples/speed_distribution.py           # some seconds
    /usr/bin/python3 examples/speed_distribution.py --short   # a few seconds, rough
"""
# %% Settings
import partikum

SHORT, OUTPUT = partikum.lab_options("speed_distribution.png")  # --short, -o FILE; files unless in a notebook

import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

N, EQUILIBRATE, FRAMES = (100, 100, 60) if SHORT else (1000, 400, 3000)

# %% The recording
with partikum.Simulation("periodic liquid", N=N, seed=4) as sim:
    sim.run(EQUILIBRATE)  # the prepared Monte Carlo start, then MD
    sim.method = "bussi"
    sim.show = partikum.Show.SPEED
    rec = sim.record(FRAMES, include="dp", equilibrate=EQUILIBRATE // 2)
table = rec.distribution  # columns v, SPD (the density P(v)), cumul (its integral)
Tkin, dT = rec.stats["Tkin"]
print(f"Tkin = {Tkin:.4f} ± {dT:.2g}")

# %% Against Maxwell-Boltzmann
v = table["v"].to_numpy()
mb = v / Tkin * np.exp(-v * v / (2 * Tkin))
shown = v < 4 * np.sqrt(Tkin)
fig, ax = plt.subplots(figsize=(6, 4.5))
ax.plot(v[shown], table["SPD"][shown], lw=1.2, label=f"MD, Bussi CSVR, N = {N}")
ax.plot(v[shown], mb[shown], "k--", lw=1, label=f"Maxwell–Boltzmann, T = {Tkin:.3f}")
ax.set_xlabel("speed v  [(ε/m)^½]")
ax.set_ylabel("P(v)")
ax.set_title("speed distribution")
ax.legend()
fig.tight_layout()
fig.savefig(OUTPUT, dpi=120)
print(f"largest difference from the curve: {np.max(np.abs(table['SPD'][shown] - mb[shown])):.3g}")
print(f"written: {OUTPUT}")
