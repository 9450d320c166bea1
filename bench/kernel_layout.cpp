// Layouts of the full-list force loop (the threaded setting's), side by side
// on one configuration: how fast the vector unit goes through the pairs.
//
//   A  each particle against its own list, four partners per vector: the
//      partners' {x, y} loaded one by one and paired up (the loop in use);
//   B  four consecutive particles of the cell order against the union of
//      their lists, one partner broadcast to all four lanes: no loads per
//      lane, but pairs of one particle's list evaluated for all four;
//   C  four against four (the union's groups of four in the cell order),
//      both sides as vectors of x and of y, the partner side rotated.
// All three give the same forces to rounding (printed). Periodic images are
// left out (pairs across the sides are missing in all three alike), the
// lists hold every pair closer than the cutoff plus the skin (0.7).
//
//     kernel_layout FILE.sim [rounds]
//
// Prints per layout the best time of one pass over all particles, the pairs
// evaluated per pair inside the cutoff, and the time per pair inside it.
#include <immintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "io/reset.h"
#include "io/simfile.h"
#include "model/potentials.h"
#include "model/state.h"

using namespace partikum;

namespace {

std::vector<double> X, Y, XY;  // places in the cell order: x, y and {x, y}
int n = 0;

// The force of four squared distances: the smoothed Lennard-Jones 8-4 of the
// program (its core as lj84_force6, its spline, zero beyond the cutoff).
__attribute__((target("avx2,fma"))) inline __m256d force4(__m256d rr) {
    typedef double quad __attribute__((vector_size(32)));
    quad q, core, spline;
    std::memcpy(&q, &rr, sizeof q);
    const quad cq = {ss.cq, ss.cq, ss.cq, ss.cq}, r0q = {ss.r0q, ss.r0q, ss.r0q, ss.r0q}, zero = {0, 0, 0, 0};
    const quad B = {ss.B, ss.B, ss.B, ss.B};
    lj84_force6(1.0 / q, core);
    ljspline_force(B, q - cq, spline);
    const quad f = q > cq ? zero : (q < r0q ? core : spline);
    __m256d out;
    std::memcpy(&out, &f, sizeof out);
    return out;
}

std::vector<int> afirst, anbr;  // A: partners 2 k of each particle
__attribute__((target("avx2,fma"))) void layoutA(double* F) {
    for (int k = 0; k < n; k++) {
        const __m128d r2 = _mm_loadu_pd(&XY[2 * k]);
        __m256d g4 = _mm256_setzero_pd();
        const int t1 = afirst[k + 1];
        for (int t = afirst[k]; t < t1; t += 4) {
            const int* o = &anbr[t];
            const __m256d d01 = _mm256_set_m128d(_mm_sub_pd(r2, _mm_loadu_pd(&XY[o[1]])), _mm_sub_pd(r2, _mm_loadu_pd(&XY[o[0]])));
            const __m256d d23 = _mm256_set_m128d(_mm_sub_pd(r2, _mm_loadu_pd(&XY[o[3]])), _mm_sub_pd(r2, _mm_loadu_pd(&XY[o[2]])));
            const __m256d rr = _mm256_hadd_pd(_mm256_mul_pd(d01, d01), _mm256_mul_pd(d23, d23));
            const __m256d in =
                _mm256_castsi256_pd(_mm256_cmpgt_epi64(_mm256_set1_epi64x(t1 - t), _mm256_setr_epi64x(0, 2, 1, 3)));
            const __m256d fr = _mm256_and_pd(force4(rr), in);
            g4 = _mm256_add_pd(g4, _mm256_add_pd(_mm256_mul_pd(_mm256_unpacklo_pd(fr, fr), d01),
                                                 _mm256_mul_pd(_mm256_unpackhi_pd(fr, fr), d23)));
        }
        double g[4];
        _mm256_storeu_pd(g, g4);
        F[2 * k] = g[0] + g[2];
        F[2 * k + 1] = g[1] + g[3];
    }
}

// The sums of a group of four into F.
__attribute__((target("avx2"))) void store4(double* F, int c, __m256d fx, __m256d fy) {
    double a[4], b[4];
    _mm256_storeu_pd(a, fx);
    _mm256_storeu_pd(b, fy);
    for (int l = 0; l < 4 && 4 * c + l < n; l++) {
        F[2 * (4 * c + l)] = a[l];
        F[2 * (4 * c + l) + 1] = b[l];
    }
}

std::vector<int> bfirst, bnbr;  // B: partners j of each group of four (its own members too)
__attribute__((target("avx2,fma"))) void layoutB(double* F) {
    for (int c = 0; c < (n + 3) / 4; c++) {
        const __m256d xi = _mm256_loadu_pd(&X[4 * c]), yi = _mm256_loadu_pd(&Y[4 * c]);
        __m256d fx = _mm256_setzero_pd(), fy = _mm256_setzero_pd();
        for (int t = bfirst[c]; t < bfirst[c + 1]; t++) {
            const int j = bnbr[t];
            const __m256d dx = _mm256_sub_pd(xi, _mm256_broadcast_sd(&X[j]));
            const __m256d dy = _mm256_sub_pd(yi, _mm256_broadcast_sd(&Y[j]));
            const __m256d rr = _mm256_fmadd_pd(dx, dx, _mm256_mul_pd(dy, dy));
            const __m256d fr = _mm256_and_pd(force4(rr), _mm256_cmp_pd(rr, _mm256_setzero_pd(), _CMP_GT_OQ));
            fx = _mm256_fmadd_pd(fr, dx, fx);
            fy = _mm256_fmadd_pd(fr, dy, fy);
        }
        store4(F, c, fx, fy);
    }
}

std::vector<int> cfirst, cnbr;  // C: partner groups of each group of four (its own too)
__attribute__((target("avx2,fma"))) void layoutC(double* F) {
    for (int c = 0; c < (n + 3) / 4; c++) {
        const __m256d xi = _mm256_loadu_pd(&X[4 * c]), yi = _mm256_loadu_pd(&Y[4 * c]);
        __m256d fx = _mm256_setzero_pd(), fy = _mm256_setzero_pd();
        for (int t = cfirst[c]; t < cfirst[c + 1]; t++) {
            __m256d xj = _mm256_loadu_pd(&X[4 * cnbr[t]]), yj = _mm256_loadu_pd(&Y[4 * cnbr[t]]);
            for (int rot = 0; rot < 4; rot++) {
                const __m256d dx = _mm256_sub_pd(xi, xj), dy = _mm256_sub_pd(yi, yj);
                const __m256d rr = _mm256_fmadd_pd(dx, dx, _mm256_mul_pd(dy, dy));
                const __m256d fr = _mm256_and_pd(force4(rr), _mm256_cmp_pd(rr, _mm256_setzero_pd(), _CMP_GT_OQ));
                fx = _mm256_fmadd_pd(fr, dx, fx);
                fy = _mm256_fmadd_pd(fr, dy, fy);
                xj = _mm256_permute4x64_pd(xj, 0x39);
                yj = _mm256_permute4x64_pd(yj, 0x39);
            }
        }
        store4(F, c, fx, fy);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kernel_layout FILE.sim [rounds]\n");
        return 2;
    }
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
        std::fprintf(stderr, "kernel_layout: needs AVX2 and FMA\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 400;
    reset_state();
    Nlimit = NCAP;  // headless: up to the arrays' capacity
    setss(FF_LJ, 4);  // the file's cutoff, if it names one, replaces 4
    if (loadsim(argv[1]) != 0) return 1;
    n = N;
    std::printf("%s: N = %d, L = %g, cutoff %g\n", argv[1], N, L, ss.c);
    const double R = ss.c + 0.7, w = R / 2;
    const int nc = std::max(1, static_cast<int>(L / w));
    auto cell = [&](int i) {
        const int cx = std::min(nc - 1, static_cast<int>(r[i].x / L * nc)), cy = std::min(nc - 1, static_cast<int>(r[i].y / L * nc));
        return cx * nc + cy;
    };
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) order[static_cast<size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return cell(a) < cell(b); });
    X.assign(static_cast<size_t>(n) + 8, 1e6);  // groups of four beyond the last: far away
    Y.assign(static_cast<size_t>(n) + 8, 1e6);
    XY.assign(2 * static_cast<size_t>(n) + 16, 1e6);
    for (int k = 0; k < n; k++) {
        X[static_cast<size_t>(k)] = XY[2 * static_cast<size_t>(k)] = r[order[static_cast<size_t>(k)]].x;
        Y[static_cast<size_t>(k)] = XY[2 * static_cast<size_t>(k) + 1] = r[order[static_cast<size_t>(k)]].y;
    }
    // the lists (a plain double loop: this is about the force loop, not the build)
    auto d2 = [&](int a, int b) { return (X[a] - X[b]) * (X[a] - X[b]) + (Y[a] - Y[b]) * (Y[a] - Y[b]); };
    long inside = 0;
    afirst.push_back(0);
    for (int k = 0; k < n; k++) {
        for (int j = 0; j < n; j++)
            if (j != k && d2(k, j) < R * R) {
                anbr.push_back(2 * j);
                inside += d2(k, j) < ss.cq;
            }
        afirst.push_back(static_cast<int>(anbr.size()));
    }
    anbr.insert(anbr.end(), 3, 0);
    const int groups = (n + 3) / 4;
    bfirst.push_back(0);
    cfirst.push_back(0);
    for (int c = 0; c < groups; c++) {
        std::set<int> ub, uc;
        for (int k = 4 * c; k < std::min(n, 4 * c + 4); k++) {
            ub.insert(k);
            uc.insert(c);
            for (int t = afirst[k]; t < afirst[k + 1]; t++) {
                ub.insert(anbr[t] / 2);
                uc.insert(anbr[t] / 8);
            }
        }
        bnbr.insert(bnbr.end(), ub.begin(), ub.end());
        cnbr.insert(cnbr.end(), uc.begin(), uc.end());
        bfirst.push_back(static_cast<int>(bnbr.size()));
        cfirst.push_back(static_cast<int>(cnbr.size()));
    }
    auto best = [&](void (*layout)(double*), std::vector<double>& F) {
        F.assign(2 * static_cast<size_t>(n), 0);
        double b = 1e9;
        for (int k = 0; k < rounds; k++) {
            const auto t0 = std::chrono::steady_clock::now();
            layout(F.data());
            b = std::min(b, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return b;
    };
    std::vector<double> FA, FB, FC;
    const double ta = best(layoutA, FA), tb = best(layoutB, FB), tc = best(layoutC, FC);
    double db = 0, dc = 0, fmax = 0;
    for (size_t i = 0; i < FA.size(); i++) {
        db = std::max(db, std::fabs(FA[i] - FB[i]));
        dc = std::max(dc, std::fabs(FA[i] - FC[i]));
        fmax = std::max(fmax, std::fabs(FA[i]));
    }
    const long ea = afirst[static_cast<size_t>(n)], eb = 4L * bfirst[static_cast<size_t>(groups)],
               ec = 16L * cfirst[static_cast<size_t>(groups)];
    std::printf("%ld pairs inside the cutoff (each from both sides), largest force %.3g\n", inside, fmax);
    std::printf("| layout | us per pass | pairs evaluated per pair inside | ns per pair inside | largest force difference to A |\n");
    std::printf("|---|---|---|---|---|\n");
    std::printf("| A own list, 4 partners per vector | %.1f | %.2f | %.3f | |\n", ta * 1e6, double(ea) / inside, ta * 1e9 / inside);
    std::printf("| B 4 particles x 1 partner broadcast | %.1f | %.2f | %.3f | %.2g |\n", tb * 1e6, double(eb) / inside,
                tb * 1e9 / inside, db);
    std::printf("| C 4 x 4 groups | %.1f | %.2f | %.3f | %.2g |\n", tc * 1e6, double(ec) / inside, tc * 1e9 / inside, dc);
    return 0;
}
