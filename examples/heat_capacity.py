#!/usr/bin/python3
"""Lab: the heat capacity Cv/N from energy fluctuations against dE/dT.

Canonical molecular dynamics (Bussi CSVR) of the periodic liquid at
rho = 0.4 and a row of temperatures above the critical point, one process
each. The density must stay the same in every run: the prepared system
would switch to the barostat after its Monte Carlo start, so "method=2"
among the start commands keeps Metropolis (at the density slider's value)
until the Bussi thermostat takes over. Every recording gives two
independent routes to the heat capacity per particle:

  * the fluctuations of one run, Cv/N = Var(Etot) / (N T²), as the protocol
    reports it (with its blocking error), and
  * the slope of the mean energy over the temperatures, (1/N) dE/dT, by
    central differences between neighbouring runs.

In the canonical ensemble they are one quantity (the fluctuation-
dissipation relation), so they agree within their errors; near the critical
point both grow and the runs must be longer to show it.

    /usr/bin/python3 examples/heat_capacity.py            # a minute or two on 4 cores
    /usr/bin/python3 examples/heat_capacity.py --short    # a few seconds, rough
"""
# %% Settings
import partikum

SHORT, OUTPUT = partikum.lab_options("heat_capacity.png")  # --short, -o FILE; files unless in a notebook

import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

RHO = 0.4
if SHORT:
    TEMPERATURES, N, EQUILIBRATE, FRAMES = [2.0, 2.5, 3.0], 80, 100, 3000
else:
    TEMPERATURES, N, EQUILIBRATE, FRAMES = list(np.arange(1.75, 3.01, 0.25)), 400, 1000, 8000


# %% One temperature: E/N with its error and Cv/N with its error
def measure(T):
    with partikum.Simulation("periodic liquid", N=N, seed=2, commands=f"method=2,rho={RHO},T={T:.6g}") as sim:
        sim.run(EQUILIBRATE)  # Metropolis from the overlapping start, at the density asked for
        sim.method = partikum.Method.BUSSI
        rec = sim.record(FRAMES, equilibrate=EQUILIBRATE // 2)
        e, de = rec.stats["Etot"]
        cv, dcv = rec.stats.get("Cv/N", (float("nan"), float("nan")))
        return e / N, de / N, cv, dcv


rows = np.array(partikum.scan(measure, TEMPERATURES))
T = np.array(TEMPERATURES)
E, dE, Cv, dCv = rows.T
slope = np.gradient(E, T)  # (1/N) dE/dT
for t, c, dc, s in zip(T, Cv, dCv, slope):
    cv = f"{c:6.3f} ± {dc:.2g}" if np.isfinite(c) else "recording too short"
    print(f"T = {t:4.2f}   Cv/N = {cv}   (1/N) dE/dT = {s:6.3f}")

# %% The picture
fig, (a1, a2) = plt.subplots(2, 1, figsize=(6, 6.5), sharex=True)
a1.errorbar(T, E, yerr=dE, fmt="o-", capsize=3)
a1.set_ylabel("E/N  [ε]")
a1.set_title(f"periodic liquid, ρ = {RHO}, N = {N}, Bussi CSVR")
given = np.isfinite(Cv)  # a recording too short for its fluctuations gives no Cv/N
a2.errorbar(T[given], Cv[given], yerr=dCv[given], fmt="o", capsize=3, label="Var(Etot) / (N T²)")
a2.plot(T, slope, "s--", label="(1/N) dE/dT")
a2.axhline(1, color="k", lw=0.8, ls=":", label="ideal gas (kinetic part)")
a2.set_xlabel("temperature T  [ε/k]")
a2.set_ylabel("Cv/N  [k]")
a2.legend()
fig.tight_layout()
fig.savefig(OUTPUT, dpi=120)
print(f"written: {OUTPUT}")
