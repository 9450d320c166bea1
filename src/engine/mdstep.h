// One molecular-dynamics step, leap-frog:
//   v(t + dt/2) = v(t - dt/2) + a(t) dt,   r(t + dt) = r(t) + v(t + dt/2) dt
// with a = force (m = 1) from walls, gravity and pairs. The kinetic energy is
// the leap-frog average of the two half steps, (v-^2 + v+^2)/4 per particle.
// Between force and move the method's force-side hook runs (random forces,
// predicted friction), after the kinetic estimators its velocity-side update
// (thermostat, barostat, Vicsek alignment). Positions are not wrapped here.
//
// Pneeded (used by MD_NPT_BERENDSEN; MD_NPT_MTK always) accumulates the virial
// and leaves the pressure tensor of the step in En.Pxx, En.Pyy.
// Precondition: forces set up (setss, setwalls), velocities from MDreset.
#pragma once

namespace partikum {

void MDstep(int Pneeded);

// The forces a at the current positions (walls, gravity, pairs; no thermostat
// or barostat forces), with the virial in En.Pxx, En.Pyy when Pneeded.
// Precondition: nimg and the force field set up.
void MDforces(bool Pneeded);

// Time reversal: turns the motion round so that the following leap-frog steps
// retrace the steps before, to round-off for NVE with a fixed time step:
// v(t - dt/2) becomes -v(t + dt/2) = -(v(t - dt/2) + a(t) dt), the force taken
// at the current positions. Stochastic thermostats and changing time steps
// do not retrace; Monte Carlo and Vicsek velocities are simply negated.
void reverse_velocities();

}  // namespace partikum
