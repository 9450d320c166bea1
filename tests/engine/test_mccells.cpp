// The cell grid of the Monte Carlo displacements against the plain loop, and
// the inline Lennard-Jones functions against the model's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/linkcell.h"
#include "engine/mccells.h"
#include "engine/mcsweep.h"
#include "engine/methods.h"
#include "engine/pairs.h"
#include "engine_testing.h"
#include "model/arith.h"

namespace partikum {
namespace {

using namespace testing_support;

class MCcells : public ::testing::Test {
protected:
    void SetUp() override { fresh(4321); }
};

// The inline copies compute the smoothed Lennard-Jones energy and force bit
// for bit as the model's functions, in the core, the spline and beyond the
// cutoff, one at a time and two at once (the cell loops may use any form).
TEST_F(MCcells, InlineLennardJonesIsBitwiseTheModels) {
    for (double c : {2.5, 4.0}) {
        setss(FF_LJ, c);
        const LJenergy U;
        const LJforce F;
        for (double rr = 0.5; rr < ss.cq * 1.2; rr *= 1.001) {
            const double u0 = uLJ(rr), u1 = U(rr), f0 = fLJ(rr), f1 = F(rr);
            ASSERT_EQ(std::memcmp(&u0, &u1, sizeof u0), 0) << rr;
            ASSERT_EQ(std::memcmp(&f0, &f1, sizeof f0), 0) << rr;
            const double other = rr * 0.77;  // the second lane, often on the other branch
            const pair2 two = {rr, other};
            const pair2 u2 = uLJ2(two, U), f2 = fLJ2(two, F);
            const double uo = uLJ(other), fo = fLJ(other), ua = u2[0], ub = u2[1], fa = f2[0], fb = f2[1];
            ASSERT_EQ(std::memcmp(&u0, &ua, sizeof u0), 0) << rr;
            ASSERT_EQ(std::memcmp(&uo, &ub, sizeof u0), 0) << other;
            ASSERT_EQ(std::memcmp(&f0, &fa, sizeof f0), 0) << rr;
            ASSERT_EQ(std::memcmp(&fo, &fb, sizeof f0), 0) << other;
        }
    }
}

// A sweep is a sequence of accepted moves that carry particles across cell
// edges, into other columns and through the periodic sides. After every
// accepted move the grid must still give, for trial moves short and long,
// the energy change of the plain loop over all particles to rounding; under
// every bc, for Lennard-Jones (inline path, four sites at a time where the
// processor can and the portable loop) and the polynomial potential (through
// the pointer), also when one cell gets crowded (a rebuild).
TEST_F(MCcells, GridFollowsAcceptedMoves) {
    struct cfg {
        int boundary, ff;
        double rho;
    };
    const cfg cases[] = {{BC_BOX, FF_LJ, 0.6},      {BC_SLIT, FF_LJ, 0.6}, {BC_PERIODIC, FF_LJ, 0.6},
                         {BC_PERIODIC, FF_PD, 0.9}, {BC_SLIT, FF_PD, 0.3}, {BC_BOX, FF_PD, 0.3}};
    for (const cfg& c : cases) {
        fresh(4321);
        if (c.ff != FF_LJ) setss(c.ff, 3);
        lattice(400, c.rho, c.boundary);
        for (int i = 0; i < N; i++) {
            r[i].x += 0.3 * rndcos();
            r[i].y += 0.3 * rndcos();
        }
        ASSERT_TRUE(MCgrid_build()) << c.boundary;
        int checked = 0;
        for (int k = 0; k < 3000; k++) {
            const int i = static_cast<int>(irnd(N));
            // mostly short steps; every 7th a long one; the last 100 pile onto one spot
            const double step = k % 7 == 0 ? 0.4 * L : 0.6;
            double x1 = r[i].x + step * rndcos(), y1 = r[i].y + step * rndcos();
            if (k >= 2900) {
                x1 = 0.5 * L + 0.01 * rndcos();
                y1 = 0.5 * L + 0.01 * rndcos();
            }
            x1 -= L * std::floor(x1 / L);
            y1 -= L * std::floor(y1 / L);
            const double ref = MCpairdU_direct(i, x1, y1);
            if (k % 5 == 0 || k >= 2900) {
                for (bool wide : {true, false}) {
                    mcgrid_wide(wide);
                    ASSERT_NEAR(MCpairdU_cells(i, x1, y1), ref, 1e-11 * std::max(1.0, std::fabs(ref)))
                        << "bc " << c.boundary << " ff " << c.ff << " move " << k << " wide " << wide;
                }
                mcgrid_wide(true);
                checked++;
            }
            if (k % 2 == 0 || k >= 2900) {  // accept: the grid follows
                r[i].x = x1;
                r[i].y = y1;
                ASSERT_TRUE(mcgrid_move(i, x1, y1));
            }
        }
        EXPECT_GT(checked, 600);
    }
}

// Under the reproducible arithmetic the grid's Lennard-Jones loop gives the
// bits of the portable loop also where the processor runs it four sites at
// a time: short and long moves, with a particle lost far away and one at NaN.
TEST_F(MCcells, ReproducibleEnergyChangeGivesThePortableBits) {
    fresh(79);
    arith = ARITH_REPRODUCIBLE;
    lattice(400, 0.6, BC_BOX);
    r[0] = {1e6, -3e5};
    r[1] = {NAN, NAN};
    ASSERT_TRUE(MCgrid_build());
    for (int k = 0; k < 400; k++) {
        const int i = 2 + static_cast<int>(irnd(N - 2));
        const double step = k % 7 == 0 ? 0.4 * L : 0.6;
        const double x1 = std::min(std::max(r[i].x + step * rndcos(), 0.0), L);
        const double y1 = std::min(std::max(r[i].y + step * rndcos(), 0.0), L);
        mcgrid_wide(false);
        const double portable = MCpairdU_cells(i, x1, y1);
        mcgrid_wide(true);
        const double wide = MCpairdU_cells(i, x1, y1);
        ASSERT_EQ(std::memcmp(&wide, &portable, sizeof wide), 0) << k << ": " << wide << " " << portable;
    }
}

// A particle lost far away is no partner of anyone, and one whose position
// became NaN (a broken run) is none either in the cells: both Lennard-Jones
// loops (four sites at a time and portable) give the same energy change, for
// moves everywhere in a box holding both, and the one of the plain loop when
// only the far particle is there.
TEST_F(MCcells, LostParticlesAreNoPartners) {
    for (bool withnan : {false, true}) {
        fresh(77);
        lattice(400, 0.6, BC_BOX);
        r[0] = {1e6, -3e5};
        if (withnan) r[1] = {NAN, NAN};
        ASSERT_TRUE(MCgrid_build());
        for (int k = 0; k < 400; k++) {
            const int i = 2 + static_cast<int>(irnd(N - 2));
            const double x1 = std::min(std::max(r[i].x + 0.5 * rndcos(), 0.0), L);
            const double y1 = std::min(std::max(r[i].y + 0.5 * rndcos(), 0.0), L);
            mcgrid_wide(false);
            const double portable = MCpairdU_cells(i, x1, y1);
            mcgrid_wide(true);
            const double wide = MCpairdU_cells(i, x1, y1);
            ASSERT_TRUE(std::isfinite(wide)) << k;
            ASSERT_NEAR(wide, portable, 1e-12 * std::max(1.0, std::fabs(portable))) << k;
            if (!withnan) {
                const double ref = MCpairdU_direct(i, x1, y1);
                ASSERT_NEAR(wide, ref, 1e-11 * std::max(1.0, std::fabs(ref))) << k;
            }
        }
    }
}

// The sweep keeps its grid from one sweep to the next when nothing else moved
// the particles; any other change of the positions (a drag, a scaled box, an
// inserted particle, a swap of two) is noticed by the next build, so the energy
// changes stay those of the plain loop.
TEST_F(MCcells, GridNoticesPositionsChangedOutside) {
    lattice(400, 0.6, BC_PERIODIC);
    auto agrees = [](const char* what) {
        for (int k = 0; k < 200; k++) {
            const int i = static_cast<int>(irnd(N));
            double x1 = r[i].x + 0.4 * rndcos(), y1 = r[i].y + 0.4 * rndcos();
            x1 -= L * std::floor(x1 / L);
            y1 -= L * std::floor(y1 / L);
            const double ref = MCpairdU_direct(i, x1, y1);
            ASSERT_NEAR(MCpairdU_cells(i, x1, y1), ref, 1e-11 * std::max(1.0, std::fabs(ref))) << what << " " << k;
        }
    };
    ASSERT_TRUE(MCgrid_build());
    agrees("built");
    r[7] = {0.5 * L, 0.5 * L};  // dragged
    ASSERT_TRUE(MCgrid_build());
    agrees("dragged");
    std::swap(r[3], r[200]);  // same places, other particles
    ASSERT_TRUE(MCgrid_build());
    agrees("swapped");
    L *= 1.01;  // a volume trial: the box and every position scaled
    Lh = L / 2;
    for (int i = 0; i < N; i++) r[i] = {r[i].x * 1.01, r[i].y * 1.01};
    ASSERT_TRUE(MCgrid_build());
    agrees("scaled");
    r[N] = {0.25 * L, 0.75 * L};  // inserted
    N++;
    ASSERT_TRUE(MCgrid_build());
    agrees("inserted");
}

// A whole Metropolis sweep through the cells keeps the energy bookkeeping of
// the plain loop: the sum of the accepted energy changes equals the change of
// the total pair energy (each accepted dU was the true one), under every bc.
TEST_F(MCcells, SweepEnergyBookkeeping) {
    for (int boundary : {BC_BOX, BC_SLIT, BC_PERIODIC}) {
        fresh(99);
        lattice(300, 0.6, boundary);
        setncell();
        MCreset(MC_NVT);
        const double U0 = direct_pairs().U;
        double sumdU = 0;
        // replay the sweep's decisions: every accepted move's dU through the grid
        ASSERT_TRUE(MCgrid_build());
        for (int k = 0; k < 2000; k++) {
            const int i = static_cast<int>(irnd(N));
            double x1 = r[i].x + 0.3 * rndcos(), y1 = r[i].y + 0.3 * rndcos();
            x1 -= L * std::floor(x1 / L);
            y1 -= L * std::floor(y1 / L);
            const double dU = MCpairdU_cells(i, x1, y1);
            if (-T * std::log(rnd()) > dU) {
                sumdU += dU;
                r[i].x = x1;
                r[i].y = y1;
                ASSERT_TRUE(mcgrid_move(i, x1, y1));
            }
        }
        EXPECT_NEAR(U0 + sumdU, direct_pairs().U, 1e-9 * std::fabs(U0)) << "bc " << boundary;
        // and the sweep itself runs through the cells in this box
        EXPECT_TRUE(MCgrid_build());
        MCsweep();
        EXPECT_GT(accepted, 0);
    }
}

}  // namespace
}  // namespace partikum
