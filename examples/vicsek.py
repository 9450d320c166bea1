#!/usr/bin/python3
"""Lab: the Vicsek order parameter against the noise.

Active disks that align their velocity with their neighbours' (the Vicsek
rule of the prepared "vicsek" system, method partikum.Method.VICSEK) and are
kicked by the Langevin thermostat, whose time constant tau sets how strong
the noise is against the alignment: short tau, strong noise. The order
parameter

    phi = | sum_i v_i / |v_i| | / N

is 1 when all disks move one way and about 1/sqrt(N) when their directions
are random. Averaged over the frames of each run, one process per noise
strength, it falls from near 1 at weak noise to the disordered value at
strong noise: the flocking transition.

    /usr/bin/python3 examples/vicsek.py            # a minute or so on 4 cores
    /usr/bin/python3 examples/vicsek.py --short    # a few seconds, rough
"""
# %% Settings
import partikum

SHORT, OUTPUT = partikum.lab_options("vicsek.png")  # --short, -o FILE; files unless in a notebook

import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

if SHORT:
    TAUS, N, EQUILIBRATE, FRAMES = [0.05, 5.0], 100, 50, 20
else:
    TAUS, N, EQUILIBRATE, FRAMES = list(np.geomspace(0.01, 20, 10)), 500, 600, 400


# %% One noise strength: the mean order parameter and its spread
def order(tau):
    with partikum.Simulation("vicsek", N=N, seed=6) as sim:
        sim.tau = tau
        sim.run(EQUILIBRATE)
        phi = []
        for _ in range(FRAMES):
            sim.run(1)
            v = sim.velocities
            speed = np.hypot(v[:, 0], v[:, 1])
            u = v[speed > 0] / speed[speed > 0, None]
            phi.append(np.hypot(*u.sum(axis=0)) / len(u))
        return float(np.mean(phi)), float(np.std(phi))


results = partikum.scan(order, TAUS)
for tau, (phi, spread) in zip(TAUS, results):
    print(f"tau = {tau:7.3f}   noise 1/tau = {1 / tau:7.2f}   phi = {phi:.3f} ± {spread:.2g}")

# %% The picture
noise = 1 / np.array(TAUS)
fig, ax = plt.subplots(figsize=(6, 4.5))
ax.errorbar(noise, [r[0] for r in results], yerr=[r[1] for r in results], fmt="o-", capsize=3)
ax.axhline(1 / np.sqrt(N), color="k", lw=0.8, ls="--", label="random directions, 1/√N")
ax.set_xscale("log")
ax.set_xlabel("noise strength 1/τ")
ax.set_ylabel("order parameter φ")
ax.set_title(f"Vicsek model, N = {N}")
ax.legend()
fig.tight_layout()
fig.savefig(OUTPUT, dpi=120)
print(f"written: {OUTPUT}")
