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

#ifdef _OPENMP
#include <omp.h>
#endif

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

// Inside a parallel region: this thread's number and the size of its team
// (0 and 1 outside one, or without OpenMP).
inline int thread_index() {
#ifdef _OPENMP
    return omp_get_thread_num();
#else
    return 0;
#endif
}
inline int team_size() {
#ifdef _OPENMP
    return omp_get_num_threads();
#else
    return 1;
#endif
}

// The threaded loops over the particles (in their index order) share them
// in blocks of PARTICLE_BLOCK, block b on thread b mod K: all of them alike,
// so that a thread finds the particles it touched last in its own cache
// (a particle's force, velocity and place written by one processor and read
// by another cost more than the arithmetic of the step). A loop of this
// kind (for_particles) does the same to each particle whether it runs on
// one thread or several, so threads = 0 runs it as the plain loop it is,
// with the same numbers. A thousand or two particles take less time in one
// thread than a team takes to start: such loops share out only from
// PARTICLES_SHARED particles on.
constexpr int PARTICLE_BLOCK = 1024;
constexpr int PARTICLES_SHARED = 2048;
inline bool share_particles(int n) { return threaded() && n >= PARTICLES_SHARED; }

// each(i) for the particles i = 0 ... n-1 as above (each must not depend on
// the order).
template <class Each>
inline void for_particles(int n, const Each& each) {
    if (share_particles(n)) {
        PARTIKUM_OMP(omp parallel for num_threads(threads) schedule(static, PARTICLE_BLOCK))
        for (int i = 0; i < n; i++) each(i);
    } else {
        for (int i = 0; i < n; i++) each(i);
    }
}

}  // namespace partikum
