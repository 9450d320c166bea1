// The cell grid of the Monte Carlo displacements (see mccells.h).
//
// Storage: the sites of one column of cells lie packed in one run of memory,
// row after row (rowbeg gives where each row starts), so the rows of a
// column within the disc are one span scanned without a branch per site. A
// particle that crosses a cell edge is carried from row to row by swapping
// it with the first or last site of the row in between (O(1) per row); a
// column has room for more sites than it held at the build, and when it
// overflows the grid is rebuilt with more room.
#include "engine/mccells.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>  // the four-site loop (compiled for AVX2 only, chosen at run time)
#define PARTIKUM_WIDE 1
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "engine/pairs.h"
#include "model/arith.h"
#include "model/potentials.h"
#include "model/state.h"
#include "model/archive.h"

namespace partikum {

namespace {

// 1 - 2^-52: keeps a coordinate just below L inside the last cell.
constexpr double q = 0.9999999999999998;
// Position given to the moved particle's own slot while its partners are
// summed: so far away that rr exceeds every cutoff, yet rr stays finite.
constexpr double FAR = 1e150;

int m = 0;               // cells per side
double builtL = 0;       // box side, bc and N of the build
int builtbc = -1, builtN = 0;
unsigned long builtgen = 0;  // force-field setup of the build
int colcap = 0;          // slots per column
double rw = 0;           // cells per unit length
double R = 0;            // pair range
std::vector<double> sx, sy;  // slot positions, column after column
std::vector<int> sid;        // particle of a slot
std::vector<int> rowbeg;     // per column m + 1 offsets: row cy is [rowbeg[cy], rowbeg[cy+1])
int cellof_[NCAP], slot_[NCAP];  // cell (cx*m + cy) of particle i and its slot
bool wide = true;            // four sites at a time where the processor can
// Slots read past the end of the last column by the four-site loop (masked off).
constexpr int PAD = 4;

// A run of slots [k0, k1) and the shift of the point towards their image
// (collected by the four-site loop).
struct span {
    int k0, k1;
    double shx, shy;
};
std::vector<span> spans;  // the runs of one scan (room for every run a scan can give)

inline int clampcell(double xc) {
    if (!(xc > 0)) return 0;  // also NaN
    if (xc >= m - 1) return m - 1;
    return static_cast<int>(xc);
}

inline int cellof(double x, double y) { return clampcell(x * rw) * m + clampcell(y * rw); }

// floor of a value limited to lo..hi (coordinates far outside stay addressable)
inline int floorclamp(double x, int lo, int hi) {
    if (!(x > lo)) return lo;
    if (x >= hi) return hi;
    return static_cast<int>(std::floor(x));
}

// A coordinate of a periodic direction folded into [0, L) (the cells hold
// the folded copies; a NaN or a coordinate lost far away lands at 0).
inline double fold(double x) {
    if (x >= 0 && x < L) return x;
    x -= L * std::floor(x / L);
    return x >= 0 && x < L ? x : 0;
}

// The position of particle i as the grid holds it.
inline vector gridpos(double x, double y) {
    if (bc != BC_BOX) x = fold(x);
    if (bc == BC_PERIODIC) y = fold(y);
    return {x, y};
}

// Fills the grid from r with room for `room` extra sites per column.
bool fill(int room) {
    std::vector<int> n(static_cast<size_t>(m) * m, 0);
    for (int i = 0; i < N; i++) {
        const vector p = gridpos(r[i].x, r[i].y);
        n[cellof(p.x, p.y)]++;
    }
    int most = 0;
    rowbeg.assign(static_cast<size_t>(m) * (m + 1), 0);
    for (int cx = 0; cx < m; cx++) {
        int* rb = &rowbeg[static_cast<size_t>(cx) * (m + 1)];
        for (int cy = 0; cy < m; cy++) rb[cy + 1] = rb[cy] + n[cx * m + cy];
        most = std::max(most, rb[m]);
    }
    colcap = most + room;
    sx.assign(static_cast<size_t>(m) * colcap + PAD, 0);
    sy.assign(static_cast<size_t>(m) * colcap + PAD, 0);
    sid.assign(static_cast<size_t>(m) * colcap, -1);
    std::fill(n.begin(), n.end(), 0);  // now: sites placed per cell
    for (int i = 0; i < N; i++) {
        const vector p = gridpos(r[i].x, r[i].y);
        const int c = cellof(p.x, p.y), cx = c / m, cy = c % m;
        const int k = cx * colcap + rowbeg[static_cast<size_t>(cx) * (m + 1) + cy] + n[c]++;
        sx[k] = p.x;
        sy[k] = p.y;
        sid[k] = i;
        cellof_[i] = c;
        slot_[i] = k;
    }
    return true;
}

// Room for a quarter more sites than the fullest column held, at least 8.
bool rebuild() {
    int most = 0;
    std::vector<int> n(static_cast<size_t>(m), 0);
    for (int i = 0; i < N; i++) most = std::max(most, ++n[clampcell(gridpos(r[i].x, r[i].y).x * rw)]);
    return fill(std::max(8, most / 4));
}

void swapslots(int a, int b) {
    std::swap(sx[a], sx[b]);
    std::swap(sy[a], sy[b]);
    std::swap(sid[a], sid[b]);
    slot_[sid[a]] = a;
    slot_[sid[b]] = b;
}

// Carries the site in slot s of column cx from row a to row b; returns its slot.
int carry(int cx, int s, int a, int b) {
    int* rb = &rowbeg[static_cast<size_t>(cx) * (m + 1)];
    const int base = cx * colcap;
    for (; a < b; a++) {  // upwards: trade places with the last site of row a
        const int last = base + rb[a + 1] - 1;
        swapslots(s, last);
        s = last;
        rb[a + 1]--;  // it is now the first site of row a + 1
    }
    for (; a > b; a--) {  // downwards: with the first site of row a
        const int first = base + rb[a];
        swapslots(s, first);
        s = first;
        rb[a]++;  // it is now the last site of row a - 1
    }
    return s;
}

// Calls run(k0, k1, shx, shy) for the runs of slots [k0, k1) of the cells
// that meet the disc of radius rad around (x, y); (shx, shy) is the shift (0
// or +-L) that takes the point to the periodic image facing those cells. Each cell's rows are taken
// within the chord half-height of the disc at the column's near edge.
template <class Run>
inline __attribute__((always_inline)) void scan(double x, double y, double rad, const Run& run) {
    const bool perx = bc != BC_BOX, pery = bc == BC_PERIODIC;
    const double xr = x * rw, yr = y * rw, radc = rad * rw, radq = radc * radc;
    if (xr - radc >= 0 && xr + radc < m && yr - radc >= 0 && yr + radc < m) {
        // the disc inside the grid (most moves): one run per column, no images, no clamps
        const int c0 = static_cast<int>(xr - radc), c1 = static_cast<int>(xr + radc);
        for (int cx = c0; cx <= c1; cx++) {
            const double dxmin = std::max(0.0, std::max(cx - xr, xr - cx - 1));
            const double h = std::sqrt(std::max(0.0, radq - dxmin * dxmin));
            const int* rb = &rowbeg[static_cast<size_t>(cx) * (m + 1)];
            const int base = cx * colcap;
            run(base + rb[static_cast<int>(yr - h)], base + rb[static_cast<int>(yr + h) + 1], 0.0, 0.0);
        }
        return;
    }
    int c0 = floorclamp(xr - radc, -m, 2 * m - 1), c1 = floorclamp(xr + radc, -m, 2 * m - 1);
    if (!perx) {
        c0 = std::max(c0, 0);
        c1 = std::min(c1, m - 1);
    }
    for (int cu = c0; cu <= c1; cu++) {
        const int kx = cu < 0 ? -1 : cu >= m ? 1 : 0;  // image of the column
        const int cx = cu - kx * m;
        // distance from the point to the near edge of the column, in cells
        const double dxmin = cu > xr ? cu - xr : cu + 1 < xr ? xr - cu - 1 : 0;
        const double hq = radq - dxmin * dxmin;
        if (hq < 0) continue;
        const double h = std::sqrt(hq);
        int r0 = floorclamp(yr - h, -m, 2 * m - 1), r1 = floorclamp(yr + h, -m, 2 * m - 1);
        if (!pery) {
            r0 = std::max(r0, 0);
            r1 = std::min(r1, m - 1);
        }
        const double shx = -kx * L;
        const int base = cx * colcap;
        const int* rb = &rowbeg[static_cast<size_t>(cx) * (m + 1)];
        if (r0 < 0) {  // rows of the image below
            run(base + rb[r0 + m], base + rb[std::min(r1 + m, m - 1) + 1], shx, L);
            r0 = 0;
        }
        if (r0 <= r1 && r0 < m) run(base + rb[r0], base + rb[std::min(r1, m - 1) + 1], shx, 0.0);
        if (r1 >= m) run(base + rb[std::max(r0, m) - m], base + rb[r1 - m + 1], shx, -L);
    }
}

// Sum of U(rr) over the slots of the runs around (x, y) within R.
template <class U>
double energy_at(double x, double y, const U& uu) {
    double e = 0;
    const double cut = ss.cq;
    scan(x, y, R, [&](int k, int k1, double shx, double shy) {
        const double px = x + shx, py = y + shy;
        const double* X = sx.data();
        const double* Y = sy.data();
        double s = 0;
        for (; k < k1; k++) {
            const double dx = px - X[k], dy = py - Y[k];
            const double rr = dx * dx + dy * dy;
            if (rr <= cut) s += uu(rr);  // beyond the cutoff U is exactly 0
        }
        e += s;
    });
    return e;
}

// Sum of U(rr1[j]) - U(rr0[j]), j < n; the inline Lennard-Jones evaluates
// both terms of a pair together.
template <class U>
inline double sumdiff(const double* rr1, const double* rr0, int n, const U& uu) {
    double s = 0;
    for (int j = 0; j < n; j++) s += uu(rr1[j]) - uu(rr0[j]);
    return s;
}
inline double sumdiff(const double* rr1, const double* rr0, int n, const LJenergy& uu) {
    double s = 0;
    for (int j = 0; j < n; j++) {
        const pair2 rr = {rr1[j], rr0[j]};
        const pair2 e = uLJ2(rr, uu);
        s += e[0] - e[1];
    }
    return s;
}

#ifdef PARTIKUM_WIDE
// Squared distances of the kept sites, old and new place; a scan that could
// keep more sites (possible only in a crowded box) takes the portable loop.
constexpr int KEEP = 4 * NCAP;
alignas(32) double keep0[KEEP + 8], keep1[KEEP + 8];

// The squared distances of the four slots k .. k+3 from the old place (px4,
// py4) and from the new one, (ddx4, ddy4) further.
__attribute__((target("avx2"), always_inline)) inline void slots4(const double* X, const double* Y, int k, __m256d px4,
                                                                  __m256d py4, __m256d ddx4, __m256d ddy4,
                                                                  __m256d& rr0, __m256d& rr1) {
    const __m256d dx0 = _mm256_sub_pd(px4, _mm256_loadu_pd(X + k));
    const __m256d dy0 = _mm256_sub_pd(py4, _mm256_loadu_pd(Y + k));
    const __m256d dx1 = _mm256_add_pd(dx0, ddx4), dy1 = _mm256_add_pd(dy0, ddy4);
    rr0 = _mm256_add_pd(_mm256_mul_pd(dx0, dx0), _mm256_mul_pd(dy0, dy0));
    rr1 = _mm256_add_pd(_mm256_mul_pd(dx1, dx1), _mm256_mul_pd(dy1, dy1));
}

// uLJ of four squared distances, each lane computed as the scalar function;
// a NaN lane gives 0.
__attribute__((target("avx2"), always_inline)) inline __m256d uLJ4(__m256d rr, __m256d cq, __m256d r0q, __m256d A) {
    __m256d core, spline;
    lj84_energy(1.0 / rr, core);
    ljspline_energy(A, rr - cq, spline);
    const __m256d u = _mm256_blendv_pd(spline, core, _mm256_cmp_pd(rr, r0q, _CMP_LT_OQ));
    return _mm256_and_pd(u, _mm256_cmp_pd(rr, cq, _CMP_LE_OQ));
}

// The four slots k .. k+3 onto the kept sites keep0, keep1 [n ..] if within
// the cutoff cq of either place (a NaN distance is not), packed to the front;
// with Tail those from the run's end k1 on are left out.
template <bool Tail>
__attribute__((target("avx2"), always_inline)) inline void keep4(const double* X, const double* Y, int k, int k1,
                                                                  __m256d px4, __m256d py4, __m256d ddx4,
                                                                  __m256d ddy4, __m256d cq, __m256i lane, int& n) {
    __m256d rr0, rr1;
    slots4(X, Y, k, px4, py4, ddx4, ddy4, rr0, rr1);
    __m256d in = _mm256_cmp_pd(_mm256_min_pd(rr0, rr1), cq, _CMP_LE_OQ);
    if (Tail) in = _mm256_and_pd(in, _mm256_castsi256_pd(_mm256_cmpgt_epi64(_mm256_set1_epi64x(k1 - k), lane)));
    const int mask = _mm256_movemask_pd(in);
    const __m256i p = _mm256_load_si256(reinterpret_cast<const __m256i*>(packlut.idx[mask]));
    _mm256_storeu_pd(keep0 + n, _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(rr0), p)));
    _mm256_storeu_pd(keep1 + n, _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(rr1), p)));
    n += __builtin_popcount(static_cast<unsigned>(mask));
}

// The energy change of energy_change for Lennard-Jones four sites at a time,
// for processors with 256-bit vectors; false (nothing done) when the scan
// holds more sites than there is room to keep. The runs of the scan are
// collected first; a first pass computes both squared distances of four
// sites at once and keeps, packed to the front by a permutation, the sites
// within the cutoff of the old or the new place (at this density about half
// of the scanned ones); a second pass evaluates the energies of four kept
// sites at once, each lane as uLJ. A NaN distance counts 0 (no partner), as
// in the portable loop. The scan is compiled into this function.
__attribute__((target("avx2"))) bool change4(double x0, double y0, double ddx, double ddy, double half, double& dU) {
    span* sp = spans.data();
    int ns = 0;
    int sites = 0;
    scan(x0 + ddx / 2, y0 + ddy / 2, R + half, [&](int k, int k1, double shx, double shy) {
        sp[ns++] = {k, k1, shx, shy};
        sites += k1 - k;
    });
    if (sites > KEEP) return false;
    const LJenergy e;
    const __m256d cq = _mm256_set1_pd(e.cq), r0q = _mm256_set1_pd(e.r0q), A = _mm256_set1_pd(e.A);
    const __m256d ddx4 = _mm256_set1_pd(ddx), ddy4 = _mm256_set1_pd(ddy);
    const __m256i lane = _mm256_set_epi64x(3, 2, 1, 0);
    const double* X = sx.data();
    const double* Y = sy.data();
    int n = 0;
    for (int j = 0; j < ns; j++) {
        const __m256d px4 = _mm256_set1_pd(x0 + sp[j].shx), py4 = _mm256_set1_pd(y0 + sp[j].shy);
        const int k1 = sp[j].k1;
        int k = sp[j].k0;
        for (; k + 4 <= k1; k += 4) keep4<false>(X, Y, k, k1, px4, py4, ddx4, ddy4, cq, lane, n);
        if (k < k1) keep4<true>(X, Y, k, k1, px4, py4, ddx4, ddy4, cq, lane, n);
    }
    // the lanes past the last kept site count 0 (beyond the cutoff)
    const __m256d beyond = _mm256_add_pd(cq, cq);
    _mm256_storeu_pd(keep0 + n, beyond);
    _mm256_storeu_pd(keep1 + n, beyond);
    __m256d acc = _mm256_setzero_pd();
    for (int j = 0; j < n; j += 4) {
        const __m256d u0 = uLJ4(_mm256_loadu_pd(keep0 + j), cq, r0q, A);
        const __m256d u1 = uLJ4(_mm256_loadu_pd(keep1 + j), cq, r0q, A);
        acc = _mm256_add_pd(acc, _mm256_sub_pd(u1, u0));
    }
    const __m128d h = _mm_add_pd(_mm256_castpd256_pd128(acc), _mm256_extractf128_pd(acc, 1));
    dU = _mm_cvtsd_f64(_mm_add_sd(h, _mm_unpackhi_pd(h, h)));
    return true;
}

#endif

#ifdef PARTIKUM_WIDE
// sumdiff of Lennard-Jones four sites at a time for the reproducible
// arithmetic, on processors with 256-bit vectors (AVX2, no fused
// multiply-add): each lane as uLJ2 computes it, the differences added one
// after the other as there, so the sum is bitwise that of sumdiff.
typedef double quad __attribute__((vector_size(32)));
// uLJ of the four squared distances at p, each lane as uLJ2.
__attribute__((target("avx2"), always_inline)) inline void uLJ4fixed(const double* p, const LJenergy& uu, quad& u) {
    const quad cq = {uu.cq, uu.cq, uu.cq, uu.cq}, r0q = {uu.r0q, uu.r0q, uu.r0q, uu.r0q};
    const quad A = {uu.A, uu.A, uu.A, uu.A}, zero = {0, 0, 0, 0};
    quad rr, core, spline;
    std::memcpy(&rr, p, sizeof rr);
    lj84_energy(1.0 / rr, core);
    ljspline_energy(A, rr - cq, spline);
    u = rr > cq ? zero : (rr < r0q ? core : spline);
}
// The sites k .. stop-1 that the portable loop of energy_change keeps (the
// nearer of the two places within the cutoff), in order, with their squared
// distances from both places into rr0s, rr1s (room for three more), found
// four at a time; returns their number.
__attribute__((target("avx2"))) int keep_fixed4(double px, double py, double ddx, double ddy, int k, int stop,
                                                double cut, double* rr0s, double* rr1s) {
    const double* X = sx.data();
    const double* Y = sy.data();
    const __m256d px4 = _mm256_set1_pd(px), py4 = _mm256_set1_pd(py), cut4 = _mm256_set1_pd(cut);
    const __m256d ddx4 = _mm256_set1_pd(ddx), ddy4 = _mm256_set1_pd(ddy);
    const __m256i lane = _mm256_set_epi64x(3, 2, 1, 0), end = _mm256_set1_epi64x(stop);
    int n = 0;
    for (; k < stop; k += 4) {
        const __m256i at = _mm256_add_epi64(_mm256_set1_epi64x(k), lane);
        __m256d rr0, rr1;
        slots4(X, Y, k, px4, py4, ddx4, ddy4, rr0, rr1);
        // std::min(rr0, rr1) is rr1 < rr0 ? rr1 : rr0, as min_pd(rr1, rr0)
        const __m256d in = _mm256_cmp_pd(_mm256_min_pd(rr1, rr0), cut4, _CMP_LE_OQ);
        const int mask = _mm256_movemask_pd(_mm256_and_pd(in, _mm256_castsi256_pd(_mm256_cmpgt_epi64(end, at))));
        const __m256i p = _mm256_load_si256(reinterpret_cast<const __m256i*>(packlut.idx[mask]));
        _mm256_storeu_pd(rr0s + n, _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(rr0), p)));
        _mm256_storeu_pd(rr1s + n, _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(rr1), p)));
        n += __builtin_popcount(static_cast<unsigned>(mask));
    }
    return n;
}

__attribute__((target("avx2"))) double sumdiff_fixed4(const double* rr1, const double* rr0, int n,
                                                      const LJenergy& uu) {
    double s = 0;
    int j = 0;
    for (; j + 3 < n; j += 4) {
        quad e1, e0;
        uLJ4fixed(rr1 + j, uu, e1);
        uLJ4fixed(rr0 + j, uu, e0);
        for (int l = 0; l < 4; l++) s += e1[l] - e0[l];
    }
    for (; j < n; j++) {  // the rest as sumdiff, the sum going on
        const pair2 rr = {rr1[j], rr0[j]};
        const pair2 e = uLJ2(rr, uu);
        s += e[0] - e[1];
    }
    return s;
}
#endif

// Sum over the slots near both places of U(rr1) - U(rr0), rr0 from (x0, y0),
// rr1 from (x0 + ddx, y0 + ddy); the two discs of radius R lie inside the
// scanned disc about the midpoint.
template <class U>
double energy_change(double x0, double y0, double ddx, double ddy, double half, const U& uu) {
#ifdef PARTIKUM_WIDE
    if (std::is_same<U, LJenergy>::value && wide && cpu_avx2() && !reproducible()) {  // it sums in another order
        double dU;
        if (change4(x0, y0, ddx, ddy, half, dU)) return dU;
    }
#endif
    double dU = 0;
    const double cut = ss.cq;
#ifdef PARTIKUM_WIDE
    const bool fixed4 = std::is_same<U, LJenergy>::value && wide && cpu_avx2() && reproducible();
#endif
    scan(x0 + ddx / 2, y0 + ddy / 2, R + half, [&](int k, int k1, double shx, double shy) {
        const double px = x0 + shx, py = y0 + shy;
        const double* X = sx.data();
        const double* Y = sy.data();
        constexpr int chunk = 64;
        double rr0s[chunk + 4], rr1s[chunk + 4];  // room for the stores of keep_fixed4
        double s = 0;
        while (k < k1) {
            const int stop = std::min(k1, k + chunk);
#ifdef PARTIKUM_WIDE
            if constexpr (std::is_same<U, LJenergy>::value) {
                if (fixed4) {  // the same sites and sums as below, four at a time
                    const int n = keep_fixed4(px, py, ddx, ddy, k, stop, cut, rr0s, rr1s);
                    k = stop;
                    s += sumdiff_fixed4(rr1s, rr0s, n, uu);
                    continue;
                }
            }
#endif
            int n = 0;
            for (; k < stop; k++) {  // keep, without a branch, the sites that count
                const double dx0 = px - X[k], dy0 = py - Y[k];
                const double dx1 = dx0 + ddx, dy1 = dy0 + ddy;
                const double rr0 = dx0 * dx0 + dy0 * dy0, rr1 = dx1 * dx1 + dy1 * dy1;
                rr0s[n] = rr0;
                rr1s[n] = rr1;
                n += std::min(rr0, rr1) <= cut;
            }
            s += sumdiff(rr1s, rr0s, n, uu);
        }
        dU += s;
    });
    return dU;
}

template <class U>
double displacement_dU(double x0, double y0, double x1, double y1, const U& uu) {
    // the new place as the image nearest to the old one
    double ddx = x1 - x0, ddy = y1 - y0;
    if (bc != BC_BOX) ddx = ni(ddx);
    if (bc == BC_PERIODIC) ddy = ni(ddy);
    const double half = 0.5 * std::sqrt(ddx * ddx + ddy * ddy);
    // a short step: one scan of both places; a long one: two separate discs
    if (half < 0.4 * R) return energy_change(x0, y0, ddx, ddy, half, uu);
    return energy_at(x1, y1, uu) - energy_at(x0, y0, uu);
}

// Whether the grid still holds every particle where r has it (the sweeps
// before moved them only through mcgrid_move): then it needs no rebuild.
bool holds_r() {
    for (int i = 0; i < N; i++) {
        const vector p = gridpos(r[i].x, r[i].y);
        const int k = slot_[i];
        if (sid[k] != i || sx[k] != p.x || sy[k] != p.y) return false;
    }
    return true;
}

}  // namespace

bool mcgrid_build(double range) {
    if (!(range > 0) || !(range < Lh) || N < 1) return false;
    // cells about R/2 wide, but not many more cells than particles
    // (the count is compared as a double: 2L/range of a huge box is no int)
    const int nmax = static_cast<int>(std::sqrt(static_cast<double>(N))) + 1;
    const double cells = 2 * L / range;
    const int n = cells < nmax ? static_cast<int>(cells) : nmax;
    if (n < 3) return false;
    if (n == m && range == R && L == builtL && bc == builtbc && N == builtN && ssgen == builtgen && holds_r())
        return true;
    m = n;
    spans.resize(static_cast<size_t>(9) * m + 9);
    R = range;
    rw = m / L * q;
    builtL = L;
    builtbc = bc;
    builtN = N;
    builtgen = ssgen;
    return rebuild();
}

double mcgrid_dU(int i, double x0, double y0, double x1, double y1) {
    if (!std::isfinite(x1) || !std::isfinite(y1)) return NAN;  // never accepted
    const vector p0 = gridpos(x0, y0), p1 = gridpos(x1, y1);
    // the particle itself is no partner: its slot is moved far away during the scan
    const int k = slot_[i];
    const double keepx = sx[k], keepy = sy[k];
    sx[k] = sy[k] = FAR;
    const double dU = u == uLJ ? displacement_dU(p0.x, p0.y, p1.x, p1.y, LJenergy{})
                               : displacement_dU(p0.x, p0.y, p1.x, p1.y, anypair{u});
    sx[k] = keepx;
    sy[k] = keepy;
    return dU;
}

void mcgrid_wide(bool on) { wide = on; }

bool mcgrid_move(int i, double x, double y) {
    const vector p = gridpos(x, y);
    const int c = cellof(p.x, p.y), old = cellof_[i];
    int k = slot_[i];
    if (c != old) {
        const int ox = old / m, oy = old % m, nx = c / m, ny = c % m;
        if (nx == ox) {
            k = carry(ox, k, oy, ny);
        } else {
            // out of the old column: to its end, then drop it
            int* rb = &rowbeg[static_cast<size_t>(ox) * (m + 1)];
            k = carry(ox, k, oy, m - 1);
            swapslots(k, ox * colcap + rb[m] - 1);
            rb[m]--;
            // into the new column: append to its last row, then down to row ny
            int* nb = &rowbeg[static_cast<size_t>(nx) * (m + 1)];
            if (nb[m] == colcap) {
                r[i].x = x;
                r[i].y = y;
                return rebuild();  // a crowded column: more room for every column
            }
            k = nx * colcap + nb[m]++;
            sid[k] = i;
            slot_[i] = k;
            k = carry(nx, k, m - 1, ny);
        }
        cellof_[i] = c;
    }
    sx[k] = p.x;
    sy[k] = p.y;
    return true;
}

void mcgrid_archive(archive_s& a) {
    a.bounded(m, 0, 1000);  // about sqrt(N) + 1
    a.pod(builtL);
    a.pod(builtbc);
    a.pod(builtN);
    bool current = builtgen == ssgen && m > 0;
    a.pod(current);
    a.pod(colcap);
    a.pod(rw);
    a.pod(R);
    a.vec(sx);
    a.vec(sy);
    a.vec(sid);
    a.vec(rowbeg);
    a.array(cellof_, sizeof cellof_ / sizeof cellof_[0]);
    a.array(slot_, sizeof slot_ / sizeof slot_[0]);
    if (a.saving) return;
    spans.resize(static_cast<size_t>(9) * (m > 0 ? m : 0) + 9);
    // slots that do not match the particles make the next sweep build anew
    // (mcgrid_build checks that the grid holds r)
    const int mmax = 1 + static_cast<int>(std::sqrt(static_cast<double>(N)));  // as mcgrid_build chooses
    bool sane = current && m > 0 && m <= mmax && colcap > 0 && builtN == N && sy.size() == sx.size() &&
                sid.size() == static_cast<size_t>(m) * colcap && sid.size() <= sx.size() &&
                rowbeg.size() == static_cast<size_t>(m) * (m + 1);
    for (size_t k = 0; sane && k < sid.size(); k++) sane = sid[k] >= -1 && sid[k] < N;
    for (size_t k = 0; sane && k < rowbeg.size(); k++) sane = rowbeg[k] >= 0 && rowbeg[k] <= colcap;
    for (int i = 0; sane && i < N; i++)
        sane = cellof_[i] >= 0 && cellof_[i] < m * m && slot_[i] >= 0 && static_cast<size_t>(slot_[i]) < sid.size();
    if (current && !sane) {
        m = 0;
        builtN = -1;
    }
    builtgen = sane ? ssgen : ssgen - 1;  // not current: the next sweep builds anew, as it would have
}

}  // namespace partikum
