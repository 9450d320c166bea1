// Linked-cell grid and the chord-height half-disc scan.
#include "engine/linkcell.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>  // the measurement four candidates at a time (AVX2 only, chosen at run time)
#define PARTIKUM_WIDE 1
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <vector>

#include "engine/pairfast.h"
#include "measure/profiles.h"
#include "model/potentials.h"

namespace partikum {

linklist_s lsloc;
int nbrcount[NMAX];

namespace {

// 1 - 2^-52: keeps x just below L inside the last column.
constexpr double q = 0.9999999999999998;

std::vector<linklist_s*> grid;  // n*n cell heads, column-major
int gridn = 0;                  // size of the allocated grid

// A packed mirror of the cell lists, rebuilt with them: the sites of every
// cell in list order, cell after cell in column-major order (so the rows of
// one column follow each other). The kernels read the partners' positions
// from this consecutive memory instead of chasing `next` through the
// particle-ordered site array; the order of the pairs stays that of the
// lists. Site i sits at packpos[i]; cell c covers cellbeg[c] .. cellbeg[c+1].
// Three entries beyond the last site: the four-wide loops read whole groups
// of four and discard the lanes past the end of their span.
double packx[NMAX + 3], packy[NMAX + 3];
linklist_s* packsite[NMAX];
vector* packa[NMAX];  // the site's a, read without touching the site
int packpos[NMAX];
std::vector<int> cellbeg;

// Cell index of a coordinate already in cell units, limited to lo..hi (a
// particle that left a walled box, or a NaN, must still address the grid).
inline int cellindex(double xc, int lo, int hi) {
    if (!(xc > lo)) return lo;  // also NaN
    if (xc >= hi) return hi;
    return static_cast<int>(xc);
}

// Integer part (towards zero) of a value kept within a safe int range.
inline int clampint(double x, int lo, int hi) {
    if (!(x > lo)) return lo;
    if (x >= hi) return hi;
    return static_cast<int>(x);
}

// Nearest-image distance component for the reference list of the dump.
inline double nidist(double dx) { return Lh - std::fabs(Lh - std::fabs(dx)); }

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
// Lennard-Jones force when ss.lcf is fLJ (the same values, engine/pairfast.h).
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

// The measurement pass (MEASlc, MEASlcRDF): the energy and virial terms of
// every pair within the cutoff (u and f are exactly 0 beyond it); with the
// RDF also every pair within the histogram's range is counted.
template <bool RDF, class F = anypair, class U = anypair>
struct MeasureOp {
    static constexpr bool twoatonce = false;
    F ff = F{f};
    U uu = U{u};
    double cq = ss.cq;
    double cut = RDF ? std::max(ss.cq, RDFMAX * RDFMAX * 1.000001) : ss.cq;
    void operator()(int, double dx, double dy, double rr) const {
        if (!(rr > cq)) pairterms(dx, dy, rr, ff, uu);
        if (RDF) rdfcount(rr);
    }
};
template <bool RDF>
struct LJMeasureOp : MeasureOp<RDF, LJforce, LJenergy> {
    LJMeasureOp() : MeasureOp<RDF, LJforce, LJenergy>{LJforce{}, LJenergy{}} {}
};

// The RDF counts alone (RDFlc: the energy and virial come from elsewhere).
struct RDFOp {
    static constexpr bool twoatonce = false;
    double cut = RDFMAX * RDFMAX * 1.000001;
    void operator()(int, double, double, double rr) const { rdfcount(rr); }
};

bool wide = true;  // four candidates at a time where the processor can

#ifdef PARTIKUM_WIDE
// The measurement pass four candidates at a time, for processors with 256-bit
// vectors (chosen at run time; MeasureOp serves elsewhere). Four packed
// partners at once: their squared distances, then the pairs within the
// cutoff (a NaN too) packed, in order, into one list, and with the RDF those
// within its range into another. The lists are worked off in blocks: the
// energy and virial terms, for Lennard-Jones four pairs at a time with one
// division per pair for u and f, each value computed as LJenergy and LJforce
// do; the RDF bins with the arithmetic of rdfcount, counted into one
// histogram per lane so that two pairs in one bin need not wait for each
// other. The sums are those of MeasureOp in another order.
struct widemeasure_s {
    static constexpr int cap = 1024;  // list length that calls for the work
    alignas(32) double dx[cap + 8], dy[cap + 8], rr[cap + 8];  // within the cutoff
    alignas(32) double rrdf[cap + 16];                         // within the RDF's range
    int n = 0, nrdf = 0;
    unsigned h[4][NBINS + 2];                 // per lane; bin NBINS + 1 takes the uncounted
    alignas(32) double e[4], wxx[4], wyy[4];  // partial sums of the Lennard-Jones terms
    bool lj = false;
};
widemeasure_s wm;

// A little more than RDFMAX^2: what may count in the RDF (rdfcount decides).
constexpr double rdfcut = RDFMAX * RDFMAX * 1.000001;

// The energy and virial terms of the list of pairs within the cutoff, which
// is then empty.
__attribute__((target("avx2"))) void widepairterms() {
    const int n = wm.n;
    wm.n = 0;
    if (!wm.lj) {
        for (int m = 0; m < n; m++) pairterms(wm.dx[m], wm.dy[m], wm.rr[m]);
        return;
    }
    // the last group filled up with pairs beyond the cutoff (u = f = 0)
    for (int m = n; m < n + 4; m++) {
        wm.dx[m] = wm.dy[m] = 0;
        wm.rr[m] = 2 * ss.cq + 1;
    }
    const LJ4 c = lj4();
    __m256d e = _mm256_load_pd(wm.e), wxx = _mm256_load_pd(wm.wxx), wyy = _mm256_load_pd(wm.wyy);
    for (int m = 0; m < n; m += 4) {
        const __m256d rr = _mm256_load_pd(wm.rr + m);
        const __m256d dx = _mm256_load_pd(wm.dx + m), dy = _mm256_load_pd(wm.dy + m);
        __m256d u, fr;
        ufLJ4(c, rr, u, fr);
        e = _mm256_add_pd(e, u);
        wxx = _mm256_add_pd(wxx, _mm256_mul_pd(_mm256_mul_pd(fr, dx), dx));  // virial of the pair
        wyy = _mm256_add_pd(wyy, _mm256_mul_pd(_mm256_mul_pd(fr, dy), dy));
    }
    _mm256_store_pd(wm.e, e);
    _mm256_store_pd(wm.wxx, wxx);
    _mm256_store_pd(wm.wyy, wyy);
}

// The bins of eight squared distances with the double arithmetic of
// rdfcount, NBINS + 1 for the uncounted.
__attribute__((target("avx2"))) __m256i rdfbins(__m256d rr0, __m256d rr1) {
    const __m256d fifty = _mm256_set1_pd(50), range = _mm256_set1_pd(NBINS + 1);
    const __m256d k0 = _mm256_mul_pd(fifty, _mm256_sqrt_pd(rr0)), k1 = _mm256_mul_pd(fifty, _mm256_sqrt_pd(rr1));
    const __m128i b0 = _mm256_cvttpd_epi32(_mm256_blendv_pd(range, k0, _mm256_cmp_pd(k0, range, _CMP_LT_OQ)));
    const __m128i b1 = _mm256_cvttpd_epi32(_mm256_blendv_pd(range, k1, _mm256_cmp_pd(k1, range, _CMP_LT_OQ)));
    return _mm256_set_m128i(b1, b0);
}

// The RDF counts of the list of pairs within its range, which is then empty.
// The bin (int)(50 sqrt(rr)) of rdfcount is found in single precision, eight
// square roots at once, accurate to 1e-4 of a bin; where that lands within
// 1e-3 of a bin edge the double arithmetic decides, so the counts are
// exactly those of rdfcount.
__attribute__((target("avx2"))) void widerdfcount() {
    const int n = wm.nrdf;
    wm.nrdf = 0;
    for (int m = n; m < n + 8; m++) wm.rrdf[m] = 2 * rdfcut;  // uncounted
    const __m256 fifty = _mm256_set1_ps(50), range = _mm256_set1_ps(NBINS + 1);
    const __m256 edge = _mm256_set1_ps(1e-3f), sign = _mm256_set1_ps(-0.0f);
    for (int m = 0; m < n; m += 8) {
        const __m256d rr0 = _mm256_load_pd(wm.rrdf + m), rr1 = _mm256_load_pd(wm.rrdf + m + 4);
        const __m256 rrf = _mm256_set_m128(_mm256_cvtpd_ps(rr1), _mm256_cvtpd_ps(rr0));
        const __m256 k = _mm256_mul_ps(fifty, _mm256_sqrt_ps(rrf));
        __m256i bin = _mm256_cvttps_epi32(_mm256_blendv_ps(range, k, _mm256_cmp_ps(k, range, _CMP_LT_OQ)));
        const __m256 frac = _mm256_sub_ps(k, _mm256_round_ps(k, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
        if (_mm256_movemask_ps(_mm256_cmp_ps(_mm256_andnot_ps(sign, frac), edge, _CMP_LT_OQ)))
            bin = rdfbins(rr0, rr1);  // one is near an edge
        // the bins into registers, not through memory (which would stall)
        const __m128i lo = _mm256_castsi256_si128(bin), hi = _mm256_extracti128_si256(bin, 1);
        const unsigned long long b01 = _mm_cvtsi128_si64(lo), b23 = _mm_extract_epi64(lo, 1);
        const unsigned long long b45 = _mm_cvtsi128_si64(hi), b67 = _mm_extract_epi64(hi, 1);
        wm.h[0][b01 & 0xffffffff]++;
        wm.h[1][b01 >> 32]++;
        wm.h[2][b23 & 0xffffffff]++;
        wm.h[3][b23 >> 32]++;
        wm.h[0][b45 & 0xffffffff]++;
        wm.h[1][b45 >> 32]++;
        wm.h[2][b67 & 0xffffffff]++;
        wm.h[3][b67 >> 32]++;
    }
}

// The lanes of v whose bit is set in the mask of perm (packlut), in order, to p.
__attribute__((target("avx2"))) inline void leftpack(__m256i perm, __m256d v, double* p) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_permutevar8x32_epi32(_mm256_castpd_si256(v), perm));
}

// The candidates packx[k..k1) of the particle in lsloc: onto the list of
// pairs within the cutoff (Terms), onto the list of the RDF (RDF).
template <bool Terms, bool RDF>
__attribute__((target("avx2"))) void widespan(int k, int k1) {
    const __m256d xi = _mm256_set1_pd(lsloc.r.x), yi = _mm256_set1_pd(lsloc.r.y);
    const __m256d cq = _mm256_set1_pd(ss.cq), rq = _mm256_set1_pd(rdfcut);
    const __m256i end = _mm256_set1_epi64x(k1), step = _mm256_set1_epi64x(4);
    __m256i idx = _mm256_setr_epi64x(k, k + 1, k + 2, k + 3);
    int n = wm.n, nrdf = wm.nrdf;
    for (; k < k1; k += 4, idx = _mm256_add_epi64(idx, step)) {
        // lanes past the end of the span are no candidates
        const __m256d valid = _mm256_castsi256_pd(_mm256_cmpgt_epi64(end, idx));
        const __m256d dx = _mm256_sub_pd(xi, _mm256_loadu_pd(packx + k));
        const __m256d dy = _mm256_sub_pd(yi, _mm256_loadu_pd(packy + k));
        const __m256d rr = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
        if (Terms) {
            const int m = _mm256_movemask_pd(_mm256_andnot_pd(_mm256_cmp_pd(rr, cq, _CMP_GT_OQ), valid));
            const __m256i perm = _mm256_load_si256(reinterpret_cast<const __m256i*>(packlut.idx[m]));
            leftpack(perm, dx, wm.dx + n);
            leftpack(perm, dy, wm.dy + n);
            leftpack(perm, rr, wm.rr + n);
            n += __builtin_popcount(static_cast<unsigned>(m));
            if (n > widemeasure_s::cap) {
                wm.n = n;
                widepairterms();
                n = 0;
            }
        }
        if (RDF) {
            const int mr = _mm256_movemask_pd(_mm256_and_pd(_mm256_cmp_pd(rr, rq, _CMP_LT_OQ), valid));
            leftpack(_mm256_load_si256(reinterpret_cast<const __m256i*>(packlut.idx[mr])), rr, wm.rrdf + nrdf);
            nrdf += __builtin_popcount(static_cast<unsigned>(mr));
            if (nrdf > widemeasure_s::cap) {
                wm.nrdf = nrdf;
                widerdfcount();
                nrdf = 0;
            }
        }
    }
    wm.n = n;
    wm.nrdf = nrdf;
}

template <bool Terms, bool RDF>
struct WideMeasureOp {};

// The neighbour counts of the colouring (NBRlc) four candidates at a time:
// the partners of a span follow each other in the packed mirror, so their
// counts (packcount, in packed order) take one vector addition per four; the
// particle's own count takes the sum.
int packcount[NMAX + 3];

__attribute__((target("avx2"))) void widenbrspan(int k, int k1) {
    const __m256d xi = _mm256_set1_pd(lsloc.r.x), yi = _mm256_set1_pd(lsloc.r.y);
    const __m256d cut = _mm256_set1_pd(ss.nbrq);
    const __m256i end = _mm256_set1_epi64x(k1), step = _mm256_set1_epi64x(4);
    const __m256i low = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);  // low halves of the 64-bit lanes
    __m256i idx = _mm256_setr_epi64x(k, k + 1, k + 2, k + 3);
    int own = 0;
    for (; k < k1; k += 4, idx = _mm256_add_epi64(idx, step)) {
        const __m256d valid = _mm256_castsi256_pd(_mm256_cmpgt_epi64(end, idx));
        const __m256d dx = _mm256_sub_pd(xi, _mm256_loadu_pd(packx + k));
        const __m256d dy = _mm256_sub_pd(yi, _mm256_loadu_pd(packy + k));
        const __m256d rr = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
        const __m256d in = _mm256_and_pd(_mm256_cmp_pd(rr, cut, _CMP_LT_OQ), valid);  // -1 where a neighbour
        own += __builtin_popcount(static_cast<unsigned>(_mm256_movemask_pd(in)));
        const __m128i minus = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(in), low));
        __m128i* c = reinterpret_cast<__m128i*>(packcount + k);
        _mm_storeu_si128(c, _mm_sub_epi32(_mm_loadu_si128(c), minus));
    }
    packcount[packpos[lsloc.i]] += own;
}

struct WideNeighbourOp {};

#endif

struct NeighbourOp {  // NBRlc
    static constexpr bool twoatonce = false;
    double cut = ss.nbrq;
    void operator()(int k, double, double, double rr) const {
        if (rr < cut) {
            nbrcount[lsloc.i]++;
            nbrcount[packsite[k]->i]++;
        }
    }
};

// The pair operation on each partner of the span.
template <class Op>
inline void span(int k, int k1, const Op& op) { forspan(k, k1, op); }
#ifdef PARTIKUM_WIDE
template <bool Terms, bool RDF>
inline void span(int k, int k1, const WideMeasureOp<Terms, RDF>&) {
    if (k < k1) widespan<Terms, RDF>(k, k1);
}
inline void span(int k, int k1, const WideNeighbourOp&) {
    if (k < k1) widenbrspan(k, k1);
}
#endif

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

#ifdef PARTIKUM_WIDE
// The scan of the measurement pass with the four-wide kernel, then the rest
// of the list and the lane sums into En and hist.
void measure_wide(linklist_s** cell, bool terms, bool rdf, bool lj) {
    wm.n = wm.nrdf = 0;
    wm.lj = lj;
    std::fill(&wm.h[0][0], &wm.h[0][0] + 4 * (NBINS + 2), 0u);
    std::fill(wm.e, wm.e + 4, 0.0);
    std::fill(wm.wxx, wm.wxx + 4, 0.0);
    std::fill(wm.wyy, wm.wyy + 4, 0.0);
    if (!terms) scan(cell, SpanVisit<WideMeasureOp<false, true>>{ss.ncell});
    else if (rdf) scan(cell, SpanVisit<WideMeasureOp<true, true>>{ss.ncell});
    else scan(cell, SpanVisit<WideMeasureOp<true, false>>{ss.ncell});
    widepairterms();
    widerdfcount();
    En.Epot += (wm.e[0] + wm.e[1]) + (wm.e[2] + wm.e[3]);
    En.Pxx += (wm.wxx[0] + wm.wxx[1]) + (wm.wxx[2] + wm.wxx[3]);
    En.Pyy += (wm.wyy[0] + wm.wyy[1]) + (wm.wyy[2] + wm.wyy[3]);
    if (rdf)
        for (int b = 0; b <= NBINS; b++) hist[b] += (wm.h[0][b] + wm.h[1][b]) + (wm.h[2][b] + wm.h[3][b]);
}

// The scan of the colouring with the wide kernel, then the counts from
// packed order into nbrcount.
void neighbours_wide(linklist_s** cell) {
    std::fill(packcount, packcount + N + 3, 0);
    scan(cell, SpanVisit<WideNeighbourOp>{ss.ncell});
    for (int k = 0; k < N; k++) nbrcount[packsite[k]->i] += packcount[k];
}
#endif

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
    linklist_s** cell = linklist();
    const int n = ss.ncell;
    if (kernel == debuglc) debugdump_header(n / L * q);
    const bool lj = ss.lcf == fLJ, ljboth = f == fLJ && u == uLJ;
    if (kernel == MDlc && lj) scan(cell, SpanVisit<LJForceOp>{n});
    else if (kernel == MDlc) scan(cell, SpanVisit<PlainForceOp>{n});
    else if (kernel == MDlcPneeded && lj) scan(cell, SpanVisit<LJForceVirialOp>{n});
    else if (kernel == MDlcPneeded) scan(cell, SpanVisit<ForceVirialOp>{n});
    else if (kernel == MDlcVicsek) scan(cell, SpanVisit<VicsekOp>{n});
    else if (kernel == MCNPTlc) scan(cell, SpanVisit<VolumeOp>{n});
#ifdef PARTIKUM_WIDE
    else if ((kernel == MEASlc || kernel == MEASlcRDF || kernel == RDFlc) && wide && cpu_avx2())
        measure_wide(cell, kernel != RDFlc, kernel != MEASlc, ljboth);
#endif
    else if (kernel == MEASlc && ljboth) scan(cell, SpanVisit<LJMeasureOp<false>>{n});
    else if (kernel == MEASlc) scan(cell, SpanVisit<MeasureOp<false>>{n});
    else if (kernel == MEASlcRDF && ljboth) scan(cell, SpanVisit<LJMeasureOp<true>>{n});
    else if (kernel == MEASlcRDF) scan(cell, SpanVisit<MeasureOp<true>>{n});
#ifdef PARTIKUM_WIDE
    else if (kernel == NBRlc && wide && cpu_avx2()) neighbours_wide(cell);
#endif
    else if (kernel == RDFlc) scan(cell, SpanVisit<RDFOp>{n});
    else if (kernel == NBRlc) scan(cell, SpanVisit<NeighbourOp>{n});
    else scan(cell, CellVisit{kernel, cell, n});
    if (kernel == debuglc) std::exit(0);
}

void linkcell_wide(bool on) { wide = on; }

void MDlc(linklist_s* head) { forlist<PlainForceOp>(head); }
void MDlcPneeded(linklist_s* head) { forlist<ForceVirialOp>(head); }
void MDlcVicsek(linklist_s* head) { forlist<VicsekOp>(head); }
void MCNPTlc(linklist_s* head) { forlist<VolumeOp>(head); }
void MEASlc(linklist_s* head) { forlist<MeasureOp<false>>(head); }
void MEASlcRDF(linklist_s* head) { forlist<MeasureOp<true>>(head); }
void RDFlc(linklist_s* head) { forlist<RDFOp>(head); }
void NBRlc(linklist_s* head) { forlist<NeighbourOp>(head); }

void debuglc(linklist_s* j) {
    for (; j; j = j->next) {
        const double dx = lsloc.r.x - j->r.x, dy = lsloc.r.y - j->r.y;
        std::printf("%16.11f %16.11f %d %d L%c\n", std::fabs(dx), std::fabs(dy), lsloc.i, j->i,
                    dx * dx + dy * dy < ss.cq ? 'C' : 'E');
    }
}

}  // namespace partikum
