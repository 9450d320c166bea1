// The choice of the pair path (see pairs.h).
#include "engine/pairs.h"

#include "engine/linkcell.h"
#include "model/arith.h"

namespace partikum {

// Why each computation takes its path:
// - The linked cells, the Verlet list and the Monte Carlo grid reach each
//   pair once through its nearest image: they need the range within half the
//   box (R <= Lh for the forces, which then take the image sums; R < Lh for
//   the rest) and more than one cell per side (ss.ncell, automatic from N:
//   one cell, the plain loop, up to 56 particles, where it is faster).
// - The MD forces take the Verlet list: one cell scan per rebuild instead of
//   one per step. The Vicsek model takes the cells, whose kernel also sums
//   the neighbour velocities of the alignment rule.
// - In MD the measurement pass takes its energy and virial from the list too,
//   at the positions where the next step's forces find it ready; with the RDF
//   shown the cells count the pairs out to its range.
// - A Monte Carlo displacement needs only the partners near the old and the
//   new place: the grid, unless the box is too small for it (mcgrid_build).
// - The volume trial scales every pair: the cells, with the range widened to
//   the largest old distance that can end inside the cutoff.
pairpath_e pair_path(pairuse_e use, double R) {
    switch (use) {
        case FOR_FORCES:
            if (R > Lh) return PATH_IMAGES;
            if (ss.ncell <= 1) return PATH_DIRECT;
            return method == MD_VICSEK ? PATH_CELLS : PATH_LIST;
        case FOR_MOVE: return ss.ncell > 1 ? PATH_GRID : PATH_DIRECT;
        case FOR_VOLUME: return ss.ncell > 1 && R <= Lh ? PATH_CELLS : PATH_DIRECT;
        case FOR_MEASURE:
            if (!(ss.ncell > 1 && R < Lh)) return PATH_DIRECT;
            return isMD(method) && method != MD_VICSEK ? PATH_LIST : PATH_CELLS;
        case FOR_NEIGHBOURS: return ss.ncell > 1 && R < Lh && N > 1 ? PATH_CELLS : PATH_DIRECT;
    }
    return PATH_DIRECT;
}

const char* arithmetic_in_use() {
    if (reproducible()) return "reproducible arithmetic: the same numbers on every machine";
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (cpu_avx2() && !linkcell_wide_on())  // switched off together with the other vector loops
        return "arithmetic of this processor: SSE2 loops (the vector loops off), the system's maths library";
    if (cpu_avx2())
        return cpu_fma() ? "arithmetic of this processor: AVX2 and FMA loops, the system's maths library"
                         : "arithmetic of this processor: AVX2 loops, the system's maths library";
    return "arithmetic of this processor: SSE2 loops, the system's maths library";
#elif defined(__aarch64__)
    return "arithmetic of this processor: AArch64 loops, the system's maths library";
#else
    return "arithmetic of this build: portable loops, the system's maths library";
#endif
}

}  // namespace partikum
