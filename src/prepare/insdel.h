// Changing the number of particles while the simulation runs.
#pragma once

#include "model/state.h"

namespace partikum {

// Sets the number of particles to n rounded to the nearest integer, clamped
// to 1..Nlimit. Surplus particles are removed uniformly at random; new ones are
// inserted at random places away from the others (the exclusion distance
// shrinks with every failed attempt, so insertion always ends) with
// Maxwell-Boltzmann velocities at T. The caller rescales the box afterwards.
void insdel(double n);

}  // namespace partikum
