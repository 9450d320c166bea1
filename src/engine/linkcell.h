// Linked-cell pair loops.
//
// The box is covered by ss.ncell x ss.ncell square cells. The number of cells
// follows N (about nine particles per cell), not the cutoff, so a cell may be
// smaller than the search radius R = ss.rlc. lc() therefore scans, for each
// particle, exactly the cells that meet the half disc of radius R to its right
// and above it, column by column, using the chord height of the circle in each
// column. Periodic images are reached by shifting the working copy lsloc by
// +-L while the scan wraps around the grid.
//
// Preconditions of lc(): ss.ncell >= 2 (linklist() forces it) and R <= Lh.
// Then every pair closer than R (nearest image) reaches the kernel exactly
// once, with lsloc.r - j.r the nearest-image displacement; pairs at distance
// >= R may be passed too and must contribute nothing (the pair functions
// vanish beyond the cutoff).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>
#include <vector>

#include "engine/pairs.h"
#include "model/state.h"

namespace partikum {

// A kernel pairs lsloc ("particle i") with every site of the list it gets.
typedef void (*lckernel)(linklist_s* head);

// Working copy of the particle whose partners are being scanned; its r is
// shifted by multiples of L, its pointers address the real particle.
extern linklist_s lsloc;

// Rebuilds the grid from r (folding positions back into the periodic box)
// and returns the n*n cell heads, column-major: cell (ix, iy) = grid[ix*n+iy].
linklist_s** linklist();

// linklist(), then the half-disc scan with R = ss.rlc, calling kernel with
// the list of every cell row the scan reaches (for the particle's own row
// the sites after it).
void lc(lckernel kernel);

// The engine's pair sums through the cells: the same scan, with the pair
// operation compiled into it and the rows of a column as one packed span
// (the same pairs in the same order as lc with the kernels below).
// R = ss.rlc, pair function ss.lcf. engine/pairs.h decides when they serve.
void cells_forces(bool Pneeded);  // forces, with Pneeded the virial into En.Pxx, En.Pyy
void cells_vicsek();              // forces and the Vicsek neighbour sums
void cells_volume();              // ss.dU += lcf(rrscale*rr) - lcf(rr)

// Kernels for lc; d = lsloc.r - j.r, rr = |d|^2, fr = ss.lcf(rr).
void MDlc(linklist_s* head);         // forces
void MDlcPneeded(linklist_s* head);  // forces and the virial into En.Pxx, En.Pyy
void MDlcVicsek(linklist_s* head);   // forces and the Vicsek neighbour sums
void MCNPTlc(linklist_s* head);      // ss.dU += lcf(rrscale*rr) - lcf(rr)
// The diagnostic dump of option -D-1: lc(debuglc) first lists the positions
// and every pair of the double loop ("P" lines), then one "L" line per pair
// of the scan, then asks the front end to end the run (core_stop, status 0).
void debuglc(linklist_s* head);
// The exit status of the program after the dump: no recording was made.
constexpr int DUMP_EXIT_STATUS = 5;
// The kernels of the measurement pass and of the colouring four candidates
// at a time where the processor has 256-bit vectors (on by default; off: the
// portable loops everywhere).
void linkcell_wide(bool on);
// Whether those kernels may run four at a time (the switch and the processor).
bool linkcell_wide_on();

// The automatic cell count for n particles: 1 (no grid) for n <= 56, else
// (int)(sqrt(n)/3 + 0.5), about nine particles per cell.
int ncellauto(int n);
// Applies it to ss.ncell when ss.lcauto is set (once per running frame).
void setncell();

// Forgets the grid (tests, reset).
void reset_linkcell();


// The scan for kernels kept beside what they serve: the measurement pass
// (measure/cellpass.cpp) and the neighbour counts of the colouring
// (prepare/colors.cpp) hand an operation to scan() as the engine's own
// kernels do. An operation has `cut` (squared distances beyond it are never
// passed), `twoatonce` (false unless it has fn2 and act) and
// operator()(k, dx, dy, rr) with k the packed index of the partner.
namespace lcgrid {

// 1 - 2^-52: keeps x just below L inside the last column.
constexpr double q = 0.9999999999999998;

// A packed mirror of the cell lists, rebuilt with them: the sites of every
// cell in list order, cell after cell in column-major order (so the rows of
// one column follow each other). The kernels read the partners' positions
// from this consecutive memory instead of chasing `next` through the
// particle-ordered site array; the order of the pairs stays that of the
// lists. Site i sits at packpos[i]; cell c covers cellbeg[c] .. cellbeg[c+1].
// Three entries beyond the last site: the four-wide loops read whole groups
// of four and discard the lanes past the end of their span.
extern double packx[NCAP + 3], packy[NCAP + 3];
extern linklist_s* packsite[NCAP];
extern vector* packa[NCAP];  // the site's a, read without touching the site
extern int packpos[NCAP];
extern std::vector<int> cellbeg;

// Integer part (towards zero) of a value kept within a safe int range.
inline int clampint(double x, int lo, int hi) {
    if (!(x > lo)) return lo;
    if (x >= hi) return hi;
    return static_cast<int>(x);
}

// Hands the sites packx[k0..k1) that may lie within the cutoff to op(k, dx,
// dy, rr), k the packed index of the partner, in order. Sites beyond it (rr > cut, where the pair terms are
// exactly 0) are dropped first without a branch, in chunks, so that the pair
// function sees only the partners that count; all sums stay those of one call
// per site. A NaN distance is kept (it must show).
template <class Op>
inline void forspan(int k, int k1, const Op& op) {
    constexpr int chunk = 64;
    int ks[chunk];
    double dxs[chunk], dys[chunk], rrs[chunk];
    const double xi = lsloc.r.x, yi = lsloc.r.y, cut = op.cut;
    while (k < k1) {
        const int stop = std::min(k1, k + chunk);
        int n = 0;
        for (; k < stop; k++) {
            const double dx = xi - packx[k], dy = yi - packy[k];
            const double rr = dx * dx + dy * dy;
            ks[n] = k;
            dxs[n] = dx;
            dys[n] = dy;
            rrs[n] = rr;
            n += !(rr > cut);
        }
        int m = 0;
        if constexpr (Op::twoatonce)  // the pair function of two pairs at once, then each in order
            for (; m + 1 < n; m += 2) {
                const pair2 rr2 = {rrs[m], rrs[m + 1]};
                const pair2 fr = op.fn2(rr2);
                op.act(ks[m], dxs[m], dys[m], rrs[m], fr[0]);
                op.act(ks[m + 1], dxs[m + 1], dys[m + 1], rrs[m + 1], fr[1]);
            }
        for (; m < n; m++) op(ks[m], dxs[m], dys[m], rrs[m]);
    }
}

// The pair operation on each partner of the span; a kernel with a loop of
// its own (four candidates at a time) overloads it for its operation type.
template <class Op>
inline void span(int k, int k1, const Op& op) { forspan(k, k1, op); }

// The engine's own kernels: the rows of a column lie one after the other in
// the packed mirror, so the whole range is one span (the same pairs in the
// same order as cell by cell).
template <class Op>
struct SpanVisit {
    int n;
    void operator()(int jx, int a, int b, int ownrow) const {
        // no rows: a particle beyond a walled side by more than the range
        // (the frame brings it back only after its steps) reaches none
        if (b < a) return;
        const int c0 = jx * n + a, c1 = jx * n + b;
        const Op op;
        if (ownrow >= a && ownrow <= b) {
            span(cellbeg[c0], cellbeg[jx * n + ownrow], op);
            span(packpos[lsloc.i] + 1, cellbeg[c1 + 1], op);
        } else {
            span(cellbeg[c0], cellbeg[c1 + 1], op);
        }
    }
};

// The half-disc scan of lc(); visit(jx, a, b, ownrow) as above.
template <class Visit>
void scan(linklist_s** cell, const Visit& visit) {
    const int n = ss.ncell;
    const double rl = n / L * q;
    const double width = L / n * q;  // cell width for distances
    const double R = ss.rlc, RR = R * R;
    const bool periodic = bc == BC_PERIODIC;

    for (int ix = 0; ix < n; ix++)
        for (int iy = 0; iy < n; iy++)
            for (linklist_s* s = cell[static_cast<size_t>(ix) * n + iy]; s; s = s->next) {
                lsloc = *s;
                const double y = s->r.y;
                const double xr = s->r.x * rl, yr = y * rl;
                int ixmax = clampint((s->r.x + R) * rl, 0, 2 * n);
                if (bc == BC_BOX && ixmax > n - 1) ixmax = n - 1;
                int jx = ix;
                for (int jxu = ix; jxu <= ixmax; jxu++, jx++) {
                    if (jx >= n) {  // wrapped round in x: look at the images
                        jx = 0;
                        lsloc.r.x -= L;
                    }
                    // distance from the particle to the near edge of the column
                    const double dxmin = jxu == ix ? 0 : (jxu - xr) * width;
                    double dyq = RR - dxmin * dxmin;  // squared chord half-height
                    if (dyq < 0) {
                        if (dyq / RR < -1e-12) {
                            std::fprintf(stderr, "linkcell problem: dyq=%g, set to 0\n", dyq);
                            std::printf("linkcell problem: dyq=%g, set to 0\n", dyq);
                        }
                        dyq = 0;
                    }
                    const double dy = std::sqrt(dyq);
                    int iymax = clampint(yr + dy * rl, -n, 2 * n);
                    if (!periodic && iymax > n - 1) iymax = n - 1;
                    int iymin;
                    int ownrow = -1;
                    if (jx == ix) {  // own column upwards from the own cell
                        iymin = iy;
                        ownrow = iy;
                        if (iymax < iy) iymax = iy;
                    } else {
                        iymin = clampint(n + yr - dy * rl, 0, 3 * n) - n;  // floor above -n
                        if (iymin < 0 && !periodic) iymin = 0;
                    }
                    // rows in counter terms iymin..iymax; below 0 and from n on
                    // they are periodic images, reached by shifting lsloc in y
                    if (iymin < 0) {
                        lsloc.r.y = y + L;
                        visit(jx, iymin + n, n - 1, -1);
                        iymin = 0;
                    }
                    lsloc.r.y = y;
                    visit(jx, iymin, std::min(iymax, n - 1), ownrow);
                    if (iymax >= n) {
                        lsloc.r.y = y - L;
                        // the own-row rule holds after the wrap too
                        visit(jx, 0, iymax - n, ownrow);
                    }
                    lsloc.r.y = y;
                }
            }
}


}  // namespace lcgrid

}  // namespace partikum
