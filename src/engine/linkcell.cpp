// Linked-cell grid and the chord-height half-disc scan.
#include "engine/linkcell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <vector>

#include "engine/pairs.h"
#include "model/frontend.h"
#include "model/potentials.h"

namespace partikum {

linklist_s lsloc;

namespace lcgrid {
// The packed mirror of the cell lists (see linkcell.h).
double packx[NCAP + 3], packy[NCAP + 3];
linklist_s* packsite[NCAP];
vector* packa[NCAP];  // the site's a, read without touching the site
int packpos[NCAP];
std::vector<int> cellbeg;

}  // namespace lcgrid

namespace {

using namespace lcgrid;

std::vector<linklist_s*> grid;  // n*n cell heads, column-major
int gridn = 0;                  // size of the allocated grid

// Cell index of a coordinate already in cell units, limited to lo..hi (a
// particle that left a walled box, or a NaN, must still address the grid).
inline int cellindex(double xc, int lo, int hi) {
    if (!(xc > lo)) return lo;  // also NaN
    if (xc >= hi) return hi;
    return static_cast<int>(xc);
}

void debugdump_header(double rl) {
    std::printf("# box=%.13g rl=%.14g\n", L, rl);
    for (int i = 0; i < N; i++) {
        std::printf("%16.11f %16.11f %3d cfg\n", r[i].x, r[i].y, i);
        for (int j = i + 1; j < N; j++) {
            double dx = r[i].x - r[j].x, dy = r[i].y - r[j].y;
            if (bc != BC_BOX) dx = nidist(dx);
            if (bc == BC_PERIODIC) dy = nidist(dy);
            dx = std::fabs(dx);
            dy = std::fabs(dy);
            std::printf("%16.11f %16.11f %d %d P%c\n", dx, dy, i, j,
                        dx * dx + dy * dy < ss.cq ? 'C' : 'E');
        }
    }
}

// The pair terms of the kernels, for the particle in lsloc and partner j:
// the force of the pair on both, plus what Extra adds for a pair that acts.
inline void pairforce(vector* ai, vector* aj, double fr, double dx, double dy) {
    ai->x += fr * dx;
    ai->y += fr * dy;
    aj->x -= fr * dx;
    aj->y -= fr * dy;
}

struct NoExtra {
    void operator()(int, double, double, double, double) const {}
};
struct VirialExtra {  // MDlcPneeded
    void operator()(int, double dx, double dy, double, double fr) const {
        En.Pxx += fr * dx * dx;  // virial of the pair
        En.Pyy += fr * dy * dy;
    }
};
struct VicsekExtra {  // MDlcVicsek
    void operator()(int k, double, double, double rr, double) const {
        const linklist_s* j = packsite[k];
        const double w = ss.cq - rr;  // neighbour weight
        j->vnbr->x += w * lsloc.v->x;
        j->vnbr->y += w * lsloc.v->y;
        lsloc.vnbr->x += w * j->v->x;
        lsloc.vnbr->y += w * j->v->y;
        *lsloc.wnbr += w;
        *j->wnbr += w;
    }
};

template <class Fn>
inline Fn make_pairfn() { return Fn{}; }
template <>
inline anypair make_pairfn<anypair>() { return anypair{ss.lcf}; }

// Fn: the pair function, through ss.lcf (anypair) or the inline
// Lennard-Jones force when ss.lcf is fLJ (the same values, engine/pairs.h).
template <class Extra, class Fn = anypair>
struct ForceOp {
    Fn fn = make_pairfn<Fn>();
    vector* ai = lsloc.a;
    double cut = ss.cq;
    // the inline Lennard-Jones force also comes two pairs at a time
    static constexpr bool twoatonce = std::is_same<Fn, LJforce>::value;
    pair2 fn2(pair2 rr) const { return fLJ2(rr, fn); }  // only for Fn = LJforce
    void act(int k, double dx, double dy, double rr, double fr) const {
        if (fr != 0) {  // lets a NaN through on purpose
            pairforce(ai, packa[k], fr, dx, dy);
            Extra()(k, dx, dy, rr, fr);
        }
    }
    void operator()(int k, double dx, double dy, double rr) const { act(k, dx, dy, rr, fn(rr)); }
};
typedef ForceOp<NoExtra> PlainForceOp;
typedef ForceOp<VirialExtra> ForceVirialOp;
typedef ForceOp<VicsekExtra> VicsekOp;
typedef ForceOp<NoExtra, LJforce> LJForceOp;
typedef ForceOp<VirialExtra, LJforce> LJForceVirialOp;

struct VolumeOp {  // MCNPTlc
    static constexpr bool twoatonce = false;
    pairfn fn = ss.lcf;
    double s2 = ss.rrscale;
    // a pair counts when its old or its scaled distance is inside the cutoff
    double cut = ss.rrscale < 1 ? ss.cq / ss.rrscale : ss.cq;
    void operator()(int, double, double, double rr) const {
        ss.dU += fn(s2 * rr) - fn(rr);  // energy change of the pair under the scaling
    }
};

bool wide = true;  // four candidates at a time where the processor can

// The rest of the list from head (a list of the grid of the last linklist()).
template <class Op>
inline void forlist(linklist_s* head) {
    if (!head) return;
    const int k0 = packpos[head->i];
    // the list of head ends where its cell ends
    const int c = static_cast<int>(std::upper_bound(cellbeg.begin(), cellbeg.end(), k0) - cellbeg.begin()) - 1;
    forspan(k0, cellbeg[c + 1], Op());
}

// The scan hands the rows a..b of column jx (no wrap inside, lsloc shifted as
// needed) to a visitor; ownrow is the particle's own row in its own column
// (the kernel then gets only the sites after the particle), else -1.

// Generic kernels: one call per cell, as the kernel interface says.
struct CellVisit {
    lckernel kernel;
    linklist_s** cell;
    int n;
    void operator()(int jx, int a, int b, int ownrow) const {
        for (int row = a; row <= b; row++)
            kernel(row == ownrow ? lsloc.next : cell[static_cast<size_t>(jx) * n + row]);
    }
};

}  // namespace

int ncellauto(int n) { return n <= 56 ? 1 : static_cast<int>(std::sqrt(static_cast<double>(n)) / 3 + 0.5); }

void setncell() {
    if (ss.lcauto) ss.ncell = ncellauto(N);
}

void reset_linkcell() {
    wide = true;
    grid.clear();
    cellbeg.clear();
    gridn = 0;
    lsloc = linklist_s{};
}

linklist_s** linklist() {
    int n = ss.ncell;
    if (n <= 1) {
        n = 2;
        ss.ncell = 2;
    }
    if (n != gridn) {
        grid.assign(static_cast<size_t>(n) * n, nullptr);
        cellbeg.assign(static_cast<size_t>(n) * n + 1, 0);
        gridn = n;
    } else {
        std::fill(grid.begin(), grid.end(), nullptr);
    }
    const double rl = n / L * q;
    const bool vicsek = method == MD_VICSEK;
    for (int i = 0; i < N; i++) {
        vector& ri = r[i];
        if (bc != BC_BOX) fold(ri.x);
        if (bc == BC_PERIODIC) fold(ri.y);
        linklist_s& s = site_storage[i];
        s.r = ri;
        s.i = i;
        s.a = &a[i];
        if (vicsek) {
            s.v = &v[i];
            s.vnbr = &vllast[i];
            s.wnbr = &wnbrs[i];
        }
        const int ix = cellindex(ri.x * rl, 0, n - 1), iy = cellindex(ri.y * rl, 0, n - 1);
        linklist_s*& head = grid[static_cast<size_t>(ix) * n + iy];
        s.next = head;  // each list runs in decreasing particle index
        head = &s;
    }
    int k = 0;
    for (size_t c = 0; c < grid.size(); c++) {
        cellbeg[c] = k;
        for (linklist_s* s = grid[c]; s; s = s->next, k++) {
            packx[k] = s->r.x;
            packy[k] = s->r.y;
            packsite[k] = s;
            packa[k] = s->a;
            packpos[s->i] = k;
        }
    }
    cellbeg[grid.size()] = k;
    return grid.data();
}

void lc(lckernel kernel) {
    const bool dump = kernel == debuglc;
    // The dump sets the scan beside the direct list of all pairs, both
    // judged by the cutoff: the scan must search the cutoff's radius, not
    // what the last pass used (nothing on the Verlet path).
    if (dump) ss.rlc = ss.c;
    linklist_s** cell = linklist();
    if (dump) debugdump_header(ss.ncell / L * q);
    scan(cell, CellVisit{kernel, cell, ss.ncell});
    if (dump) {  // the diagnostic dump ends the run, and says that nothing was recorded
        std::fflush(stdout);
        std::fprintf(stderr, "The linked-cell dump of -D%d is written; the program ends here, nothing recorded.\n",
                     debug);
        core_stop(DUMP_EXIT_STATUS, "the linked-cell dump is written");  // the front end ends
    }
}

void cells_forces(bool Pneeded) {
    linklist_s** cell = linklist();
    const int n = ss.ncell;
    const bool lj = ss.lcf == fLJ;  // the inline force: the same values without the call
    if (!Pneeded && lj) scan(cell, SpanVisit<LJForceOp>{n});
    else if (!Pneeded) scan(cell, SpanVisit<PlainForceOp>{n});
    else if (lj) scan(cell, SpanVisit<LJForceVirialOp>{n});
    else scan(cell, SpanVisit<ForceVirialOp>{n});
}

void cells_vicsek() { scan(linklist(), SpanVisit<VicsekOp>{ss.ncell}); }

void cells_volume() { scan(linklist(), SpanVisit<VolumeOp>{ss.ncell}); }


void linkcell_wide(bool on) { wide = on; }

bool linkcell_wide_on() {
#if defined(PARTIKUM_LJ4)
    return wide && cpu_avx2();
#else
    return false;
#endif
}

void MDlc(linklist_s* head) { forlist<PlainForceOp>(head); }
void MDlcPneeded(linklist_s* head) { forlist<ForceVirialOp>(head); }
void MDlcVicsek(linklist_s* head) { forlist<VicsekOp>(head); }
void MCNPTlc(linklist_s* head) { forlist<VolumeOp>(head); }

void debuglc(linklist_s* j) {
    for (; j; j = j->next) {
        const double dx = lsloc.r.x - j->r.x, dy = lsloc.r.y - j->r.y;
        std::printf("%16.11f %16.11f %d %d L%c\n", std::fabs(dx), std::fabs(dy), lsloc.i, j->i,
                    dx * dx + dy * dy < ss.cq ? 'C' : 'E');
    }
}

}  // namespace partikum
