// Molecular-dynamics thermostats (NVT), as branches of the MD step.
//
// Each uses the set temperature T and the coupling time tau:
//   Berendsen     v *= exp((T - Tk) dt/tau)                   (weak coupling)
//   Nose-Hoover   friction xi' on the predicted full-step velocity,
//                 xi'' = (Tk/T - 1)/tau^2, thermostat mass Q = Nf T tau^2
//   Andersen      each particle redrawn from Maxwell-Boltzmann with
//                 probability dt/tau per step
//   Maxwell       the whole system redrawn once per time tau
//   Langevin      friction 1/(2 tau) and the matching noise, as the exact
//                 Ornstein-Uhlenbeck step of the velocity over dt
//   Bussi (CSVR)  the kinetic energy rescaled to a canonical draw
// Andersen, Maxwell and Langevin act on the full-step velocity
// v(t) = v(t + dt/2) - a dt/2, drawn with the variance T - (a dt/2)^2 per
// component, so that the leap-frog estimator (v-^2 + v+^2)/2 of the step
// averages T, as under the deterministic thermostats (thermostats.cpp).
#pragma once

namespace partikum {

struct archive_s;  // model/archive.h

// Force-side hook (before the leap-frog move): the Nose-Hoover friction; the
// draws of Andersen, Maxwell-Boltzmann and Langevin. Other methods: nothing.
void thermostat_force(int m);
// Velocity-side update (after the kinetic estimators) of Berendsen,
// Nose-Hoover and Bussi.
void thermostat_velocity(int m);

// Random forces a_i += sqrt(T/(tau dt)) (g1, g2) of the Vicsek noise.
void langevin_force();
// Friction v_i *= 1 - dt/(2 tau) of the Vicsek noise.
void langevin_friction();
// Berendsen rescaling of all velocities towards T (also NPT Berendsen), by
// the factor berendsen_factor().
void berendsen_velocity();
double berendsen_factor();
// Full-step velocity of particle i predicted from the last three half steps:
// (5/3) v - (5/6) vlast + (1/6) vllast.
double vpred(double v0, double v1, double v2);
// Friction zeta * vpred on every particle, then the history is shifted.
void friction_predicted(double zeta);

// A chi-square draw with n degrees of freedom: the sum of the squares of n
// standard normal deviates (Bussi's rescaling needs it with n = Nf - 1); for
// large n drawn as twice a gamma deviate of shape n/2, in a few deviates.
double chisquare(int n);

// Back to the static defaults (the Maxwell resampling clock).
void reset_thermostats();

// The thermostats' own state (the Maxwell-Boltzmann countdown), for a checkpoint.
void thermostats_archive(archive_s& a);

}  // namespace partikum
