#!/usr/bin/python3
"""Lab: vapour-liquid coexistence from the density profiles of a slab.

The prepared "slab" system: a band of liquid across a periodic box, with
its vapour above and below. Molecular dynamics
(Bussi CSVR) at a few temperatures below the critical point, one process
each; the vertical density profile rho(y) (partikum.Show.VERTICAL_PROFILE)
is recorded over the blocks. Its plateau in the middle is the liquid's
density, the plateau far from it (half a box away) the vapour's: the two branches of the coexistence curve, which meet at the
critical point.

    /usr/bin/python3 examples/coexistence.py            # a few minutes on 4 cores
    /usr/bin/python3 examples/coexistence.py --short    # a few seconds, rough
"""
# %% Settings
import partikum

SHORT, OUTPUT = partikum.lab_options("coexistence.png")  # --short, -o FILE; files unless in a notebook

import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

if SHORT:
    TEMPERATURES, N, EQUILIBRATE, FRAMES = [0.5], 150, 100, 100
else:
    TEMPERATURES, N, EQUILIBRATE, FRAMES = [0.45, 0.50, 0.55, 0.60, 0.65, 0.70], 800, 2000, 6000


# %% One temperature: the profile and the two densities
def profile(T):
    with partikum.Simulation("slab", N=N, seed=5, commands=f"T={T:.6g},g=0") as sim:
        sim.run(EQUILIBRATE)  # the prepared Monte Carlo start, then MD
        sim.method = "bussi"
        sim.show = partikum.Show.VERTICAL_PROFILE
        rec = sim.record(FRAMES, include="dp", equilibrate=EQUILIBRATE // 2)
        table = rec.distribution
        # y runs over the periodic box with the slab's centre at 0 (the
        # profile follows the centre of mass, so the slab does not smear out)
        y, rho = table["y"].to_numpy(), table["VDP"].to_numpy()
        side = sim.L
        liquid = rho[np.abs(y) < side / 10].mean()
        vapour = rho[np.abs(y) > 0.4 * side].mean()
        return y, rho, liquid, vapour

results = partikum.scan(profile, TEMPERATURES)
for T, (_, _, liquid, vapour) in zip(TEMPERATURES, results):
    print(f"T = {T:4.2f}   liquid rho = {liquid:6.4f}   vapour rho = {vapour:6.4f}")

# %% The profiles and the coexistence curve
fig, (a1, a2) = plt.subplots(1, 2, figsize=(10, 4.2))
for T, (y, rho, _, _) in zip(TEMPERATURES, results):
    a1.plot(y, rho, lw=1, label=f"T = {T}")
a1.set_xlabel("y  [σ]")
a1.set_ylabel("ρ(y)  [σ⁻²]")
a1.set_title(f"slab, N = {N}: vertical density profiles")
a1.legend(fontsize="small")
liq = [r[2] for r in results]
vap = [r[3] for r in results]
a2.plot(vap, TEMPERATURES, "o-", label="vapour")
a2.plot(liq, TEMPERATURES, "s-", label="liquid")
a2.set_xlabel("density ρ  [σ⁻²]")
a2.set_ylabel("temperature T")
a2.set_title("coexisting densities")
a2.legend()
fig.tight_layout()
fig.savefig(OUTPUT, dpi=120)
print(f"written: {OUTPUT}")
