// engine/: moves the particles: pair interactions, the MC sweep, the MD step,
// thermostats, barostats, Vicsek, method switching. Above model only.
//
// The pair interactions: the one place that decides which path serves a
// computation over pairs, and what every path shares.
//
// The paths: the plain double loop with nearest images, the image sums of a
// box smaller than twice the cutoff (mdstep, mcsweep), the linked cells
// (engine/linkcell.h), the Verlet list (engine/verlet.h), the Monte Carlo
// grid (engine/mccells.h); the cells and the list also run four pairs at a
// time where the processor can. pair_path() below chooses, pairs.cpp says why.
//
// Inline copies of the smoothed Lennard-Jones pair functions for the hot
// loops: the same arithmetic as uLJ and fLJ (model/potentials.cpp), so the
// results are bitwise equal (tested), without the call through the function pointer.
// The loops use them only when u == uLJ (respectively f == fLJ). Beside
// them, what the cell and list loops share: the periodic fold of a
// coordinate, the processor check and the lane-packing table of the vector loops.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>  // ufLJ4
#endif

#include "model/potentials.h"
#include "model/state.h"

namespace partikum {

// What the pairs are wanted for.
enum pairuse_e {
    FOR_FORCES,      // the MD forces (and virial) of every pair within the cutoff
    FOR_MOVE,        // the energy change of one Monte Carlo displacement
    FOR_VOLUME,      // the energy change of the NPT volume trial (range R)
    FOR_MEASURE,     // energy, virial and RDF counts of the measurement pass (range R)
    FOR_NEIGHBOURS   // the neighbour counts of the colouring (range R = ss.nbr)
};
enum pairpath_e {
    PATH_DIRECT,  // the plain double loop (nearest images, or the images a loop sums itself)
    PATH_IMAGES,  // every pair over all images within nimg boxes (MD forces)
    PATH_CELLS,   // the linked cells
    PATH_LIST,    // the Verlet list; the cells where it cannot serve
    PATH_GRID     // the Monte Carlo grid; the plain loop where it cannot be built
};
// The path for pairs within range R under the current N, bc, L, ss.ncell and method.
pairpath_e pair_path(pairuse_e use, double R);

// c ? a : b without a branch (the loops would stall on an unpredictable one);
// the bits of the chosen value are passed on unchanged.
inline double pick(bool c, double a, double b) {
    std::uint64_t ua, ub;
    std::memcpy(&ua, &a, sizeof a);
    std::memcpy(&ub, &b, sizeof b);
    const std::uint64_t mask = 0 - static_cast<std::uint64_t>(c);
    const std::uint64_t v = (ua & mask) | (ub & ~mask);
    double out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

// The smoothed Lennard-Jones energy and force with the constants of ss held
// in registers. Both branches are computed and one is selected, so that the
// loops do not stall on the branch between the core and the spline; the
// selected value is computed exactly as in the functions of the model.
struct LJenergy {
    double cq = ss.cq, r0q = ss.r0q, A = ss.A;
    double operator()(double rr) const {
        double core, spline;
        lj84_energy(1 / rr, core);
        ljspline_energy(A, rr - cq, spline);
        return pick(rr > cq, 0.0, pick(rr < r0q, core, spline));
    }
};
// Two squared distances at once (GCC/Clang vector extension: one SSE2
// register on x86-64, plain code elsewhere); each lane as the scalar form.
typedef double pair2 __attribute__((vector_size(16)));
inline pair2 uLJ2(pair2 rr, const LJenergy& e) {
    pair2 core, spline;
    lj84_energy(1.0 / rr, core);
    ljspline_energy(e.A, rr - e.cq, spline);
    const pair2 zero = {0, 0};
    return rr > e.cq ? zero : (rr < e.r0q ? core : spline);
}

struct LJforce {
    double cq = ss.cq, r0q = ss.r0q, B = ss.B;
    double operator()(double rr) const {
        double core, spline;
        lj84_force(1 / rr, core);
        ljspline_force(B, rr - cq, spline);
        return pick(rr > cq, 0.0, pick(rr < r0q, core, spline));
    }
};
inline pair2 fLJ2(pair2 rr, const LJforce& f) {
    pair2 core, spline;
    lj84_force(1.0 / rr, core);
    ljspline_force(f.B, rr - f.cq, spline);
    const pair2 zero = {0, 0};
    return rr > f.cq ? zero : (rr < f.r0q ? core : spline);
}

// A periodic coordinate into [0, L): once for what a step moves, exactly for
// one further out (the "L" command changes the box without the coordinates,
// which the frame wraps only after its steps), since the grids address their
// cells from the coordinate itself.
inline void fold(double& x) {
    if (x < 0) x += L;
    else if (x >= L) x -= L;
    if (x < 0 || x >= L) {
        x = std::fmod(x, L);
        if (x < 0) x += L;
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Whether the processor runs the vector loops (AVX2; the MD force loop also
// fused multiply-adds), asked once.
inline bool cpu_avx2() {
    static const bool ok = __builtin_cpu_supports("avx2");
    return ok;
}
inline bool cpu_fma() {
    static const bool ok = __builtin_cpu_supports("fma");
    return ok;
}

// Permutations of the 32-bit halves that move the lanes of a 4-bit mask
// (four doubles) to the front, in order.
struct packlut_s {
    alignas(32) int idx[16][8];
    constexpr packlut_s() : idx() {
        for (int m = 0; m < 16; m++) {
            int n = 0;
            for (int l = 0; l < 4; l++)
                if ((m >> l) & 1) {
                    idx[m][2 * n] = 2 * l;
                    idx[m][2 * n + 1] = 2 * l + 1;
                    n++;
                }
        }
    }
};
inline constexpr packlut_s packlut;

#define PARTIKUM_LJ4 1
// The energy and the force of four squared distances at once with 256-bit
// vectors, for loops compiled for AVX2: one division serves both, and each
// lane is computed as LJenergy and LJforce compute it.
struct LJ4 {
    __m256d cq, r0q, A, B;
};
__attribute__((target("avx2"))) inline LJ4 lj4() {
    return LJ4{_mm256_set1_pd(ss.cq), _mm256_set1_pd(ss.r0q), _mm256_set1_pd(ss.A), _mm256_set1_pd(ss.B)};
}
__attribute__((target("avx2"))) inline void ufLJ4(const LJ4& c, __m256d rr, __m256d& u, __m256d& fr) {
    const __m256d ir2 = 1.0 / rr;  // one division serves both
    const __m256d x = rr - c.cq;
    __m256d ucore, uspline, fcore, fspline;
    lj84_energy(ir2, ucore);
    ljspline_energy(c.A, x, uspline);
    lj84_force(ir2, fcore);
    ljspline_force(c.B, x, fspline);
    // 0 beyond the cutoff (a NaN passes as the spline)
    const __m256d out = _mm256_cmp_pd(rr, c.cq, _CMP_GT_OQ), core = _mm256_cmp_pd(rr, c.r0q, _CMP_LT_OQ);
    u = _mm256_andnot_pd(out, _mm256_blendv_pd(uspline, ucore, core));
    fr = _mm256_andnot_pd(out, _mm256_blendv_pd(fspline, fcore, core));
}
#endif

// How the numbers are computed now, for the protocol and --version: the
// reproducible arithmetic (model/arith.h), or the loops this processor runs
// with the system's mathematics library.
const char* arithmetic_in_use();

// Any pair function through its pointer, as a callable like the above.
struct anypair {
    pairfn fn;
    double operator()(double rr) const { return fn(rr); }
};

}  // namespace partikum
