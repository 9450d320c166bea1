// Changing the number of particles while the simulation runs, and the centre
// of the configuration in the periodic directions.
#pragma once

#include "model/state.h"

namespace partikum {

// Result of cfgcenter(): per direction, half a box away from the circular
// mean of the coordinates, plus L (so it is positive); L in a non-periodic
// direction.
extern vector shift;

// Sets the number of particles to n rounded to the nearest integer, clamped
// to 1..NMAX. Surplus particles are removed uniformly at random; new ones are
// inserted at random places away from the others (the exclusion distance
// shrinks with every failed attempt, so insertion always ends) with
// Maxwell-Boltzmann velocities at T. The caller rescales the box afterwards.
void insdel(double n);

// Computes shift from the positions (circular mean in periodic directions).
void cfgcenter();

}  // namespace partikum
