// Verlet neighbour list of the molecular-dynamics pair forces.
#include "engine/verlet.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>  // the four-pair loop (compiled for AVX2 only, chosen at run time)
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "engine/pairs.h"
#include "model/potentials.h"
#include "model/state.h"
#include "model/archive.h"

namespace partikum {

namespace {

// The skin: pairs up to c + skin are listed. A thicker skin lists more pairs
// beyond the cutoff (each costs one distance per step) but lasts more steps;
// in the dense liquid at T = 0.7 (rho = 0.73, c = 4) 0.7 lasts about 8 steps
// of NVE and is about the fastest (0.5 ... 1.0 differ by a few per cent).
constexpr double skin = 0.7;

// The list: the particles numbered in the order of the build's cells
// (neighbours in space are neighbours in memory), each one's partners grouped
// by the periodic image in which the pair is near (each partner k listed as
// 2 k, the offset of its {x, y} among the doubles of pxy and fxy, which the
// processor's addressing scales without a shift): segment s shifts the
// particle by (sx L, sy L) with segimg[s] = (sx + 1) + 3 (sy + 1). Pairs at
// distance >= c + skin may be listed too (they contribute nothing).
struct table {
    std::vector<int> perm;              // packed index -> particle index
    std::vector<int> first;             // segments of k: first[k] .. first[k+1]
    std::vector<int> segbeg;            // partners of s: nbr[segbeg[s]] .. nbr[segbeg[s+1]]
    std::vector<unsigned char> segimg;  // image of segment s
    std::vector<int> nbr;               // partners: 2 k for packed index k (beyond segbeg.back(): room)
} tab;
// Per packed particle k: its place at the build (b), its current place in
// the images of the build (pxy), the pair force summed on it (fxy).
std::vector<double> bx, by;
std::vector<pair2> pxy, fxy;

// What the list was built for.
bool valid = false;
int bN = -1, bbc = -1;
double bL = 0, bcut = -1;
pairfn bf = nullptr;
unsigned long bgen = 0;  // force-field setup of the build

bool wide = true;  // four pairs at a time where the processor can
long nbuilds = 0;

// The build's cells: square, at least (c + skin)/2 wide, so that every
// partner lies within two cells; column-major, cell (cx, cy) = cx n + cy,
// its particles bx[cellbeg[c]] .. bx[cellbeg[c+1]].
std::vector<int> cellof, cellbeg, cellfill;
// The partners of one particle being collected, by image: 9 rows with room
// for a vector store beyond the last. A particle whose candidates are all in
// the image of the box itself (all but those near a periodic side) collects
// straight into the list instead.
std::vector<int> bucket;
size_t rowlen = 0;
constexpr int overrun = 8;  // a collect may store this many indices beyond its count
constexpr int centre = 4;   // the image of the box itself

// A run of consecutive packed sites [k0, k1), all seen in image img.
struct siterun {
    int k0, k1, img;
};

// Appends to row[n..] the k in [k, k1) with (xi - bx[k])^2 + (yi - by[k])^2
// not above cut (a NaN is kept, so that it shows in the forces), in order,
// without a branch per site; returns the new count.
inline int nearsites(int k, int k1, double xi, double yi, double cut, int* row, int n) {
    const double* X = bx.data();
    const double* Y = by.data();
    for (; k < k1; k++) {
        const double dx = xi - X[k], dy = yi - Y[k];
        row[n] = 2 * k;
        n += !(dx * dx + dy * dy > cut);
    }
    return n;
}

// The partners of the particle at (xi, yi) among the runs, each into the row
// of its image (cnt: the count of each).
void collect(const siterun* runs, int nr, double xi, double yi, double cut, int* const* rows, int* cnt) {
    for (int m = 0; m < nr; m++) {
        const siterun& q = runs[m];
        const double sx = static_cast<double>(q.img % 3 - 1) * L, sy = static_cast<double>(q.img / 3 - 1) * L;
        cnt[q.img] = nearsites(q.k0, q.k1, xi + sx, yi + sy, cut, rows[q.img], cnt[q.img]);
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PARTIKUM_WIDE 1
// The build's places in single precision for the eight-site test below.
std::vector<float> fx, fy;

// For each mask of eight lanes, the lanes set, packed to the front (a
// permutation of the eight 32-bit lanes, one byte per lane).
struct packtable {
    alignas(16) unsigned char t[256][8];
    packtable() : t{} {
        for (int b = 0; b < 256; b++)
            for (int lane = 0, o = 0; lane < 8; lane++)
                if (b & (1 << lane)) t[b][o++] = static_cast<unsigned char>(lane);
    }
};

// The same eight sites at a time, for processors with 256-bit vectors
// (chosen at run time): eight squared distances at once in single precision
// against a cut widened by the worst rounding of the coordinates (so every
// pair the double test keeps is kept, and a few just beyond c + skin as
// well, which contribute nothing), then the indices of the sites kept packed
// to the front by one permutation and stored together (the rows have room
// for seven more).
__attribute__((target("avx2"))) void collect8(const siterun* runs, int nr, double xi, double yi, float cut,
                                              int* const* rows, int* cnt) {
    static const packtable pack;
    const float* X = fx.data();
    const float* Y = fy.data();
    const __m256 cv = _mm256_set1_ps(cut);
    const __m256i eight = _mm256_set1_epi32(8);
    for (int m = 0; m < nr; m++) {
        const siterun& q = runs[m];
        const float px = static_cast<float>(xi + static_cast<double>(q.img % 3 - 1) * L);
        const float py = static_cast<float>(yi + static_cast<double>(q.img / 3 - 1) * L);
        int* row = rows[q.img];
        int n = cnt[q.img];
        const __m256 xv = _mm256_set1_ps(px), yv = _mm256_set1_ps(py);
        const __m256i endv = _mm256_set1_epi32(q.k1);
        __m256i kv = _mm256_add_epi32(_mm256_set1_epi32(q.k0), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        // the last eight may reach past the run (fx, fy have room): those lanes are dropped
        for (int k = q.k0; k < q.k1; k += 8) {
            const __m256 dx = _mm256_sub_ps(xv, _mm256_loadu_ps(X + k));
            const __m256 dy = _mm256_sub_ps(yv, _mm256_loadu_ps(Y + k));
            const __m256 rr = _mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy));
            const int inrun = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(endv, kv)));
            const int b = _mm256_movemask_ps(_mm256_cmp_ps(rr, cv, _CMP_NGT_UQ)) & inrun;  // not above: NaN kept
            const __m256i lanes = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pack.t[b])));
            const __m256i sel = _mm256_permutevar8x32_epi32(_mm256_add_epi32(kv, kv), lanes);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + n), sel);
            n += __builtin_popcount(static_cast<unsigned>(b));
            kv = _mm256_add_epi32(kv, eight);
        }
        cnt[q.img] = n;
    }
}

// The vector loops need AVX2, the force loop also fused multiply-adds (every
// processor with the one has the other, but the loops do not rely on it).
bool wide_ok() { return cpu_avx2() && cpu_fma(); }
#endif

// 1 - 2^-52: keeps a coordinate just below L inside the last cell.
constexpr double below1 = 0.9999999999999998;

// Cell index of a coordinate in cell units, limited to 0 .. n-1 (a particle
// that left a walled box, or a NaN, still addresses the grid; limiting only
// brings cells closer, so its partners stay within two cells).
inline int cellindex(double xc, int n) {
    if (!(xc > 0)) return 0;
    if (xc >= n - 1) return n - 1;
    return static_cast<int>(xc);
}

// Sorts the particles into the cells (folding r into the periodic box) and
// lists for each the partners closer than c + skin, each pair once: its own
// cell after it, the two rows above in its column, and the five rows of
// each of the two columns to its right (a half of the 5 x 5 cells around),
// in periodic directions across the sides with the image shift.
void build() {
    const double R = ss.c + skin, cut = R * R;
    const bool perx = bc != BC_BOX, pery = bc == BC_PERIODIC;
    // R < L/2, so n >= 4: the five rows of a column are distinct cells or images
    const int n = std::max(4, std::min(static_cast<int>(2 * L / R),
                                       static_cast<int>(std::sqrt(2.0 * N)) + 4));
    const double rl = n / L * below1;
    const size_t np = static_cast<size_t>(N), nc = static_cast<size_t>(n) * n;
    cellof.resize(np);
    cellbeg.assign(nc + 1, 0);
    double far = 0;  // the largest |coordinate| (for the rounding of the single-precision test)
    for (int i = 0; i < N; i++) {
        vector& ri = r[i];
        if (perx) fold(ri.x);
        if (pery) fold(ri.y);
        far = std::max(far, std::max(std::fabs(ri.x), std::fabs(ri.y)));
        const int c = cellindex(ri.x * rl, n) * n + cellindex(ri.y * rl, n);
        cellof[static_cast<size_t>(i)] = c;
        cellbeg[static_cast<size_t>(c) + 1]++;
    }
    for (size_t c = 0; c < nc; c++) cellbeg[c + 1] += cellbeg[c];
    cellfill.assign(cellbeg.begin(), cellbeg.end() - 1);
    tab.perm.resize(np);
    bx.assign(np + overrun, 0);  // room: the vector loops may read past a run
    by.assign(np + overrun, 0);
    pxy.resize(np);
    for (int i = 0; i < N; i++) {
        const size_t k = static_cast<size_t>(cellfill[static_cast<size_t>(cellof[static_cast<size_t>(i)])]++);
        tab.perm[k] = i;
        bx[k] = r[i].x;
        by[k] = r[i].y;
        pxy[k] = pair2{r[i].x, r[i].y};
    }

#ifdef PARTIKUM_WIDE
    const bool eight = wide && wide_ok();
    float cutf = 0;
    if (eight) {
        fx.assign(np + overrun, 0);
        fy.assign(np + overrun, 0);
        for (size_t k = 0; k < np; k++) {
            fx[k] = static_cast<float>(bx[k]);
            fy[k] = static_cast<float>(by[k]);
        }
        // Rounding the coordinates (up to far + L with an image shift) and
        // their differences to single precision moves a distance by at most
        // a few 2^-24 (6e-8) of 2 far + L + R: widened by 1e-6 of that.
        const double Rw = R + 1e-6 * (2 * far + L + R);
        cutf = static_cast<float>(Rw * Rw * (1 + 1e-6));
    }
#endif

    tab.first.assign(np + 1, 0);
    tab.segbeg.clear();
    tab.segimg.clear();
    rowlen = np + overrun;
    bucket.resize(9 * rowlen);
    // nbr[0 .. used) is the list so far, the rest room that is kept from build to build
    std::vector<int>& nbr = tab.nbr;
    size_t used = 0;
    int* bucketrows[9];
    for (int img = 0; img < 9; img++) bucketrows[img] = bucket.data() + img * rowlen;
    siterun runs[12];
    int nr = 0;
    // rows lo .. hi of column col (seen with x shift sx)
    auto rows = [&](int col, int sx, int lo, int hi) {
        const int* cb = &cellbeg[static_cast<size_t>(col) * n];
        if (!pery) {
            lo = std::max(lo, 0);
            hi = std::min(hi, n - 1);
        }
        if (lo < 0) {  // wrapped from below: the particle shifted up by L
            runs[nr++] = siterun{cb[lo + n], cb[n], (sx + 1) + 3 * 2};
            lo = 0;
        }
        const int top = std::min(hi, n - 1);
        if (lo <= top) runs[nr++] = siterun{cb[lo], cb[top + 1], (sx + 1) + 3};
        if (hi >= n) runs[nr++] = siterun{cb[0], cb[hi - n + 1], sx + 1};  // from above: shifted down
    };
    for (int cx = 0; cx < n; cx++)
        for (int cy = 0; cy < n; cy++) {
            const size_t cell = static_cast<size_t>(cx) * n + cy;
            const int kbeg = cellbeg[cell], kend = cellbeg[cell + 1];
            if (kbeg == kend) continue;
            // The runs of the cell; a particle's own run (the first) starts after it.
            nr = 0;
            rows(cx, 0, cy, cy + 2);
            for (int dx = 1; dx <= 2; dx++) {
                int col = cx + dx, sx = 0;
                if (col >= n) {
                    if (!perx) break;
                    col -= n;  // wrapped from the right: the particle shifted left by L
                    sx = -1;
                }
                rows(col, sx, cy - 2, cy + 2);
            }
            bool allcentre = true;
            size_t room = 0;
            for (int m = 0; m < nr; m++) {
                allcentre &= runs[m].img == centre;
                room += static_cast<size_t>(runs[m].k1 - runs[m].k0);
            }
            room = (room + overrun) * static_cast<size_t>(kend - kbeg);
            if (nbr.size() < used + room) nbr.resize(std::max(2 * nbr.size(), used + room));
            for (int k = kbeg; k < kend; k++) {
                runs[0].k0 = k + 1;
                int cnt[9] = {};
                int* direct[9] = {};
                direct[centre] = nbr.data() + used;
                int* const* rowsk = allcentre ? direct : bucketrows;
                const double xi = bx[static_cast<size_t>(k)], yi = by[static_cast<size_t>(k)];
#ifdef PARTIKUM_WIDE
                if (eight) collect8(runs, nr, xi, yi, cutf, rowsk, cnt);
                else
#endif
                    collect(runs, nr, xi, yi, cut, rowsk, cnt);
                tab.first[static_cast<size_t>(k)] = static_cast<int>(tab.segimg.size());
                for (int img = 0; img < 9; img++) {
                    if (cnt[img] == 0) continue;
                    tab.segbeg.push_back(static_cast<int>(used));
                    tab.segimg.push_back(static_cast<unsigned char>(img));
                    if (!allcentre) std::copy(bucketrows[img], bucketrows[img] + cnt[img], nbr.data() + used);
                    used += static_cast<size_t>(cnt[img]);
                }
            }
        }
    // three valid partners beyond the last, for the four-pair loops' last group
    if (nbr.size() < used + 3) nbr.resize(used + 3);
    std::fill(nbr.data() + used, nbr.data() + used + 3, 0);
    tab.first[np] = static_cast<int>(tab.segimg.size());
    tab.segbeg.push_back(static_cast<int>(used));

    valid = true;
    bN = N;
    bbc = bc;
    bL = L;
    bcut = ss.c;
    bf = f;
    bgen = ssgen;
    nbuilds++;
}

// Current places in the images of the build; false when the list has
// expired: another system, or two particles that may together have closed a
// gap of the skin (also any NaN).
//
// The box may have been scaled since the build (a barostat, the density
// slider), positions with it. Displacements are therefore measured in the
// build's box, d_i = r_i Lb/L - rb_i (modulo Lb in the periodic directions):
// a pair now closer than c was, in the build's box, closer than
// c Lb/L + |d_i| + |d_j|, so it is listed while the two largest |d| sum to
// less than c + skin - c Lb/L.
bool refresh() {
    if (!valid || N != bN || bc != bbc || ss.c != bcut || f != bf || ssgen != bgen) return false;
    const bool perx = bc != BC_BOX, pery = bc == BC_PERIODIC;
    const double sc = bL / L, bLh = bL / 2;
    double m1 = 0, m2 = 0;  // the two largest squared displacements
    bool nan = false;
    for (size_t k = 0; k < static_cast<size_t>(N); k++) {
        const vector& ri = r[tab.perm[k]];
        double x = ri.x, y = ri.y;
        double dx = x * sc - bx[k], dy = y * sc - by[k];
        // modulo the box in the periodic directions: the frame folds particles into it
        if (perx && !(std::fabs(dx) <= bLh)) {
            const double w = std::floor(dx / bL + 0.5);
            x -= w * L;
            dx -= w * bL;
        }
        if (pery && !(std::fabs(dy) <= bLh)) {
            const double w = std::floor(dy / bL + 0.5);
            y -= w * L;
            dy -= w * bL;
        }
        pxy[k] = pair2{x, y};
        const double d2 = dx * dx + dy * dy;
        nan |= d2 != d2;
        if (d2 > m2) {
            if (d2 > m1) {
                m2 = m1;
                m1 = d2;
            } else {
                m2 = d2;
            }
        }
    }
    return !nan && std::sqrt(m1) + std::sqrt(m2) < skin - ss.c * (sc - 1);
}

// The pair function of two squared distances at once (each lane as one call).
// The Lennard-Jones force as fLJ2 (engine/pairs.h), with the powers of the
// core grouped for a shorter chain of dependent multiplications (the loop is
// bound by that latency): equal to it to rounding.
inline pair2 force2(const LJforce& fn, pair2 rr) {
    pair2 core, spline;
    lj84_force6(1.0 / rr, core);
    ljspline_force(fn.B, rr - fn.cq, spline);
    const pair2 zero = {0, 0};
    return rr > fn.cq ? zero : (rr < fn.r0q ? core : spline);
}
inline pair2 force2(const anypair& fn, pair2 rr) {
    const pair2 fr = {fn(rr[0]), fn(rr[1])};
    return fr;
}

// The list and the particle arrays as the force loops read them.
struct listview {
    const int* first = tab.first.data();
    const int* segbeg = tab.segbeg.data();
    const unsigned char* segimg = tab.segimg.data();
    const int* nbr = tab.nbr.data();
    const double* p = reinterpret_cast<const double*>(pxy.data());
    double* fp = reinterpret_cast<double*>(fxy.data());
    double shift[3] = {-L, 0, L};
    // particle k in the image of its segment s
    pair2 place(int k, int s) const { return at(p, 2 * k) + pair2{shift[segimg[s] % 3], shift[segimg[s] / 3]}; }
    static const pair2& at(const double* q, int o) { return *reinterpret_cast<const pair2*>(q + o); }
    static pair2& at(double* q, int o) { return *reinterpret_cast<pair2*>(q + o); }
};

// The listed partners nbr[t..t1) of a particle at ri (in the segment's
// image), two at a time: their forces into fp, the reaction into gi/gj, the
// virial {xx, yy} into w/w1 (two chains of sums each, not one twice as long).
template <class Fn, bool Virial>
inline void segpairs(const Fn& fn, pair2 ri, const int* nbr, int t, int t1, const double* p, double* fp,
                     pair2& gi, pair2& gj, pair2& w, pair2& w1) {
    for (; t + 1 < t1; t += 2) {
        const int j0 = nbr[t], j1 = nbr[t + 1];
        const pair2 d0 = ri - listview::at(p, j0), d1 = ri - listview::at(p, j1);
        const pair2 q0 = d0 * d0, q1 = d1 * d1;
        const pair2 rr = {q0[0] + q0[1], q1[0] + q1[1]};
        const pair2 fr = force2(fn, rr);
        const pair2 g0 = fr[0] * d0, g1 = fr[1] * d1;
        gi += g0;
        gj += g1;
        listview::at(fp, j0) -= g0;
        listview::at(fp, j1) -= g1;
        if (Virial) {
            w += g0 * d0;
            w1 += g1 * d1;
        }
    }
    if (t < t1) {
        const int j = nbr[t];
        const pair2 d = ri - listview::at(p, j);
        const pair2 g = fn(d[0] * d[0] + d[1] * d[1]) * d;
        gi += g;
        listview::at(fp, j) -= g;
        if (Virial) w += g * d;
    }
}

// The forces of the listed pairs into fxy, and their virial. Each particle's
// place and force are one register {x, y}; the pair function takes the
// squared distances of two partners at once.
template <class Fn, bool Virial>
void listforces(const Fn& fn, double& wxx, double& wyy) {
    const listview v;
    pair2 w = {0, 0}, w1 = {0, 0};
    for (int k = 0; k < N; k++) {
        pair2 gi = {0, 0}, gj = {0, 0};
        for (int s = v.first[k]; s < v.first[k + 1]; s++) {
            const pair2 ri = v.place(k, s);
            segpairs<Fn, Virial>(fn, ri, v.nbr, v.segbeg[s], v.segbeg[s + 1], v.p, v.fp, gi, gj, w, w1);
        }
        listview::at(v.fp, 2 * k) += gi + gj;
    }
    w += w1;
    wxx = w[0];
    wyy = w[1];
}

#ifdef PARTIKUM_WIDE
// Four listed partners at a time, for processors with 256-bit vectors
// (chosen at run time). The displacements of two partners share a register
// as {dx, dy, dx, dy}, so that they are loaded and their forces stored as
// the pairs {x, y} they are. A segment's last group of four may reach past
// its end into the next segment's partners (the list keeps three valid
// entries beyond its last): those lanes are masked to nothing.
struct four {
    __m256d d01, d23;  // {dx, dy} of partners 0 and 1, of 2 and 3
    __m256d rr;        // dx^2 + dy^2 in the lanes {0, 2, 1, 3}
    __m256d in;        // all bits set in the lanes of partners before the segment's end
};
__attribute__((target("avx2"))) inline four partners4(const listview& v, __m128d r2, int t, int t1) {
    const int* o = v.nbr + t;
    four q;
    q.d01 = _mm256_set_m128d(_mm_sub_pd(r2, _mm_load_pd(v.p + o[1])), _mm_sub_pd(r2, _mm_load_pd(v.p + o[0])));
    q.d23 = _mm256_set_m128d(_mm_sub_pd(r2, _mm_load_pd(v.p + o[3])), _mm_sub_pd(r2, _mm_load_pd(v.p + o[2])));
    q.rr = _mm256_hadd_pd(_mm256_mul_pd(q.d01, q.d01), _mm256_mul_pd(q.d23, q.d23));
    q.in = _mm256_castsi256_pd(
        _mm256_cmpgt_epi64(_mm256_set1_epi64x(t1 - t), _mm256_setr_epi64x(0, 2, 1, 3)));
    return q;
}

// The forces of the listed Lennard-Jones pairs into fxy, and their virial,
// four pairs at a time. The arithmetic of each pair is that of force2, only
// the sums run in another order and a product and a sum may be fused into one
// rounding.
typedef double quad __attribute__((vector_size(32)));
struct LJ4f {
    quad cq, r0q, B, zero;
};
template <bool Virial, bool Tail>
__attribute__((target("avx2,fma"))) inline void group4(const listview& v, const LJ4f& c, __m128d r2, int t, int t1,
                                                   __m256d& g4, __m256d& w4) {
    const four q = partners4(v, r2, t, t1);
    quad rr;
    std::memcpy(&rr, &q.rr, sizeof rr);
    quad core, spline;
    lj84_force6(1.0 / rr, core);
    ljspline_force(c.B, rr - c.cq, spline);
    const quad fq = rr > c.cq ? c.zero : (rr < c.r0q ? core : spline);
    __m256d fr;
    std::memcpy(&fr, &fq, sizeof fr);
    if (Tail) fr = _mm256_and_pd(fr, q.in);
    // {f0, f0, f1, f1} and {f2, f2, f3, f3} times the displacements
    const __m256d g01 = _mm256_mul_pd(_mm256_unpacklo_pd(fr, fr), q.d01);
    const __m256d g23 = _mm256_mul_pd(_mm256_unpackhi_pd(fr, fr), q.d23);
    g4 = _mm256_add_pd(g4, _mm256_add_pd(g01, g23));
    // in order: lanes past the end may name a partner twice (and subtract zero)
    const int* o = v.nbr + t;
    double* f0 = v.fp + o[0];
    _mm_store_pd(f0, _mm_sub_pd(_mm_load_pd(f0), _mm256_castpd256_pd128(g01)));
    double* f1 = v.fp + o[1];
    _mm_store_pd(f1, _mm_sub_pd(_mm_load_pd(f1), _mm256_extractf128_pd(g01, 1)));
    double* f2 = v.fp + o[2];
    _mm_store_pd(f2, _mm_sub_pd(_mm_load_pd(f2), _mm256_castpd256_pd128(g23)));
    double* f3 = v.fp + o[3];
    _mm_store_pd(f3, _mm_sub_pd(_mm_load_pd(f3), _mm256_extractf128_pd(g23, 1)));
    if (Virial) w4 = _mm256_add_pd(w4, _mm256_add_pd(_mm256_mul_pd(g01, q.d01), _mm256_mul_pd(g23, q.d23)));
}

template <bool Virial>
__attribute__((target("avx2,fma"))) void listforces4(const LJforce& fn, double& wxx, double& wyy) {
    const listview v;
    const quad cq = {fn.cq, fn.cq, fn.cq, fn.cq}, r0q = {fn.r0q, fn.r0q, fn.r0q, fn.r0q};
    const quad B = {fn.B, fn.B, fn.B, fn.B}, zero = {0, 0, 0, 0};
    const LJ4f fc = {cq, r0q, B, zero};
    __m256d w4 = _mm256_setzero_pd();  // {xx, yy, xx, yy}
    for (int k = 0; k < N; k++) {
        __m256d g4 = _mm256_setzero_pd();  // {x, y, x, y}
        for (int s = v.first[k]; s < v.first[k + 1]; s++) {
            const pair2 ri = v.place(k, s);
            const __m128d r2 = _mm_set_pd(ri[1], ri[0]);
            const int t1 = v.segbeg[s + 1];
            int t = v.segbeg[s];
            for (; t + 4 <= t1; t += 4) group4<Virial, false>(v, fc, r2, t, t1, g4, w4);
            if (t < t1) group4<Virial, true>(v, fc, r2, t, t1, g4, w4);
        }
        double* fk = v.fp + 2 * k;
        const __m128d gk = _mm_add_pd(_mm256_castpd256_pd128(g4), _mm256_extractf128_pd(g4, 1));
        _mm_store_pd(fk, _mm_add_pd(_mm_load_pd(fk), gk));
    }
    double wq[4];
    _mm256_storeu_pd(wq, w4);
    wxx = wq[0] + wq[2];
    wyy = wq[1] + wq[3];
}

#endif

// The list for the current positions, refreshed or built anew; false (and
// forgotten) when it cannot serve: c + skin reaches half the box, or there
// is no pair.
bool ready() {
    if (!(ss.c + skin < Lh) || N < 2) {
        valid = false;
        return false;
    }
#ifdef ALWAYSBUILD
    build();
#else
    if (!refresh()) build();
#endif
    return true;
}

template <class Fn>
void forces(const Fn& fn, bool Pneeded, double& wxx, double& wyy) {
    if (Pneeded) listforces<Fn, true>(fn, wxx, wyy);
    else listforces<Fn, false>(fn, wxx, wyy);
}

}  // namespace

bool verlet_forces(bool Pneeded) {
    if (!ready()) return false;
    fxy.assign(static_cast<size_t>(N), pair2{0, 0});
    double wxx = 0, wyy = 0;
#ifdef PARTIKUM_WIDE
    if (f == fLJ && wide && wide_ok()) {
        if (Pneeded) listforces4<true>(LJforce{}, wxx, wyy);
        else listforces4<false>(LJforce{}, wxx, wyy);
    } else
#endif
    if (f == fLJ) forces(LJforce{}, Pneeded, wxx, wyy);
    else forces(anypair{f}, Pneeded, wxx, wyy);
    for (size_t k = 0; k < static_cast<size_t>(N); k++) {
        vector& ai = a[tab.perm[k]];
        ai.x += fxy[k][0];
        ai.y += fxy[k][1];
    }
    if (Pneeded) {
        En.Pxx += wxx;  // virial of the pairs
        En.Pyy += wyy;
    }
    return true;
}

long verlet_builds() { return nbuilds; }

long verlet_pairs() { return tab.segbeg.empty() ? 0 : tab.segbeg.back(); }

double verlet_range() { return ss.c + skin; }

void verlet_wide(bool on) { wide = on; }

void reset_verlet() {
    wide = true;
    valid = false;
    bN = bbc = -1;
    bL = 0;
    bcut = -1;
    bf = nullptr;
}

}  // namespace partikum

// ---------------------------------------------------------------------------
// The energy and virial of the listed pairs, for the measurement pass.

namespace partikum {

namespace {

// u and the virial of one listed pair (rr = |d|^2), as the measurement pass
// sums them: the energy u(rr), the virial f(rr) dx dx and f(rr) dy dy.
template <class U, class F>
inline void pairenergy(const U& uu, const F& ff, pair2 d, double rr, double& e, pair2& w) {
    e += uu(rr);
    w += (ff(rr) * d) * d;
}

// Over the whole list, one pair at a time (any pair functions).
template <class U, class F>
void listenergy(const U& uu, const F& ff, double& epot, double& wxx, double& wyy) {
    const listview v;
    double e = 0;
    pair2 w = {0, 0};
    for (int k = 0; k < N; k++)
        for (int s = v.first[k]; s < v.first[k + 1]; s++) {
            const pair2 ri = v.place(k, s);
            for (int t = v.segbeg[s]; t < v.segbeg[s + 1]; t++) {
                const pair2 d = ri - listview::at(v.p, v.nbr[t]);
                pairenergy(uu, ff, d, d[0] * d[0] + d[1] * d[1], e, w);
            }
        }
    epot = e;
    wxx = w[0];
    wyy = w[1];
}

#ifdef PARTIKUM_WIDE
// The same for Lennard-Jones four pairs at a time on processors with 256-bit
// vectors: the displacements as in listforces4, one division per pair for u
// and f, each value computed as LJenergy and LJforce do. The lanes past a
// segment's end get a squared distance beyond the cutoff (u = f = 0).
__attribute__((target("avx2"))) void listenergy4(double& epot, double& wxx, double& wyy) {
    const listview v;
    const LJ4 c = lj4();
    const __m256d beyond = _mm256_set1_pd(2 * ss.cq + 1);
    __m256d e4 = _mm256_setzero_pd(), w4 = _mm256_setzero_pd();  // w4: {xx, yy, xx, yy}
    for (int k = 0; k < N; k++)
        for (int s = v.first[k]; s < v.first[k + 1]; s++) {
            const pair2 ri = v.place(k, s);
            const __m128d r2 = _mm_set_pd(ri[1], ri[0]);
            const int t1 = v.segbeg[s + 1];
            for (int t = v.segbeg[s]; t < t1; t += 4) {
                const four q = partners4(v, r2, t, t1);
                __m256d u, fr;
                ufLJ4(c, _mm256_blendv_pd(beyond, q.rr, q.in), u, fr);
                e4 = _mm256_add_pd(e4, u);
                // {f0, f0, f1, f1} and {f2, f2, f3, f3} times the displacements, times them again
                const __m256d g01 = _mm256_mul_pd(_mm256_unpacklo_pd(fr, fr), q.d01);
                const __m256d g23 = _mm256_mul_pd(_mm256_unpackhi_pd(fr, fr), q.d23);
                w4 = _mm256_add_pd(w4, _mm256_add_pd(_mm256_mul_pd(g01, q.d01), _mm256_mul_pd(g23, q.d23)));
            }
        }
    double eq[4], wq[4];
    _mm256_storeu_pd(eq, e4);
    _mm256_storeu_pd(wq, w4);
    epot = (eq[0] + eq[1]) + (eq[2] + eq[3]);
    wxx = wq[0] + wq[2];
    wyy = wq[1] + wq[3];
}
#endif

}  // namespace

bool verlet_energy_virial(double& epot, double& wxx, double& wyy) {
    epot = wxx = wyy = 0;
    if (!ready()) return false;
    const bool lj = f == fLJ && u == uLJ;
#ifdef PARTIKUM_WIDE
    if (lj && wide && wide_ok()) {
        listenergy4(epot, wxx, wyy);
        return true;
    }
#endif
    if (lj) listenergy(LJenergy{}, LJforce{}, epot, wxx, wyy);
    else listenergy(anypair{u}, anypair{f}, epot, wxx, wyy);
    return true;
}

void verlet_archive(archive_s& a) {
    a.vec(tab.perm);
    a.vec(tab.first);
    a.vec(tab.segbeg);
    a.vec(tab.segimg);
    a.vec(tab.nbr);
    a.vec(bx);
    a.vec(by);
    a.vec(pxy);
    a.vec(fxy);
    a.vec(cellof);
    a.vec(cellbeg);
    a.vec(cellfill);
    a.vec(bucket);
#ifdef PARTIKUM_WIDE
    a.vec(fx);
    a.vec(fy);
#endif
    uint64_t rl = rowlen;
    a.pod(rl);
    // built for the force field now set up (the function and its generation
    // are those of this process: a restored list is current or not at all)
    bool current = valid && bf == f && bgen == ssgen;
    a.pod(current);
    a.pod(bN);
    a.pod(bbc);
    a.pod(bL);
    a.pod(bcut);
    a.pod(nbuilds);
    if (a.saving) return;
    rowlen = static_cast<size_t>(rl);
    // a list whose indices do not fit its particles is built anew
    const size_t n = tab.perm.size();
    bool sane = current && bN == N && n == static_cast<size_t>(N) && tab.first.size() > n && bx.size() >= n &&
                by.size() >= n && pxy.size() >= n && fxy.size() >= n && !tab.segbeg.empty() &&
                tab.segimg.size() + 1 >= tab.segbeg.size() && static_cast<size_t>(tab.segbeg.back()) <= tab.nbr.size();
    for (size_t k = 0; sane && k < n; k++) sane = tab.perm[k] >= 0 && tab.perm[k] < N;
    for (size_t k = 0; sane && k <= n; k++)
        sane = tab.first[k] >= 0 && static_cast<size_t>(tab.first[k]) < tab.segbeg.size();
    for (size_t k = 0; sane && k < tab.segbeg.size(); k++)
        sane = tab.segbeg[k] >= 0 && static_cast<size_t>(tab.segbeg[k]) <= tab.nbr.size();
    for (size_t k = 0; sane && k < tab.segimg.size(); k++) sane = tab.segimg[k] < 9;
    for (size_t k = 0; sane && k < static_cast<size_t>(tab.segbeg.back()); k++)
        sane = tab.nbr[k] >= 0 && static_cast<size_t>(tab.nbr[k]) < 2 * n;
    valid = sane;
    bf = sane ? f : nullptr;
    bgen = ssgen;
}

}  // namespace partikum
