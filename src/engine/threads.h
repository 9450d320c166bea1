// The threads of the pair loops.
//
// threads = 0 (the default): the serial loops, each pair once, its force
// added to both particles; the sums run in the order of the list.
// threads = K >= 1: the loops in which every particle sums the forces, the
// energy and the virial of its own partners in the fixed order of its own
// list (each pair seen from both sides), the particles shared among K
// threads; the totals are then added particle by particle in their fixed
// order. So a run gives the same numbers for every K >= 1 (not those of
// threads = 0: the sums run in another order, and each pair is evaluated
// twice, which one thread pays for). Monte Carlo is serial either way.
#pragma once

// An OpenMP directive where the compiler has OpenMP, nothing elsewhere (the
// loops then run on one thread with the same numbers).
#ifdef _OPENMP
#define PARTIKUM_OMP(directive) _Pragma(#directive)
#else
#define PARTIKUM_OMP(directive)
#endif

namespace partikum {

constexpr int THREADS_MAX = 64;
extern int threads;

// threads = k, limited to 0 ... THREADS_MAX.
void set_threads(int k);

// The processors this program may use (1 without OpenMP).
int threads_available();

// Whether the threaded loops are on.
inline bool threaded() { return threads > 0; }

}  // namespace partikum
