// The measurement pass through the linked cells against its plain pair loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/engine_testing.h"
#include "engine/linkcell.h"
#include "engine/verlet.h"
#include "measure/graphs.h"
#include "measure/measure.h"
#include "measure/profiles.h"
#include "model/arith.h"

namespace partikum {
namespace {

using namespace testing_support;

struct passresult {
    double Epot, Pxx, Pyy, Pwx0, Pwy0;
    unsigned h[NBINS + 1];
};

// One measurement pass with the given cell count (1: the plain loop).
passresult pass(int ncell) {
    ss.ncell = ncell;
    std::memset(hist, 0, sizeof hist);
    measurement_pass();
    passresult p{En.Epot, En.Pxx, En.Pyy, En.Pwx0, En.Pwy0, {}};
    std::memcpy(p.h, hist, sizeof hist);
    return p;
}

// The energy, the virial pressure tensor and the wall pressures of a liquid
// are sums over the same pairs whether the pairs come from the cells or from
// the plain loop with nearest images, so they agree to rounding; the RDF
// histogram (pairs up to 8.6, beyond the cutoff) has identical counts. Under
// every bc, with the RDF shown and not, with the Lennard-Jones kernels and
// with a pair function called through its pointer, with periodic
// coordinates that have drifted just outside the box as MD leaves them; the
// cells both four candidates at a time (where the processor can) and one at
// a time; in Monte Carlo, and in MD, where the energy and virial come from
// the Verlet list of the forces.
TEST(MeasureCells, PassEqualsPlainLoop) {
    struct cfg {
        int boundary, show, n, ff;
        double rho;
    };
    const cfg cases[] = {{BC_BOX, showRDF, 500, FF_LJ, 0.5},         {BC_SLIT, showRDF, 500, FF_LJ, 0.5},
                         {BC_PERIODIC, showRDF, 500, FF_LJ, 0.5},    {BC_PERIODIC, showQuantities, 300, FF_LJ, 0.7},
                         {BC_SLIT, showQuantities, 300, FF_LJ, 0.7}, {BC_BOX, showQuantities, 300, FF_LJ, 0.7},
                         {BC_PERIODIC, showRDF, 400, FF_PD, 0.6},    {BC_BOX, showQuantities, 300, FF_PD, 0.6}};
    for (const cfg& c : cases)
        for (const int m : {static_cast<int>(MC_NVT), static_cast<int>(MD_NVE)})
            for (const bool wide : {true, false}) {
                fresh(777);
                method = m;
                if (c.ff != FF_LJ) setss(c.ff, 1.5);
                Show = c.show;
                lattice(c.n, c.rho, c.boundary);
                for (int i = 0; i < N; i++) {
                    r[i].x += 0.25 * rndcos();
                    r[i].y += 0.25 * rndcos();
                }
                linkcell_wide(wide);
                verlet_wide(wide);
                const int n = ncellauto(N);
                ASSERT_GT(n, 1);
                const passresult direct = pass(1);
                const long builds = verlet_builds();
                const passresult cells = pass(n);
                EXPECT_EQ(verlet_builds() > builds, m == MD_NVE);  // the list serves MD only
                linkcell_wide(true);
                verlet_wide(true);
                const double tol = 1e-12 * (std::fabs(direct.Epot) + N);
                EXPECT_NEAR(cells.Epot, direct.Epot, tol)
                    << "bc " << c.boundary << " Show " << c.show << " method " << m << " wide " << wide;
                EXPECT_NEAR(cells.Pxx, direct.Pxx, 1e-12 * (std::fabs(direct.Pxx) + 1));
                EXPECT_NEAR(cells.Pyy, direct.Pyy, 1e-12 * (std::fabs(direct.Pyy) + 1));
                EXPECT_NE(cells.Epot, 0);
                EXPECT_EQ(cells.Pwx0, direct.Pwx0);
                EXPECT_EQ(cells.Pwy0, direct.Pwy0);
                unsigned counted = 0;
                for (int k = 0; k <= NBINS; k++) {
                    ASSERT_EQ(cells.h[k], direct.h[k]) << "bin " << k << " bc " << c.boundary << " wide " << wide;
                    counted += cells.h[k];
                }
                if (c.show == showRDF) {
                    EXPECT_GT(counted, 30u * N);  // the histogram reaches well beyond c
                }
            }
}

// Under the reproducible arithmetic the pass gives the bits of the portable
// loops also where the processor runs the vector loops: Monte Carlo (the
// cells' energy and virial) and MD (the Verlet list's), with the RDF.
TEST(MeasureCells, ReproduciblePassGivesThePortableBits) {
    for (const int m : {static_cast<int>(MC_NVT), static_cast<int>(MD_NVE)})
        for (const int boundary : {static_cast<int>(BC_BOX), static_cast<int>(BC_PERIODIC)}) {
            passresult got[2];
            for (const bool wide : {true, false}) {
                fresh(778);
                arith = ARITH_REPRODUCIBLE;
                method = m;
                Show = showRDF;
                lattice(500, 0.6, boundary);
                for (int i = 0; i < N; i++) {
                    r[i].x += 0.25 * rndcos();
                    r[i].y += 0.25 * rndcos();
                }
                linkcell_wide(wide);
                verlet_wide(wide);
                got[wide] = pass(ncellauto(N));
                linkcell_wide(true);
                verlet_wide(true);
            }
            // the doubles bit for bit, the histogram bin by bin
            EXPECT_EQ(std::memcmp(&got[0].Epot, &got[1].Epot, 5 * sizeof(double)), 0) << "method " << m << " bc " << boundary;
            EXPECT_EQ(std::memcmp(got[0].h, got[1].h, sizeof got[0].h), 0);
            EXPECT_NE(got[1].Epot, 0);
        }
}

// Pairs at distances on and next to the bin edges k/50 of the RDF (and a
// pair of coincident particles) fall into the same bins whichever way the
// cells count them, as in the plain loop: the bin of a pair is that of its
// squared distance, however it is computed.
TEST(MeasureCells, BinEdgesCountedAlike) {
    fresh(779);
    Show = showRDF;
    lattice(144, 0.0036);  // 12 x 12 sites 16.7 apart, far beyond the range
    const int ks[] = {0, 1, 49, 50, 51, 99, 100, 213, 250, 300, 399, 428, 429, 430};
    int m = 0;
    for (int i = 0; i + 1 < N; i += 2, m++) {
        // the second particle of a site pair moved next to the first one
        const double d = ks[m % 14] / 50.0;
        const int ulps = m / 14 % 5 - 2;  // -2 ... 2 ulps off the edge
        double x = d;
        for (int q = 0; q < ulps; q++) x = std::nextafter(x, 10.0);
        for (int q = 0; q > ulps; q--) x = std::nextafter(x, -1.0);
        r[i + 1].x = r[i].x + (x > 0 ? x : 0);
        r[i + 1].y = r[i].y;
    }
    const passresult direct = pass(1);
    unsigned counted = 0;
    for (int k = 0; k <= NBINS; k++) counted += direct.h[k];
    EXPECT_GE(counted, 60u);  // the pairs on the edges below 8.6
    for (const bool wide : {true, false}) {
        linkcell_wide(wide);
        const passresult cells = pass(ncellauto(N));
        for (int k = 0; k <= NBINS; k++) ASSERT_EQ(cells.h[k], direct.h[k]) << "bin " << k << " wide " << wide;
    }
    linkcell_wide(true);
}

// A box too small for the RDF's range in half of it: the plain loop serves
// (the cells are not asked for a range beyond half the box) and the pass
// still counts the RDF over nearest images.
TEST(MeasureCells, SmallBoxUsesPlainLoop) {
    fresh(778);
    Show = showRDF;
    lattice(100, 0.7, BC_PERIODIC);  // L = 12, Lh = 6 < 8.6
    const passresult a = pass(1), b = pass(ncellauto(N));
    for (int k = 0; k <= NBINS; k++) ASSERT_EQ(a.h[k], b.h[k]);
    EXPECT_EQ(a.Epot, b.Epot);
}

}  // namespace
}  // namespace partikum
