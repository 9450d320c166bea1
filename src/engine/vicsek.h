// Vicsek active matter inside the MD step.
//
// Every particle moves with speed sqrt(T) along the weighted mean velocity of
// itself (weight c^2) and its neighbours within the cutoff (weight c^2 - r^2),
// is kicked by Langevin noise and friction, and feels the pair forces. The
// neighbour sums are collected during the pair-force evaluation into vllast
// (weighted velocities) and wnbrs (weights). Always periodic, no drift removal.
#pragma once

namespace partikum {

// Add the pair (i, j) at squared distance rr to the neighbour sums.
void vicsek_pair(int i, int j, double rr);
// Alignment to the weighted mean direction, then the Langevin random forces.
void vicsek_force();

}  // namespace partikum
