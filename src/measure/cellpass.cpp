// The pair kernels of the measurement pass over the linked cells: the energy
// and virial terms of every pair within the cutoff and the RDF counts, one
// candidate at a time or four at a time where the processor can.
#include "measure/cellpass.h"

#include <algorithm>
#include <cmath>

#include "engine/linkcell.h"
#include "engine/pairs.h"
#include "measure/profiles.h"
#include "model/arith.h"
#include "model/potentials.h"

namespace partikum {

namespace {

using namespace lcgrid;

// A little more than RDFMAX^2: what may count in the RDF (rdfcount decides).
constexpr double rdfcut = RDFMAX * RDFMAX * 1.000001;

// The measurement pass through the cells: the energy and virial terms of
// every pair within the cutoff (u and f are exactly 0 beyond it); with the
// RDF also every pair within the histogram's range is counted.
template <bool RDF, class F = anypair, class U = anypair>
struct MeasureOp {
    static constexpr bool twoatonce = false;
    F ff = F{f};
    U uu = U{u};
    double cq = ss.cq;
    double cut = RDF ? std::max(ss.cq, rdfcut) : ss.cq;
    void operator()(int, double dx, double dy, double rr) const {
        if (!(rr > cq)) pairterms(dx, dy, rr, ff, uu);
        if (RDF) rdfcount(rr);
    }
};
template <bool RDF>
struct LJMeasureOp : MeasureOp<RDF, LJforce, LJenergy> {
    LJMeasureOp() : MeasureOp<RDF, LJforce, LJenergy>{LJforce{}, LJenergy{}} {}
};

// The RDF counts alone (the energy and virial come from elsewhere).
struct RDFOp {
    static constexpr bool twoatonce = false;
    double cut = rdfcut;
    void operator()(int, double, double, double rr) const { rdfcount(rr); }
};

#ifdef PARTIKUM_LJ4
// The measurement pass four candidates at a time, for processors with 256-bit
// vectors (chosen at run time; MeasureOp serves elsewhere). Four packed
// partners at once: their squared distances, then the pairs within the
// cutoff (a NaN too) packed, in order, into one list, and with the RDF those
// within its range into another. The lists are worked off in blocks: the
// energy and virial terms, for Lennard-Jones four pairs at a time with one
// division per pair for u and f, each value computed as LJenergy and LJforce
// do; the RDF bins with the arithmetic of rdfcount, counted into one
// histogram per lane so that two pairs in one bin need not wait for each
// other. The sums are those of MeasureOp in another order; under the
// reproducible arithmetic the terms go into En pair by pair, in its order.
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
    if (reproducible()) {
        // the values four at a time, the sums pair by pair as pairterms adds them
        for (int m = 0; m < n; m += 4) {
            __m256d u, fr;
            ufLJ4(c, _mm256_load_pd(wm.rr + m), u, fr);
            alignas(32) double uq[4], fq[4];
            _mm256_store_pd(uq, u);
            _mm256_store_pd(fq, fr);
            for (int l = 0; l < 4 && m + l < n; l++) {
                En.Pxx += fq[l] * wm.dx[m + l] * wm.dx[m + l];
                En.Pyy += fq[l] * wm.dy[m + l] * wm.dy[m + l];
                En.Epot += uq[l];
            }
        }
        return;
    }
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


// The pair operation on each partner of the span: the four-wide loop.
template <bool Terms, bool RDF>
inline void span(int k, int k1, const WideMeasureOp<Terms, RDF>&) {
    if (k < k1) widespan<Terms, RDF>(k, k1);
}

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
    if (!reproducible()) {  // (there the terms are in En already, pair by pair)
        En.Epot += (wm.e[0] + wm.e[1]) + (wm.e[2] + wm.e[3]);
        En.Pxx += (wm.wxx[0] + wm.wxx[1]) + (wm.wxx[2] + wm.wxx[3]);
        En.Pyy += (wm.wyy[0] + wm.wyy[1]) + (wm.wyy[2] + wm.wyy[3]);
    }
    if (rdf)
        for (int b = 0; b <= NBINS; b++) hist[b] += (wm.h[0][b] + wm.h[1][b]) + (wm.h[2][b] + wm.h[3][b]);
}

#endif

}  // namespace

void measure_cells(bool terms, bool rdf) {
    linklist_s** cell = linklist();
    const int n = ss.ncell;
    const bool ljboth = f == fLJ && u == uLJ;
#ifdef PARTIKUM_LJ4
    // (under the reproducible arithmetic with the portable loop's sums)
    if (linkcell_wide_on()) {
        measure_wide(cell, terms, rdf, ljboth);
        return;
    }
#endif
    if (!terms) scan(cell, SpanVisit<RDFOp>{n});
    else if (!rdf && ljboth) scan(cell, SpanVisit<LJMeasureOp<false>>{n});
    else if (!rdf) scan(cell, SpanVisit<MeasureOp<false>>{n});
    else if (ljboth) scan(cell, SpanVisit<LJMeasureOp<true>>{n});
    else scan(cell, SpanVisit<MeasureOp<true>>{n});
}

}  // namespace partikum
