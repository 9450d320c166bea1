// Verlet neighbour list of the molecular-dynamics pair forces.
#include "engine/verlet.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>  // the four-pair loop (compiled for AVX2 only, chosen at run time)
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "engine/pairs.h"
#include "model/arith.h"
#include "engine/threads.h"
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
    std::vector<int> packed;            // particle index -> packed index (the threaded loops)
    std::vector<int> first;             // segments of k: first[k] .. first[k+1]
    std::vector<int> segbeg;            // partners of s: nbr[segbeg[s]] .. nbr[segbeg[s+1]]
    std::vector<unsigned char> segimg;  // image of segment s
    std::vector<int> nbr;               // partners: 2 k for packed index k (beyond segbeg.back(): room)
    std::vector<int> segend;            // full list: partners of s end at nbr[segend[s]] (room may follow)
    long listed = 0;                    // the partners listed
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
// The reproducible arithmetic takes the portable loops, or the vector loops
// below that give their bits: these sum in another order and list a few more pairs.
bool wide_ok() { return cpu_avx2() && cpu_fma() && !reproducible(); }
#endif

// Whether the Lennard-Jones force loops go four pairs at a time.
bool wide_now() {
#ifdef PARTIKUM_WIDE
    return f == fLJ && wide && wide_ok();
#else
    return false;
#endif
}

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

// The runs of rows lo .. hi of column col of the build's cells (seen with x
// shift sx), appended to runs[nr..]: rows below 0 and from n on are those of
// the other side, the particle shifted by L in y (in a periodic y only).
void column_runs(int n, bool pery, int col, int sx, int lo, int hi, siterun* runs, int& nr) {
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
}

void build_half(int n, double cut, bool eight, float cutf);
void build_full(int n, double cut, bool eight, float cutf);

// The counts of each thread's particles per cell (bin_threaded), and the
// first cell of each thread's run of cells.
std::vector<int> bincount, bincut;

// The sorting of build() on the threads, in two passes. First each thread
// takes a run of the particles, folds them into the box and counts them per
// cell; then each takes a run of the cells (about N/K particles) and places
// their particles, scanning all indices in increasing order, so that a cell
// holds its particles in increasing index as in the serial sort, and each
// thread writes only its own part of the packed arrays (with fx, fy, when
// given, their single-precision copies). Returns the largest |coordinate|.
double bin_threaded(int n, double rl, float* fxs, float* fys) {
    const bool perx = bc != BC_BOX, pery = bc == BC_PERIODIC;
    const size_t nc = static_cast<size_t>(n) * n;
    bincount.resize(static_cast<size_t>(threads) * nc);
    bincut.resize(static_cast<size_t>(threads) + 1);
    cellfill.resize(nc);
    double far = 0;
    PARTIKUM_OMP(omp parallel num_threads(threads) reduction(max : far))
    {
        const int nt = team_size(), t = thread_index();
        const int i0 = static_cast<int>(static_cast<long long>(N) * t / nt);
        const int i1 = static_cast<int>(static_cast<long long>(N) * (t + 1) / nt);
        int* cnt = bincount.data() + static_cast<size_t>(t) * nc;
        std::fill(cnt, cnt + nc, 0);
        for (int i = i0; i < i1; i++) {
            vector& ri = r[i];
            if (perx) fold(ri.x);
            if (pery) fold(ri.y);
            far = std::max(far, std::max(std::fabs(ri.x), std::fabs(ri.y)));  // a NaN is passed over
            const int c = cellindex(ri.x * rl, n) * n + cellindex(ri.y * rl, n);
            cellof[static_cast<size_t>(i)] = c;
            cnt[c]++;
        }
        PARTIKUM_OMP(omp barrier)
        PARTIKUM_OMP(omp single)
        {
            int k = 0;
            for (size_t c = 0; c < nc; c++) {
                cellbeg[c] = cellfill[c] = k;
                for (int q = 0; q < nt; q++) k += bincount[static_cast<size_t>(q) * nc + c];
            }
            cellbeg[nc] = k;
            for (int q = 0; q <= nt; q++) {
                const int from = static_cast<int>(static_cast<long long>(N) * q / nt);
                bincut[static_cast<size_t>(q)] =
                    q == nt ? static_cast<int>(nc)
                            : static_cast<int>(std::lower_bound(cellbeg.begin(), cellbeg.begin() + static_cast<std::ptrdiff_t>(nc), from) -
                                               cellbeg.begin());
            }
        }
        const unsigned c0 = static_cast<unsigned>(bincut[static_cast<size_t>(t)]);
        const unsigned span = static_cast<unsigned>(bincut[static_cast<size_t>(t) + 1]) - c0;
        for (int i = 0; span > 0 && i < N; i++) {
            const unsigned c = static_cast<unsigned>(cellof[static_cast<size_t>(i)]);
            if (c - c0 >= span) continue;  // another thread's cell
            const size_t k = static_cast<size_t>(cellfill[c]++);
            tab.perm[k] = i;
            bx[k] = r[i].x;
            by[k] = r[i].y;
            pxy[k] = pair2{r[i].x, r[i].y};
            if (fxs) {
                fxs[k] = static_cast<float>(r[i].x);
                fys[k] = static_cast<float>(r[i].y);
            }
        }
    }
    return far;
}
bool built_full = false;  // the last build listed each pair from both sides (threaded)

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
    tab.perm.resize(np);
    // room: the vector loops may read past a run (the threaded sort writes
    // every place itself, so only the room is cleared there)
    auto places = [np](auto& q) {
        if (threaded()) {
            q.resize(np + overrun);
            std::fill(q.begin() + static_cast<std::ptrdiff_t>(np), q.end(), 0);
        } else {
            q.assign(np + overrun, 0);
        }
    };
    places(bx);
    places(by);
    pxy.resize(np);
    double far = 0;  // the largest |coordinate| (for the rounding of the single-precision test)
#ifdef PARTIKUM_WIDE
    const bool eight = wide && wide_ok();
    if (eight) {
        places(fx);
        places(fy);
    }
    float* const fxs = eight ? fx.data() : nullptr;
    float* const fys = eight ? fy.data() : nullptr;
#else
    float* const fxs = nullptr;
    float* const fys = nullptr;
#endif
    if (threaded()) {
        far = bin_threaded(n, rl, fxs, fys);
    } else {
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
        for (int i = 0; i < N; i++) {
            const size_t k = static_cast<size_t>(cellfill[static_cast<size_t>(cellof[static_cast<size_t>(i)])]++);
            tab.perm[k] = i;
            bx[k] = r[i].x;
            by[k] = r[i].y;
            pxy[k] = pair2{r[i].x, r[i].y};
        }
    }

#ifdef PARTIKUM_WIDE
    float cutf = 0;
    if (eight) {
        if (!threaded())  // (the threaded sort has made them)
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

    if (threaded()) {
#ifdef PARTIKUM_WIDE
        build_full(n, cut, eight, cutf);
#else
        build_full(n, cut, false, 0);
#endif
    } else {
        build_half(n, cut,
#ifdef PARTIKUM_WIDE
                   eight, cutf
#else
                   false, 0
#endif
        );
    }
    built_full = threaded();
    valid = true;
    bN = N;
    bbc = bc;
    bL = L;
    bcut = ss.c;
    bf = f;
    bgen = ssgen;
    nbuilds++;
}

// The half list of build(): each pair once, in the order of the cells.
void build_half(int n, double cut, bool eight, float cutf) {
    const bool perx = bc != BC_BOX, pery = bc == BC_PERIODIC;
    const size_t np = static_cast<size_t>(N);
    (void)eight;
    (void)cutf;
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
    auto rows = [&](int col, int sx, int lo, int hi) { column_runs(n, pery, col, sx, lo, hi, runs, nr); };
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
    tab.listed = static_cast<long>(used);
}

// The full list of the threaded loops: for each particle every partner
// closer than c + skin, in the order of the cells around it (5 x 5, its own
// cell without itself), grouped by image as in the half list. The columns
// of cells are collected on the threads, each straight into its own room in
// nbr (the candidates of its particles, so the room is enough: segend marks
// where each segment ends, the rest of the room stays unused), and their
// segment tables are joined in order: the list is the same for every number
// of threads. (Each column's buffer on cache lines of its own: the threads
// append to neighbouring columns.)
struct alignas(128) colbuf_s {
    std::vector<int> first, segcnt;  // segments per particle; partners per segment
    std::vector<unsigned char> segimg;
    size_t segs0 = 0;  // where the column's segments start in the joined tables
    size_t listed = 0;  // its partners
};
std::vector<colbuf_s> colbuf;
std::vector<size_t> colroom;  // where each column's room starts in nbr (the end last)
std::vector<int> cellwin;     // the counts of the cells around each (build_full)
// The image rows of each thread, kept from build to build (a large system
// would otherwise map and clear them anew every time).
struct alignas(128) scratch_s {
    std::vector<int> rows;
};
std::vector<scratch_s> scratch;

void build_full(int n, double cut, bool eight, float cutf) {
    const bool perx = bc != BC_BOX, pery = bc == BC_PERIODIC;
    const size_t np = static_cast<size_t>(N);
    (void)eight;
    (void)cutf;
    if (colbuf.size() < static_cast<size_t>(n)) colbuf.resize(static_cast<size_t>(n));
    if (scratch.size() < static_cast<size_t>(threads)) scratch.resize(static_cast<size_t>(threads));
    // The room of each column: for each of its particles the particles of
    // the 5 x 5 cells around (counted as if both directions were periodic,
    // which can only count more) and what a collect may store beyond its
    // count, then three valid entries after the column's last partner.
    // (the counts with two cells of the other sides around them, then the
    // sums of five rows, then of five columns of those)
    const int m = n + 4;
    cellwin.resize(2 * static_cast<size_t>(m) * m);
    int* const pad = cellwin.data();
    int* const win = pad + static_cast<size_t>(m) * m;
    for (int px = 0; px < m; px++) {
        const size_t cx = static_cast<size_t>((px - 2 + n) % n) * n;
        for (int py = 0; py < m; py++) {
            const size_t c = cx + static_cast<size_t>((py - 2 + n) % n);
            pad[static_cast<size_t>(px) * m + py] = cellbeg[c + 1] - cellbeg[c];
        }
    }
    for (int px = 0; px < m; px++) {
        const int* q = pad + static_cast<size_t>(px) * m;
        for (int cy = 0; cy < n; cy++) win[static_cast<size_t>(px) * m + cy] = q[cy] + q[cy + 1] + q[cy + 2] + q[cy + 3] + q[cy + 4];
    }
    colroom.resize(static_cast<size_t>(n) + 1);
    size_t room = 0;
    for (int cx = 0; cx < n; cx++) {
        colroom[static_cast<size_t>(cx)] = room;
        const int* here = pad + static_cast<size_t>(cx + 2) * m + 2;
        for (int cy = 0; cy < n; cy++) {
            if (here[cy] == 0) continue;
            int around = 0;
            for (int px = cx; px < cx + 5; px++) around += win[static_cast<size_t>(px) * m + cy];
            room += static_cast<size_t>(here[cy]) * static_cast<size_t>(around + overrun);
        }
        room += 3;
    }
    colroom[static_cast<size_t>(n)] = room;
    std::vector<int>& nbr = tab.nbr;
    if (nbr.size() < room) nbr.resize(room + room / 8);
    const size_t rl = np + overrun;
    PARTIKUM_OMP(omp parallel num_threads(threads))
    {
        std::vector<int>& rowsmem = scratch[static_cast<size_t>(thread_index())].rows;
        if (rowsmem.size() < 9 * rl) rowsmem.resize(9 * rl);
        int* bucketrows[9];
        for (int img = 0; img < 9; img++) bucketrows[img] = rowsmem.data() + img * rl;
        PARTIKUM_OMP(omp for schedule(static))
        for (int cx = 0; cx < n; cx++) {
            colbuf_s& cb = colbuf[static_cast<size_t>(cx)];
            cb.first.clear();
            cb.segcnt.clear();
            cb.segimg.clear();
            size_t used = colroom[static_cast<size_t>(cx)];
            siterun runs[24];
            int nr = 0;
            auto rows = [&](int col, int sx, int lo, int hi) { column_runs(n, pery, col, sx, lo, hi, runs, nr); };
            for (int cy = 0; cy < n; cy++) {
                const size_t cell = static_cast<size_t>(cx) * n + cy;
                const int kbeg = cellbeg[cell], kend = cellbeg[cell + 1];
                for (int k = kbeg; k < kend; k++) {
                    nr = 0;
                    for (int dx = -2; dx <= 2; dx++) {
                        int col = cx + dx, sx = 0;
                        if (col < 0 || col >= n) {
                            if (!perx) continue;
                            sx = col < 0 ? 1 : -1;  // wrapped: the particle shifted by +-L
                            col += col < 0 ? n : -n;
                        }
                        if (dx != 0) {
                            rows(col, sx, cy - 2, cy + 2);
                            continue;
                        }
                        rows(col, 0, cy - 2, cy - 1);
                        runs[nr++] = siterun{kbeg, k, centre};  // its own cell without itself
                        runs[nr++] = siterun{k + 1, kend, centre};
                        rows(col, 0, cy + 1, cy + 2);
                    }
                    // all in the box itself (away from the periodic sides): straight into the list
                    bool allcentre = true;
                    for (int m = 0; m < nr; m++) allcentre &= runs[m].img == centre;
                    int* direct[9] = {};
                    direct[centre] = nbr.data() + used;
                    int* const* rowsk = allcentre ? direct : bucketrows;
                    int cnt[9] = {};
#ifdef PARTIKUM_WIDE
                    if (eight) collect8(runs, nr, bx[static_cast<size_t>(k)], by[static_cast<size_t>(k)], cutf,
                                        rowsk, cnt);
                    else
#endif
                        collect(runs, nr, bx[static_cast<size_t>(k)], by[static_cast<size_t>(k)], cut, rowsk, cnt);
                    int segs = 0;
                    for (int img = 0; img < 9; img++) {
                        if (cnt[img] == 0) continue;
                        cb.segcnt.push_back(cnt[img]);
                        cb.segimg.push_back(static_cast<unsigned char>(img));
                        if (!allcentre) std::copy(bucketrows[img], bucketrows[img] + cnt[img], nbr.data() + used);
                        used += static_cast<size_t>(cnt[img]);
                        segs++;
                    }
                    cb.first.push_back(segs);
                }
            }
            // three valid partners beyond the last, for the four-pair loops' last group
            std::fill(nbr.data() + used, nbr.data() + used + 3, 0);
            cb.listed = used - colroom[static_cast<size_t>(cx)];
        }
        // the segment tables joined in the order of the columns (= the
        // packed order of the particles): where each column starts, then
        // the columns on the threads
        PARTIKUM_OMP(omp single)
        {
            size_t segs = 0, listed = 0;
            for (int cx = 0; cx < n; cx++) {
                colbuf_s& cb = colbuf[static_cast<size_t>(cx)];
                cb.segs0 = segs;
                segs += cb.segimg.size();
                listed += cb.listed;
            }
            tab.first.resize(np + 1);
            tab.segbeg.resize(segs + 1);
            tab.segend.resize(segs);
            tab.segimg.resize(segs);
            tab.first[np] = static_cast<int>(segs);
            tab.segbeg[segs] = static_cast<int>(room);
            tab.packed.resize(np);
            tab.listed = static_cast<long>(listed);
        }
        PARTIKUM_OMP(omp for schedule(static))
        for (int cx = 0; cx < n; cx++) {
            const colbuf_s& cb = colbuf[static_cast<size_t>(cx)];
            std::copy(cb.segimg.begin(), cb.segimg.end(), tab.segimg.begin() + static_cast<std::ptrdiff_t>(cb.segs0));
            size_t s = cb.segs0, used = colroom[static_cast<size_t>(cx)], m = 0;
            size_t k = static_cast<size_t>(cellbeg[static_cast<size_t>(cx) * n]);
            for (const int segs : cb.first) {
                tab.first[k++] = static_cast<int>(s);
                for (int q = 0; q < segs; q++, s++, m++) {
                    tab.segbeg[s] = static_cast<int>(used);
                    used += static_cast<size_t>(cb.segcnt[m]);
                    tab.segend[s] = static_cast<int>(used);
                }
            }
        }
        PARTIKUM_OMP(omp for schedule(static))
        for (int k = 0; k < N; k++) tab.packed[static_cast<size_t>(tab.perm[static_cast<size_t>(k)])] = k;
    }
}

// How far ahead the loops in the packed order ask for a particle's r or a.
constexpr size_t prefetch_ahead = 16;

// The two largest of a set of squared displacements, and whether one was
// no number: the same for any split of the set and any order of merging.
struct largest2 {
    double m1 = 0, m2 = 0;
    bool nan = false;
    void add(double d2) {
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
    void merge(const largest2& o) {
        add(o.m1);
        add(o.m2);
        nan |= o.nan;
    }
};

// The particles of the threaded loops over the packed order go to the
// threads in blocks of fullblock, each thread a run of blocks.
constexpr int fullblock = 64;
std::vector<largest2> blocklargest;  // of each block of the threaded refresh

// Particles k0 .. k1 of the packed order: their places into pxy, their
// squared displacements into m.
void displacements(size_t k0, size_t k1, double sc, largest2& m) {
    const bool perx = bc != BC_BOX, pery = bc == BC_PERIODIC;
    const double bLh = bL / 2;
    for (size_t k = k0; k < k1; k++) {
        // the particles in the order of the cells: r is read out of order,
        // which in a large system misses the cache unless asked for ahead
        if (k + prefetch_ahead < k1) __builtin_prefetch(&r[tab.perm[k + prefetch_ahead]]);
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
        m.add(dx * dx + dy * dy);
    }
}

// The blocks differ in their partners (a particle of the dense part of a
// fluid has more than one near a bubble): each thread takes a run of blocks
// with about the same count of partners (groups of four), so that none waits
// long for the others at the end of the loop. The runs follow the list and
// the number of threads; the sums do not depend on them.
std::vector<int> blockcut;  // thread t: blocks blockcut[t] .. blockcut[t+1]-1
long blockcut_build = -1;   // the build they were made for
void balance_blocks() {
    const int nb = (N + fullblock - 1) / fullblock, nt = threads;
    if (blockcut_build == nbuilds && blockcut.size() == static_cast<size_t>(nt) + 1 && blockcut[static_cast<size_t>(nt)] == nb)
        return;
    std::vector<long> upto(static_cast<size_t>(nb) + 1, 0);  // the weight of blocks 0 .. b-1
    for (int b = 0; b < nb; b++) {
        long w = 0;
        const int k1 = std::min(N, (b + 1) * fullblock);
        for (int k = b * fullblock; k < k1; k++) {
            w += 2;  // the particle's own work
            for (int q = tab.first[static_cast<size_t>(k)]; q < tab.first[static_cast<size_t>(k) + 1]; q++)
                w += 1 + (tab.segend[static_cast<size_t>(q)] - tab.segbeg[static_cast<size_t>(q)] + 3) / 4;
        }
        upto[static_cast<size_t>(b) + 1] = upto[static_cast<size_t>(b)] + w;
    }
    blockcut.assign(static_cast<size_t>(nt) + 1, nb);
    for (int t = 0, b = 0; t < nt; t++) {
        const long goal = upto[static_cast<size_t>(nb)] * t / nt;
        while (b < nb && upto[static_cast<size_t>(b)] < goal) b++;
        blockcut[static_cast<size_t>(t)] = b;
    }
    blockcut_build = nbuilds;
}

// The blocks left of each thread's run, lo in the low half, the end in the
// high half (one word, so that taking from either end is one exchange).
struct alignas(64) blockqueue {
    std::atomic<unsigned long long> left{0};
};
blockqueue blockqueues[THREADS_MAX];
constexpr unsigned long long blockrange(long long lo, long long hi) {
    return static_cast<unsigned long long>(lo) | static_cast<unsigned long long>(hi) << 32;
}

// The runs of the next packedblocks (before the team starts).
void packedruns() {
    const int nb = (N + fullblock - 1) / fullblock, nt = threads;
    const bool cut = blockcut.size() == static_cast<size_t>(nt) + 1 && blockcut[static_cast<size_t>(nt)] == nb;
    for (int t = 0; t < nt; t++) {
        const long long b0 = cut ? blockcut[static_cast<size_t>(t)] : static_cast<long long>(nb) * t / nt;
        const long long b1 = cut ? blockcut[static_cast<size_t>(t) + 1] : static_cast<long long>(nb) * (t + 1) / nt;
        blockqueues[t].left.store(blockrange(b0, b1), std::memory_order_relaxed);
    }
}

// body(b) for the blocks b of the packed order on the threads (in a team of
// its own, or shared among the caller's team, whose caller has called
// packedruns): each thread takes the blocks of its run from the front, and
// then, when its run is done, those left at the end of the longest run of
// another (the processors of a shared machine do not run alike: a thread
// that finds its processor busy would otherwise keep the others waiting).
// Which thread takes a block changes nothing in what the block computes.
template <class Body>
void packedblocks(const Body& block) {
    auto run = [&]() {
        const int t = thread_index(), nq = threads;
        std::atomic<unsigned long long>& mine = blockqueues[t].left;
        for (unsigned long long q = mine.load(std::memory_order_acquire);;) {
            const long long lo = static_cast<long long>(q & 0xffffffffULL), hi = static_cast<long long>(q >> 32);
            if (lo >= hi) break;
            if (mine.compare_exchange_weak(q, blockrange(lo + 1, hi), std::memory_order_acq_rel))
                block(static_cast<int>(lo));
        }
        for (;;) {
            int victim = -1;
            long long most = 0;
            for (int v = 0; v < nq; v++) {
                const unsigned long long q = blockqueues[v].left.load(std::memory_order_relaxed);
                const long long n = static_cast<long long>(q >> 32) - static_cast<long long>(q & 0xffffffffULL);
                if (n > most) {
                    most = n;
                    victim = v;
                }
            }
            if (victim < 0) break;
            std::atomic<unsigned long long>& theirs = blockqueues[victim].left;
            unsigned long long q = theirs.load(std::memory_order_acquire);
            const long long lo = static_cast<long long>(q & 0xffffffffULL), hi = static_cast<long long>(q >> 32);
            if (lo < hi && theirs.compare_exchange_strong(q, blockrange(lo, hi - 1), std::memory_order_acq_rel))
                block(static_cast<int>(hi - 1));
        }
    };
    if (in_team()) {
        run();
        PARTIKUM_OMP(omp barrier)
    } else {
        packedruns();
        PARTIKUM_OMP(omp parallel num_threads(threads))
        run();
    }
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
    if (!valid || N != bN || bc != bbc || ss.c != bcut || f != bf || ssgen != bgen || built_full != threaded())
        return false;
    const double sc = bL / L;
    const size_t np = static_cast<size_t>(N);
    largest2 m;
    if (!threaded()) {
        displacements(0, np, sc, m);
    } else {
        // in the blocks of the force loop, shared out as it shares them (so
        // a thread writes the places it reads there); the two largest are
        // merged exactly
        constexpr size_t blk = fullblock;
        const int nblk = static_cast<int>((np + blk - 1) / blk);
        blocklargest.resize(static_cast<size_t>(nblk));
        packedblocks([&](int b) {
            largest2 mb;
            const size_t k0 = static_cast<size_t>(b) * blk;
            displacements(k0, std::min(np, k0 + blk), sc, mb);
            blocklargest[static_cast<size_t>(b)] = mb;
        });
        for (const largest2& mb : blocklargest) m.merge(mb);
    }
    return !m.nan && std::sqrt(m.m1) + std::sqrt(m.m2) < skin - ss.c * (sc - 1);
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
    const int* segend = tab.segend.data();  // the full list's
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

// What a force loop also sums for the measurement pass of the same
// positions: nothing, or the energy u(rr) and the virial f(rr) dx dx,
// f(rr) dy dy of each pair, one pair at a time in the order of the list (the
// order and arithmetic of the measurement's own pass over the list).
struct nomeasure {
    void add(pair2, double) {}
};
template <class U, class F>
struct pairmeasure {
    U uu;
    F ff;
    double e = 0;
    pair2 w = {0, 0};
    void add(pair2 d, double rr) {
        e += uu(rr);
        w += (ff(rr) * d) * d;
    }
};

// The listed partners nbr[t..t1) of a particle at ri (in the segment's
// image), two at a time: their forces into fp, the reaction into gi/gj, the
// virial {xx, yy} into w/w1 (two chains of sums each, not one twice as long),
// each pair into the measurement m.
template <class Fn, bool Virial, class M>
inline void segpairs(const Fn& fn, pair2 ri, const int* nbr, int t, int t1, const double* p, double* fp,
                     pair2& gi, pair2& gj, pair2& w, pair2& w1, M& m) {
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
        m.add(d0, rr[0]);
        m.add(d1, rr[1]);
    }
    if (t < t1) {
        const int j = nbr[t];
        const pair2 d = ri - listview::at(p, j);
        const double rr = d[0] * d[0] + d[1] * d[1];
        const pair2 g = fn(rr) * d;
        gi += g;
        listview::at(fp, j) -= g;
        if (Virial) w += g * d;
        m.add(d, rr);
    }
}

// The forces of the listed pairs into fxy, and their virial. Each particle's
// place and force are one register {x, y}; the pair function takes the
// squared distances of two partners at once.
template <class Fn, bool Virial, class M = nomeasure>
void listforces(const Fn& fn, double& wxx, double& wyy, M&& m = M{}) {
    const listview v;
    pair2 w = {0, 0}, w1 = {0, 0};
    for (int k = 0; k < N; k++) {
        pair2 gi = {0, 0}, gj = {0, 0};
        for (int s = v.first[k]; s < v.first[k + 1]; s++) {
            const pair2 ri = v.place(k, s);
            segpairs<Fn, Virial>(fn, ri, v.nbr, v.segbeg[s], v.segbeg[s + 1], v.p, v.fp, gi, gj, w, w1, m);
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
    __m256d cqv, r0qv;  // cq, r0q as the comparisons take them
};
// The measurement's sums of the same pairs (four lanes each, in the order
// and with the arithmetic of its own pass over the list): the energy, and
// the virial {xx, yy, xx, yy} of the pair functions as LJenergy and LJforce
// compute them (the forces above take the grouped form of force2).
struct measure4 {
    __m256d A;  // the spline's energy coefficient
    __m256d e, w;
};

// A product rounded to double before it is used: the compiler contracts a
// product and a following sum into one fused multiply-add in the loops
// compiled for it, which the measurement's own pass (compiled without) does not.
__attribute__((target("avx2"))) inline __m256d rounded(__m256d x) {
    asm("" : "+x"(x));
    return x;
}
// The fused form is the default result on processors with FMA (the files
// are compiled without contraction otherwise, see CMakeLists.txt).
#if defined(__clang__)
#define PARTIKUM_FUSED
#else
#define PARTIKUM_FUSED __attribute__((optimize("fp-contract=fast")))
#endif
// With Measure, the energy and the virial of the measurement's own pass
// (LJenergy, LJforce with every product rounded on its own, as in a loop
// compiled without fused multiply-adds) from the values the force has
// already: 1/rr, its square, 32/rr^2 - 16 (the same number in both forms:
// the product by 32 is exact, so a fused multiply-add rounds it alike), the
// spline's force and the two masks.
template <bool Virial, bool Tail, bool Measure>
__attribute__((target("avx2,fma"))) PARTIKUM_FUSED inline void group4(const listview& v, const LJ4f& c, __m128d r2, int t, int t1,
                                                   __m256d& g4, __m256d& w4, measure4& m) {
    const four q = partners4(v, r2, t, t1);
    quad rr;
    std::memcpy(&rr, &q.rr, sizeof rr);
    const quad ir2 = 1.0 / rr, x = rr - c.cq;
    const quad ir4 = ir2 * ir2;
    const quad a16 = 32 * ir4 - 16;
    const quad core = a16 * (ir4 * ir2);  // lj84_force6
    quad spline;
    ljspline_force(c.B, x, spline);
    __m256d corev, splinev;
    std::memcpy(&corev, &core, sizeof corev);
    std::memcpy(&splinev, &spline, sizeof splinev);
    const __m256d out = _mm256_cmp_pd(q.rr, c.cqv, _CMP_GT_OQ), incore = _mm256_cmp_pd(q.rr, c.r0qv, _CMP_LT_OQ);
    __m256d fr = _mm256_andnot_pd(out, _mm256_blendv_pd(splinev, corev, incore));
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
    if (Measure) {
        __m256d ir2v, ir4v, a16v, xv;
        std::memcpy(&ir2v, &ir2, sizeof ir2v);
        std::memcpy(&ir4v, &ir4, sizeof ir4v);
        std::memcpy(&a16v, &a16, sizeof a16v);
        std::memcpy(&xv, &x, sizeof xv);
        ir4v = rounded(ir4v);
        // 4 (r^-8 - r^-4), A x x; (32/rr^2 - 16)/rr^3 as ((a16/rr)/rr)/rr
        const __m256d ucore = _mm256_mul_pd(_mm256_set1_pd(4), _mm256_sub_pd(rounded(_mm256_mul_pd(ir4v, ir4v)), ir4v));
        const __m256d uspline = _mm256_mul_pd(_mm256_mul_pd(m.A, xv), xv);
        const __m256d fcore = _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(rounded(a16v), ir2v), ir2v), ir2v);
        // the lanes past a segment's end give +0, as a distance beyond the cutoff would
        const __m256d dead = Tail ? _mm256_or_pd(out, _mm256_xor_pd(q.in, _mm256_castsi256_pd(_mm256_set1_epi64x(-1))))
                                  : out;
        const __m256d u = _mm256_andnot_pd(dead, _mm256_blendv_pd(uspline, ucore, incore));
        const __m256d fm = _mm256_andnot_pd(dead, _mm256_blendv_pd(splinev, fcore, incore));
        m.e = _mm256_add_pd(m.e, rounded(u));
        const __m256d h01 = _mm256_mul_pd(_mm256_unpacklo_pd(fm, fm), q.d01);
        const __m256d h23 = _mm256_mul_pd(_mm256_unpackhi_pd(fm, fm), q.d23);
        m.w = _mm256_add_pd(m.w, _mm256_add_pd(rounded(_mm256_mul_pd(h01, q.d01)), rounded(_mm256_mul_pd(h23, q.d23))));
    }
}

template <bool Virial, bool Measure>
__attribute__((target("avx2,fma"))) PARTIKUM_FUSED void listforces4(const LJforce& fn, double& wxx, double& wyy, measure4& m) {
    const listview v;
    const quad cq = {fn.cq, fn.cq, fn.cq, fn.cq}, r0q = {fn.r0q, fn.r0q, fn.r0q, fn.r0q};
    const quad B = {fn.B, fn.B, fn.B, fn.B}, zero = {0, 0, 0, 0};
    const LJ4f fc = {cq, r0q, B, zero, _mm256_set1_pd(fn.cq), _mm256_set1_pd(fn.r0q)};
    __m256d w4 = _mm256_setzero_pd();  // {xx, yy, xx, yy}
    for (int k = 0; k < N; k++) {
        __m256d g4 = _mm256_setzero_pd();  // {x, y, x, y}
        for (int s = v.first[k]; s < v.first[k + 1]; s++) {
            const pair2 ri = v.place(k, s);
            const __m128d r2 = _mm_set_pd(ri[1], ri[0]);
            const int t1 = v.segbeg[s + 1];
            int t = v.segbeg[s];
            for (; t + 4 <= t1; t += 4) group4<Virial, false, Measure>(v, fc, r2, t, t1, g4, w4, m);
            if (t < t1) group4<Virial, true, Measure>(v, fc, r2, t, t1, g4, w4, m);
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

// The loops of the full list (threaded): each particle sums the force, the
// virial and (Measure) the energy of its own partners in the order of its
// list, its force into its own entry of fxy. The particles go to the
// threads in blocks of fullblock (each thread a run of blocks, the same at
// every step, so that it finds its particles' lists in its own cache); a
// block adds the virial and energy of its particles in their order, and the
// blocks are added in theirs afterwards: nothing depends on which thread ran
// what, or on how many there are.
std::vector<pair2> blockw;   // per block: the virial {xx, yy} of its particles' pairs
std::vector<double> blocke;  // per block: the energy of its particles' pairs

template <class Fn, class U, bool Measure>
inline void fullparticle(const listview& v, const Fn& fn, const U& uu, int k, pair2& wsum, double& esum) {
    pair2 g = {0, 0}, w = {0, 0};
    double e = 0;
    for (int s = v.first[k]; s < v.first[k + 1]; s++) {
        const pair2 ri = v.place(k, s);
        for (int t = v.segbeg[s]; t < v.segend[s]; t++) {
            const pair2 d = ri - listview::at(v.p, v.nbr[t]);
            const double rr = d[0] * d[0] + d[1] * d[1];
            const pair2 gg = fn(rr) * d;
            g += gg;
            w += gg * d;
            if (Measure) e += uu(rr);
        }
    }
    listview::at(v.fp, 2 * k) = g;
    wsum += w;
    if (Measure) esum += e;
}

#ifdef PARTIKUM_WIDE
// The same four partners at a time (Lennard-Jones, 256-bit vectors): each
// lane sums its own share of the particle's partners, the lanes are then
// added in a fixed order. The virial is always summed: under contraction
// the compiler fuses the force's products differently when they are not also
// needed for the virial, so a loop without it would give forces of other last
// bits, and a step would then depend on whether the pressure was wanted (or
// on whether the measurement's kept forces were used).
// (One particle per call: the loop over the particles, which OpenMP moves
// into a function of its own, then needs no vector type.)
template <bool Measure>
__attribute__((target("avx2,fma"))) PARTIKUM_FUSED void fullparticle4(const listview& v, int k, pair2& wsum,
                                                                      double& esum) {
    const LJforce fn;
    const quad cq = {fn.cq, fn.cq, fn.cq, fn.cq}, r0q = {fn.r0q, fn.r0q, fn.r0q, fn.r0q};
    const quad B = {fn.B, fn.B, fn.B, fn.B}, zero = {0, 0, 0, 0};
    const double A = ss.A;
    const quad Aq = {A, A, A, A};
    {
        __m256d g4 = _mm256_setzero_pd(), w4 = _mm256_setzero_pd(), e4 = _mm256_setzero_pd();
        for (int s = v.first[k]; s < v.first[k + 1]; s++) {
            const pair2 ri = v.place(k, s);
            const __m128d r2 = _mm_set_pd(ri[1], ri[0]);
            const int t1 = v.segend[s];
            for (int t = v.segbeg[s]; t < t1; t += 4) {
                const four q = partners4(v, r2, t, t1);
                quad rr;
                std::memcpy(&rr, &q.rr, sizeof rr);
                const quad ir2 = 1.0 / rr, x = rr - cq;
                quad core, spline;
                lj84_force6(ir2, core);
                ljspline_force(B, x, spline);
                const quad fq = rr > cq ? zero : (rr < r0q ? core : spline);
                __m256d fr;
                std::memcpy(&fr, &fq, sizeof fr);
                fr = _mm256_and_pd(fr, q.in);
                const __m256d g01 = _mm256_mul_pd(_mm256_unpacklo_pd(fr, fr), q.d01);
                const __m256d g23 = _mm256_mul_pd(_mm256_unpackhi_pd(fr, fr), q.d23);
                g4 = _mm256_add_pd(g4, _mm256_add_pd(g01, g23));
                w4 = _mm256_add_pd(w4, _mm256_add_pd(_mm256_mul_pd(g01, q.d01), _mm256_mul_pd(g23, q.d23)));
                if (Measure) {
                    quad ucore, uspline;
                    lj84_energy(ir2, ucore);
                    ljspline_energy(Aq, x, uspline);
                    const quad uq = rr > cq ? zero : (rr < r0q ? ucore : uspline);
                    __m256d u;
                    std::memcpy(&u, &uq, sizeof u);
                    e4 = _mm256_add_pd(e4, _mm256_and_pd(u, q.in));
                }
            }
        }
        double gq[4], wq[4], eq[4];
        _mm256_storeu_pd(gq, g4);
        listview::at(v.fp, 2 * k) = pair2{gq[0] + gq[2], gq[1] + gq[3]};
        _mm256_storeu_pd(wq, w4);
        wsum += pair2{wq[0] + wq[2], wq[1] + wq[3]};
        if (Measure) {
            _mm256_storeu_pd(eq, e4);
            esum += (eq[0] + eq[1]) + (eq[2] + eq[3]);
        }
    }
}
#endif

// The blocks of particles on the threads: one(k, w, e) sums particle k into
// its block's w and e. (The forces are added to a afterwards, in the order of
// a: added here, from the packed order, the threads would write to the same
// cache lines of a all the time.)
template <bool Measure, class One>
void fullblocks(const One& one) {  // (blockw, blocke and the runs made by fullroom)
    const int n = N;
    auto block = [&](int b) {
        pair2 w = {0, 0};
        double e = 0;
        const int k1 = std::min(n, (b + 1) * fullblock);
        for (int k = b * fullblock; k < k1; k++) {
            one(k, w, e);
        }
        blockw[static_cast<size_t>(b)] = w;
        blocke[static_cast<size_t>(b)] = e;
    };
    packedblocks(block);
}

// The forces of the full list into fxy, the virial
// of its pairs into wxx, wyy and (Measure) their energy into epot: the block
// sums added in the packed order, each pair counted from both sides, so
// halved (the virial is summed on every path, see fullparticle4).
// (fullloop: the blocks, which may run inside a team whose caller has sized
// fxy, blockw and blocke; fullsums: their sums afterwards.)
void fullroom() {
    const size_t np = static_cast<size_t>(N), nb = (np + fullblock - 1) / fullblock;
    fxy.resize(np);
    blockw.resize(nb);
    blocke.resize(nb);
    balance_blocks();
    packedruns();
}
template <bool Measure>
void fullloop() {
    const listview v;
#ifdef PARTIKUM_WIDE
    if (wide_now() && (!Measure || u == uLJ)) {
        fullblocks<Measure>([&v](int k, pair2& w, double& e) { fullparticle4<Measure>(v, k, w, e); });
    } else
#endif
    if (f == fLJ && (!Measure || u == uLJ)) {
        const LJforce fn;
        const LJenergy uu;
        fullblocks<Measure>([&](int k, pair2& w, double& e) {
            fullparticle<LJforce, LJenergy, Measure>(v, fn, uu, k, w, e);
        });
    } else {
        const anypair fn{f}, uu{u};
        fullblocks<Measure>([&](int k, pair2& w, double& e) {
            fullparticle<anypair, anypair, Measure>(v, fn, uu, k, w, e);
        });
    }
}
template <bool Measure>
void fullsums(double& wxx, double& wyy, double& epot) {
    pair2 w = {0, 0};
    double e = 0;
    for (size_t b = 0; b < blockw.size(); b++) {
        w += blockw[b];
        if (Measure) e += blocke[b];
    }
    wxx = 0.5 * w[0];
    wyy = 0.5 * w[1];
    epot = 0.5 * e;
}
template <bool Measure>
void fullpass(double& wxx, double& wyy, double& epot) {
    fullroom();
    fullloop<Measure>();
    fullsums<Measure>(wxx, wyy, epot);
}

// The list for the current positions, refreshed or built anew; false (and
// forgotten) when it cannot serve: c + skin reaches half the box, or there
// is no pair.
bool refreshed = false;  // the last ready() found the list current (no build)
bool ready() {
    if (!(ss.c + skin < Lh) || N < 2) {
        valid = false;
        return false;
    }
#ifdef ALWAYSBUILD
    build();
    refreshed = false;
#else
    refreshed = refresh();
    if (!refreshed) build();
#endif
    return true;
}

// The forces of the last measurement pass, computed with its sums at the
// positions pxy of list build number build, for the step that follows at
// the same positions (which then does not run the pair loop again).
struct kept_s {
    bool valid = false;
    long build = -1;
    double L = 0;
    bool wide = false;
    std::vector<pair2> p;
    double wxx = 0, wyy = 0;  // the virial of the forces as the force loop sums it
    bool virial = false;      // whether wxx, wyy were summed
    bool refreshed = false;   // the list was refreshed for them, not built
    std::vector<vector> r;    // the positions they were computed at
} kept;

// Whether the step finds the positions, box and system of the measurement
// pass, whose list was refreshed (not built) for them: a refresh now would
// give the same places and verdict, so the kept forces serve without it.
bool kept_again(bool Pneeded) {
    return kept.valid && kept.refreshed && (kept.virial || !Pneeded) && valid && N == bN && bc == bbc &&
           ss.c == bcut && f == bf && ssgen == bgen && built_full == threaded() && ss.c + skin < Lh && N >= 2 &&
           kept.build == nbuilds && kept.L == L && kept.wide == wide_now() && kept.r.size() == static_cast<size_t>(N) &&
           std::memcmp(kept.r.data(), r, kept.r.size() * sizeof(vector)) == 0;
}

// Whether fxy (and, if the step needs the pressure, kept.wxx, kept.wyy) are
// the forces of the current list and positions.
bool kept_serves(bool Pneeded) {
    return kept.valid && (kept.virial || !Pneeded) && kept.build == nbuilds && kept.L == L && kept.wide == wide_now() &&
           kept.p.size() == pxy.size() && std::memcmp(kept.p.data(), pxy.data(), pxy.size() * sizeof(pair2)) == 0;
}

#ifdef PARTIKUM_WIDE
// The forces into fxy four pairs at a time, alone or with the measurement's
// energy and virial (the sums of its lanes as its own pass adds them).
__attribute__((target("avx2,fma"))) PARTIKUM_FUSED void forces4(bool Pneeded, double& wxx, double& wyy) {
    measure4 none{};
    if (Pneeded) listforces4<true, false>(LJforce{}, wxx, wyy, none);
    else listforces4<false, false>(LJforce{}, wxx, wyy, none);
}
// (The virial of the forces only when the step needs it: virial.)
__attribute__((target("avx2,fma"))) PARTIKUM_FUSED void measured4(bool virial, double& fwxx, double& fwyy, double& epot,
                                                   double& wxx, double& wyy) {
    measure4 m{_mm256_set1_pd(ss.A), _mm256_setzero_pd(), _mm256_setzero_pd()};
    if (virial) listforces4<true, true>(LJforce{}, fwxx, fwyy, m);
    else listforces4<false, true>(LJforce{}, fwxx, fwyy, m);
    double eq[4], wq[4];
    _mm256_storeu_pd(eq, m.e);
    _mm256_storeu_pd(wq, m.w);
    epot = (eq[0] + eq[1]) + (eq[2] + eq[3]);
    wxx = wq[0] + wq[2];
    wyy = wq[1] + wq[3];
}

// The reproducible arithmetic four listed partners at a time, for processors
// with 256-bit vectors (AVX2, no fused multiply-add): the displacements and
// forces as in listforces4, each lane as force2 computes it, and every sum
// in the order of segpairs, so that the forces and the virial are bitwise
// those of listforces (the portable loop, which serves everywhere else). The
// two chains of segpairs, gi for the partners 0, 2, ... and gj for 1, 3, ...
// of a particle, share one register {gi, gj}, as do w and w1 of the virial.
template <bool Virial>
__attribute__((target("avx2"))) void listforces_fixed4(const LJforce& fn, double& wxx, double& wyy) {
    const listview v;
    const quad cq = {fn.cq, fn.cq, fn.cq, fn.cq}, r0q = {fn.r0q, fn.r0q, fn.r0q, fn.r0q};
    const quad B = {fn.B, fn.B, fn.B, fn.B}, zero = {0, 0, 0, 0};
    nomeasure none;
    __m256d W = _mm256_setzero_pd();  // {w, w1}
    for (int k = 0; k < N; k++) {
        __m256d G = _mm256_setzero_pd();  // {gi, gj}
        for (int s = v.first[k]; s < v.first[k + 1]; s++) {
            const pair2 ri = v.place(k, s);
            const __m128d r2 = _mm_set_pd(ri[1], ri[0]);
            const int t1 = v.segbeg[s + 1];
            int t = v.segbeg[s];
            for (; t + 4 <= t1; t += 4) {
                const four q = partners4(v, r2, t, t1);
                quad rr;
                std::memcpy(&rr, &q.rr, sizeof rr);
                quad core, spline;
                lj84_force6(1.0 / rr, core);
                ljspline_force(B, rr - cq, spline);
                const quad fq = rr > cq ? zero : (rr < r0q ? core : spline);
                __m256d fr;
                std::memcpy(&fr, &fq, sizeof fr);
                // {f0, f0, f1, f1} and {f2, f2, f3, f3} times the displacements
                const __m256d g01 = _mm256_mul_pd(_mm256_unpacklo_pd(fr, fr), q.d01);
                const __m256d g23 = _mm256_mul_pd(_mm256_unpackhi_pd(fr, fr), q.d23);
                const __m256d g[2] = {g01, g23}, d[2] = {q.d01, q.d23};
                for (int h = 0; h < 2; h++) {  // partners 0 and 1, then 2 and 3, as segpairs
                    const int* o = v.nbr + t + 2 * h;
                    G = _mm256_add_pd(G, g[h]);  // gi += g0, gj += g1
                    double* fa = v.fp + o[0];
                    _mm_store_pd(fa, _mm_sub_pd(_mm_load_pd(fa), _mm256_castpd256_pd128(g[h])));
                    double* fb = v.fp + o[1];
                    _mm_store_pd(fb, _mm_sub_pd(_mm_load_pd(fb), _mm256_extractf128_pd(g[h], 1)));
                    if (Virial) W = _mm256_add_pd(W, _mm256_mul_pd(g[h], d[h]));
                }
            }
            if (t < t1) {  // the last one to three as the portable loop, its chains going on
                alignas(32) double g[4], w[4];
                _mm256_store_pd(g, G);
                _mm256_store_pd(w, W);
                pair2 gi = {g[0], g[1]}, gj = {g[2], g[3]}, wi = {w[0], w[1]}, wj = {w[2], w[3]};
                segpairs<LJforce, Virial>(fn, ri, v.nbr, t, t1, v.p, v.fp, gi, gj, wi, wj, none);
                G = _mm256_setr_pd(gi[0], gi[1], gj[0], gj[1]);
                W = _mm256_setr_pd(wi[0], wi[1], wj[0], wj[1]);
            }
        }
        double* fk = v.fp + 2 * k;  // += gi + gj
        const __m128d gk = _mm_add_pd(_mm256_castpd256_pd128(G), _mm256_extractf128_pd(G, 1));
        _mm_store_pd(fk, _mm_add_pd(_mm_load_pd(fk), gk));
    }
    const __m128d wsum = _mm_add_pd(_mm256_castpd256_pd128(W), _mm256_extractf128_pd(W, 1));  // w += w1
    alignas(16) double ws[2];
    _mm_store_pd(ws, wsum);
    wxx = ws[0];
    wyy = ws[1];
}

// The measurement's sums of the listed Lennard-Jones pairs for the
// reproducible arithmetic, four pairs at a time (AVX2, no fused
// multiply-add): u and f of four squared distances at once, each lane as
// LJenergy and LJforce compute it, then the sums one pair after the other
// as pairmeasure adds them in the portable loop, so they are its bits.
__attribute__((target("avx2"))) void listenergy_fixed4(double& epot, double& wxx, double& wyy) {
    const listview v;
    pairmeasure<LJenergy, LJforce> m{LJenergy{}, LJforce{}};
    const quad cq = {m.uu.cq, m.uu.cq, m.uu.cq, m.uu.cq}, r0q = {m.uu.r0q, m.uu.r0q, m.uu.r0q, m.uu.r0q};
    const quad A = {m.uu.A, m.uu.A, m.uu.A, m.uu.A}, B = {m.ff.B, m.ff.B, m.ff.B, m.ff.B}, zero = {0, 0, 0, 0};
    for (int k = 0; k < N; k++)
        for (int s = v.first[k]; s < v.first[k + 1]; s++) {
            const pair2 ri = v.place(k, s);
            const int t1 = v.segbeg[s + 1];
            int t = v.segbeg[s];
            for (; t + 3 < t1; t += 4) {
                pair2 d[4];
                quad rr;
                for (int l = 0; l < 4; l++) {
                    d[l] = ri - listview::at(v.p, v.nbr[t + l]);
                    rr[l] = d[l][0] * d[l][0] + d[l][1] * d[l][1];
                }
                const quad ir2 = 1 / rr, x = rr - cq;
                quad ucore, uspline, fcore, fspline;
                lj84_energy(ir2, ucore);
                ljspline_energy(A, x, uspline);
                lj84_force(ir2, fcore);
                ljspline_force(B, x, fspline);
                const quad uq = rr > cq ? zero : (rr < r0q ? ucore : uspline);
                const quad fq = rr > cq ? zero : (rr < r0q ? fcore : fspline);
                for (int l = 0; l < 4; l++) {
                    m.e += uq[l];
                    m.w += (fq[l] * d[l]) * d[l];
                }
            }
            for (; t < t1; t++) {
                const pair2 d = ri - listview::at(v.p, v.nbr[t]);
                m.add(d, d[0] * d[0] + d[1] * d[1]);
            }
        }
    epot = m.e;
    wxx = m.w[0];
    wyy = m.w[1];
}
#endif

// The pair forces into fxy with their virial (and, with a measurement m,
// its sums of the same pairs).
template <class M>
void listpass(bool Pneeded, double& wxx, double& wyy, M& m) {
    fxy.assign(static_cast<size_t>(N), pair2{0, 0});
    if (f == fLJ) {
        if (Pneeded) listforces<LJforce, true>(LJforce{}, wxx, wyy, m);
        else listforces<LJforce, false>(LJforce{}, wxx, wyy, m);
    } else {
        if (Pneeded) listforces<anypair, true>(anypair{f}, wxx, wyy, m);
        else listforces<anypair, false>(anypair{f}, wxx, wyy, m);
    }
}

// The forces with the measurement m of the same pairs, one pair at a time.
template <class M>
void measured(M m, double& fwxx, double& fwyy, double& epot, double& wxx, double& wyy) {
    listpass(true, fwxx, fwyy, m);
    epot = m.e;
    wxx = m.w[0];
    wyy = m.w[1];
}

}  // namespace

bool verlet_forces(bool Pneeded, bool seta) {
    const bool again = kept_again(Pneeded);
    if (!again && !ready()) return false;
    double wxx = 0, wyy = 0;
    bool loop = false;  // the full list's pair loop still to run
    if (again || kept_serves(Pneeded)) {
        wxx = kept.wxx;
        wyy = kept.wyy;
    } else if (built_full) {
        kept.valid = false;
        loop = true;
    } else {
        kept.valid = false;
#ifdef PARTIKUM_WIDE
        if (wide_now()) {
            fxy.assign(static_cast<size_t>(N), pair2{0, 0});
            forces4(Pneeded, wxx, wyy);
        } else if (f == fLJ && wide && reproducible() && cpu_avx2()) {
            fxy.assign(static_cast<size_t>(N), pair2{0, 0});
            if (Pneeded) listforces_fixed4<true>(LJforce{}, wxx, wyy);
            else listforces_fixed4<false>(LJforce{}, wxx, wyy);
        } else
#endif
        {
            nomeasure none;
            listpass(Pneeded, wxx, wyy, none);
        }
    }
    const int n = N;
    if (built_full) {
        // The pair loop and then, by particle, each thread writing its own
        // blocks of a, in one team. Set into a (seta) as added to a zero.
        if (loop) fullroom();
        PARTIKUM_OMP(omp parallel num_threads(threads))
        {
            if (loop) fullloop<false>();
            for_particles<false>(n, [seta](int i) {  // (the team's end waits)
                const pair2 g = fxy[static_cast<size_t>(tab.packed[static_cast<size_t>(i)])];
                if (seta) a[i] = zero;
                a[i].x += g[0];
                a[i].y += g[1];
            });
        }
        if (loop) {
            double e;
            fullsums<false>(wxx, wyy, e);
        }
    } else {
        if (seta)
            for (int i = 0; i < n; i++) a[i] = zero;
        for (int k = 0; k < n; k++) {
            if (k + prefetch_ahead < static_cast<size_t>(n)) __builtin_prefetch(&a[tab.perm[k + prefetch_ahead]], 1);
            vector& ai = a[tab.perm[static_cast<size_t>(k)]];
            ai.x += fxy[static_cast<size_t>(k)][0];
            ai.y += fxy[static_cast<size_t>(k)][1];
        }
    }
    if (Pneeded) {
        En.Pxx += wxx;  // virial of the pairs
        En.Pyy += wyy;
    }
    return true;
}

long verlet_builds() { return nbuilds; }

long verlet_pairs() { return tab.listed; }

double verlet_range() { return ss.c + skin; }

void verlet_wide(bool on) { wide = on; }

void reset_verlet() {
    wide = true;
    valid = false;
    kept.valid = false;
    bN = bbc = -1;
    bL = 0;
    bcut = -1;
    bf = nullptr;
}

// The energy and virial of the listed pairs, for the measurement pass: the
// force loop of the step that follows at these positions, run now with the
// measurement's sums of the same pairs in their own order and arithmetic
// (so the numbers are those of a separate pass over the list), its forces
// kept for that step.
bool verlet_energy_virial(double& epot, double& wxx, double& wyy) {
    epot = wxx = wyy = 0;
    kept.valid = false;
    if (!ready()) return false;
    const bool lj = f == fLJ && u == uLJ;
    double fwxx = 0, fwyy = 0;
    bool usedwide = false;
    // the barostats' steps take the virial of the forces (MDstep: Pneeded)
    bool virial = true;
    if (built_full) {
        fullpass<true>(fwxx, fwyy, epot);
        wxx = fwxx;
        wyy = fwyy;
        usedwide = wide_now();
    } else
#ifdef PARTIKUM_WIDE
    if (lj && wide_now()) {
        usedwide = true;
        fxy.assign(static_cast<size_t>(N), pair2{0, 0});
        virial = method == MD_NPT_MTK || method == MD_NPT_BERENDSEN;
        measured4(virial, fwxx, fwyy, epot, wxx, wyy);
    } else if (lj && wide && reproducible() && cpu_avx2()) {  // the bits of the portable measured pass
        fxy.assign(static_cast<size_t>(N), pair2{0, 0});
        listforces_fixed4<true>(LJforce{}, fwxx, fwyy);
        listenergy_fixed4(epot, wxx, wyy);
    } else
#endif
    if (lj) measured(pairmeasure<LJenergy, LJforce>{LJenergy{}, LJforce{}}, fwxx, fwyy, epot, wxx, wyy);
    else measured(pairmeasure<anypair, anypair>{anypair{u}, anypair{f}}, fwxx, fwyy, epot, wxx, wyy);
    kept.valid = true;
    kept.build = nbuilds;
    kept.L = L;
    kept.wide = usedwide;
    kept.p = pxy;
    kept.wxx = fwxx;
    kept.wyy = fwyy;
    kept.virial = virial;
    kept.refreshed = refreshed;
    kept.r.assign(r, r + N);
    return true;
}

void verlet_archive(archive_s& a) {
    // A full list goes into the checkpoint without the room between its
    // columns: its segments one after the other, as the half list keeps them.
    std::vector<int> csegbeg, cnbr;
    const bool compact = a.saving && built_full && tab.segend.size() == tab.segimg.size();
    if (compact) {
        csegbeg.reserve(tab.segimg.size() + 1);
        cnbr.reserve(static_cast<size_t>(tab.listed) + 3);
        for (size_t q = 0; q < tab.segimg.size(); q++) {
            csegbeg.push_back(static_cast<int>(cnbr.size()));
            cnbr.insert(cnbr.end(), tab.nbr.begin() + tab.segbeg[q], tab.nbr.begin() + tab.segend[q]);
        }
        csegbeg.push_back(static_cast<int>(cnbr.size()));
        cnbr.insert(cnbr.end(), 3, 0);
    }
    a.vec(tab.perm);
    a.vec(tab.first);
    a.vec(compact ? csegbeg : tab.segbeg);
    a.vec(tab.segimg);
    a.vec(compact ? cnbr : tab.nbr);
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
    // the threaded loops' full list and the setting that chose it
    a.vec(tab.packed);
    a.pod(built_full);
    int k = threads;
    a.bounded(k, 0, THREADS_MAX);
    if (a.saving) return;
    set_threads(k);
    kept.valid = false;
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
    sane = sane && (!built_full || (tab.packed.size() == n && tab.segbeg.size() == tab.segimg.size() + 1));
    for (size_t k = 0; sane && built_full && k < n; k++) sane = tab.packed[k] >= 0 && tab.packed[k] < N;
    // the segments one after the other (the form of the checkpoint)
    tab.listed = tab.segbeg.empty() ? 0 : tab.segbeg.back();
    tab.segend.clear();
    if (sane && built_full)
        for (size_t q = 0; q < tab.segimg.size(); q++) tab.segend.push_back(tab.segbeg[q + 1]);
    valid = sane;
    bf = sane ? f : nullptr;
    bgen = ssgen;
}

}  // namespace partikum
