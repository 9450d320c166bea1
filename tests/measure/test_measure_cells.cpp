// The measurement pass through the linked cells against its plain pair loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/engine_testing.h"
#include "engine/linkcell.h"
#include "measure/graphs.h"
#include "measure/measure.h"
#include "measure/profiles.h"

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
// every bc, with the RDF shown and not, and with periodic coordinates that
// have drifted just outside the box as MD leaves them.
TEST(MeasureCells, PassEqualsPlainLoop) {
    struct cfg {
        int boundary, show, n;
        double rho;
    };
    const cfg cases[] = {{BC_BOX, showRDF, 500, 0.5},       {BC_SLIT, showRDF, 500, 0.5},
                         {BC_PERIODIC, showRDF, 500, 0.5},  {BC_PERIODIC, showQuantities, 300, 0.7},
                         {BC_SLIT, showQuantities, 300, 0.7}, {BC_BOX, showQuantities, 300, 0.7}};
    for (const cfg& c : cases) {
        fresh(777);
        Show = c.show;
        lattice(c.n, c.rho, c.boundary);
        for (int i = 0; i < N; i++) {
            r[i].x += 0.25 * rndcos();
            r[i].y += 0.25 * rndcos();
        }
        const int n = ncellauto(N);
        ASSERT_GT(n, 1);
        const passresult direct = pass(1), cells = pass(n);
        const double tol = 1e-12 * (std::fabs(direct.Epot) + N);
        EXPECT_NEAR(cells.Epot, direct.Epot, tol) << "bc " << c.boundary << " Show " << c.show;
        EXPECT_NEAR(cells.Pxx, direct.Pxx, 1e-12 * (std::fabs(direct.Pxx) + 1));
        EXPECT_NEAR(cells.Pyy, direct.Pyy, 1e-12 * (std::fabs(direct.Pyy) + 1));
        EXPECT_EQ(cells.Pwx0, direct.Pwx0);
        EXPECT_EQ(cells.Pwy0, direct.Pwy0);
        unsigned counted = 0;
        for (int k = 0; k <= NBINS; k++) {
            ASSERT_EQ(cells.h[k], direct.h[k]) << "bin " << k << " bc " << c.boundary;
            counted += cells.h[k];
        }
        if (c.show == showRDF) {
            EXPECT_GT(counted, 30u * N);  // the histogram reaches well beyond c
        }
    }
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
