// The neighbour colouring through the linked cells against its plain loop.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine_testing.h"
#include "engine/linkcell.h"
#include "model/controls.h"
#include "prepare/colors.h"

namespace partikum {
namespace {

using namespace testing_support;

// The coordination number of every particle (partners closer than ss.nbr,
// nearest images in the periodic directions) is a count over pairs, so the
// cells must give exactly the counts of the plain loop: checked against a
// direct count and through the colours, under every bc, for the default and
// a long neighbour range, in a dense and in a perturbed, dilute packing;
// the cells both four candidates at a time (where the processor can) and
// one at a time.
TEST(ColorsCells, NeighbourCountsEqualPlainLoop) {
    struct cfg {
        int boundary;
        double rho, nbr, jitter;
    };
    const cfg cases[] = {{BC_BOX, 0.9, 1.55, 0.3},      {BC_SLIT, 0.9, 1.55, 0.3},
                         {BC_PERIODIC, 0.9, 1.55, 0.3}, {BC_PERIODIC, 0.4, 2.2, 0.6},
                         {BC_SLIT, 0.4, 2.2, 0.6},       {BC_BOX, 0.4, 2.2, 0.6}};
    for (const cfg& c : cases)
        for (const bool wide : {true, false}) {
            fresh(31);
            linkcell_wide(wide);
            lattice(600, c.rho, c.boundary);
            for (int i = 0; i < N; i++) {
                r[i].x += c.jitter * rndcos();
                r[i].y += c.jitter * rndcos();
            }
            ss.nbr = c.nbr;
            ss.nbrq = c.nbr * c.nbr;
            ss.ncell = 1;  // the plain loop
            neighbors();
            const std::vector<int> plain(molcol, molcol + N);
            ss.ncell = ncellauto(N);
            neighbors();
            int spread[8] = {};
            for (int i = 0; i < N; i++) {
                int n = 0;
                for (int j = 0; j < N; j++) {
                    double dx = r[i].x - r[j].x, dy = r[i].y - r[j].y;
                    nearest(dx, dy);
                    if (j != i && dx * dx + dy * dy < ss.nbrq) n++;
                }
                ASSERT_EQ(nbrcount[i], n) << "particle " << i << " bc " << c.boundary << " wide " << wide;
                ASSERT_EQ(molcol[i], plain[i]) << "particle " << i << " bc " << c.boundary;
                spread[n < 7 ? n : 7]++;
            }
            int classes = 0;
            for (int k : spread) classes += k > 0;
            EXPECT_GE(classes, 3) << "bc " << c.boundary;  // the packing gives varied counts
            linkcell_wide(true);
        }
}

}  // namespace
}  // namespace partikum
