// Verlet neighbour list of the molecular-dynamics pair forces.
//
// The list holds every pair closer than c + skin when it is built (from the
// linked cells). As long as no particle has moved farther than the skin
// allows (the two largest displacements since the build sum to less than the
// skin), every pair now inside the cutoff c is on it, so the forces need only
// the listed pairs, not a new cell scan.
//
// The list checks its own validity on every use, so no writer of r has to
// tell it anything: it compares N, bc, the cutoff and the pair function with
// those of the build and measures every particle's displacement from its
// place at the build, in the build's box scaled to the current one (in
// periodic directions modulo L, so folding a particle back into the box by L
// keeps the list). Any other change (a density
// rescale, inserted or removed particles, a shift, Monte Carlo moves) shows
// as a displacement or a changed parameter and rebuilds it.
#pragma once

namespace partikum {

struct archive_s;  // model/archive.h

// Adds the pair forces to a (and with Pneeded the pair virial to En.Pxx,
// En.Pyy) through the list, rebuilding it when needed. Returns false and
// does nothing when the list cannot serve: the cutoff plus skin reaches half
// the box. A box scaled with its particles (barostats, the density slider)
// keeps the list while the scaling and the moves together stay within the skin.
// seta: a holds no force yet (the zeros of a periodic box not written): the
// pair forces are then set into it, as if added to zeros (a is left alone
// when the list cannot serve).
bool verlet_forces(bool Pneeded, bool seta = false);

// Number of builds so far, and the pairs listed by the last one (diagnostics and tests).
long verlet_builds();
long verlet_pairs();

// The distance up to which a build lists pairs: the cutoff plus the skin.
double verlet_range();

// Lennard-Jones four pairs at a time where the processor has 256-bit vectors
// (on by default; off: two at a time everywhere, as on other processors).
void verlet_wide(bool on);

// Forgets the list (tests, reset).
void reset_verlet();

}  // namespace partikum

namespace partikum {

// The energy sum u and the virial sums f dx dx, f dy dy of the pairs within
// the cutoff, through the list (refreshed or rebuilt as for the forces).
// One pass: the forces at these positions are computed with the sums and
// kept, so that the step which follows at the same positions adds them
// without a pair loop of its own (verlet_forces checks that list, box and
// every position are still those of the pass). Returns false and gives
// zeros when the list cannot serve (as verlet_forces).
bool verlet_energy_virial(double& epot, double& wxx, double& wyy);

// The list in its build order, for an exact checkpoint: a restored run
// sums the pair forces in the order the uninterrupted one would.
void verlet_archive(archive_s& a);

}  // namespace partikum
