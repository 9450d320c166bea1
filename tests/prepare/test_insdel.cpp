// Changing the particle number while running; the centre of a periodic system.
#include <cmath>

#include "prepare/initcfg.h"
#include "measure/profiles.h"
#include "prepare/insdel.h"
#include "prepare_fixture.h"

using namespace partikum;

namespace {
// A box of number density rho for n particles, holding `start` of them.
void dilute_box(int n, int newbc, double rho, int start) {
    N = n;
    bc = newbc;
    L = rho2L(rho);
    Lh = L / 2;
    N = start;
}
}  // namespace

// The particle number is the rounded argument, clamped to 1..3000; the
// degrees of freedom follow it.
TEST_F(Prepare, InsdelRoundsAndClamps) {
    initcfg(CFG_GAS);
    insdel(300.4);
    EXPECT_EQ(N, 300);
    insdel(0);
    EXPECT_EQ(N, 1);
    EXPECT_EQ(En.Nf, 2);  // Monte Carlo: two degrees of freedom per disk
    insdel(-5);
    EXPECT_EQ(N, 1);
    insdel(std::nan(""));
    EXPECT_EQ(N, 1);
    dilute_box(NMAX, BC_BOX, 0.2, 300);
    insdel(1e9);
    EXPECT_EQ(N, NMAX);
    EXPECT_EQ(En.Nf, 2 * NMAX);
    insdel(299.5);
    EXPECT_EQ(N, 300);
}

// Removal picks the particles to go uniformly: from 5 particles down to 2,
// each survives with probability 2/5. Statistical: 4000 trials, tolerance
// four binomial standard errors.
TEST_F(Prepare, InsdelRemovesUniformly) {
    const int trials = 4000;
    int survived[5] = {0, 0, 0, 0, 0};
    for (int k = 0; k < trials; k++) {
        N = 5;
        for (int i = 0; i < 5; i++) r[i] = {static_cast<double>(i), 0};
        insdel(2);
        ASSERT_EQ(N, 2);
        ASSERT_NE(r[0].x, r[1].x);
        survived[static_cast<int>(r[0].x)]++;
        survived[static_cast<int>(r[1].x)]++;
    }
    const double p = 0.4, se = std::sqrt(p * (1 - p) / trials);
    for (int i = 0; i < 5; i++) EXPECT_NEAR(survived[i] / static_cast<double>(trials), p, 4 * se) << i;
}

// Inserted particles land in the accessible region of each boundary type,
// keep the exclusion distance in a dilute system and carry Maxwell-Boltzmann
// velocities: <v^2> = 2T in two dimensions. Statistical: 2000 particles,
// tolerance four standard errors of the mean (sd of v^2 is 2T).
TEST_F(Prepare, InsdelInsertsInTheAccessibleRegion) {
    for (int b : {BC_BOX, BC_SLIT, BC_PERIODIC}) {
        SCOPED_TRACE(b);
        dilute_box(2001, b, 0.05, 1);
        r[0] = {Lh, Lh};
        T = 2;
        insdel(2001);
        ASSERT_EQ(N, 2001);
        double v2 = 0, dmin2 = 1e9;
        for (int i = 1; i < N; i++) {
            const double lo = 0.8, hi = L - 0.8;
            if (b == BC_BOX) {
                ASSERT_TRUE(r[i].x >= lo && r[i].x < hi);
            }
            if (b != BC_PERIODIC) {
                ASSERT_TRUE(r[i].y >= lo && r[i].y < hi);
            }
            ASSERT_TRUE(r[i].x >= 0 && r[i].x < L && r[i].y >= 0 && r[i].y < L);
            EXPECT_EQ(a[i].x, 0);
            v2 += v[i].x * v[i].x + v[i].y * v[i].y;
            for (int j = 0; j < i; j++) dmin2 = std::fmin(dmin2, mi_dist2(r[i], r[j]));
        }
        EXPECT_GT(dmin2, 0.8 * 0.8);
        EXPECT_NEAR(v2 / (N - 1), 2 * T, 4 * 2 * T / std::sqrt(N - 1.0));
    }
}

// Insertion always ends, even into a crystal at close packing where no hole
// is as wide as the starting exclusion distance 0.82: the new particle then
// sits closer to a neighbour.
TEST_F(Prepare, InsdelIntoClosePackingEnds) {
    N = 300;
    initcfg(CFG_PERIODICCRYSTAL);  // 209 particles at density 0.87, no gaps
    const int n0 = N;
    insdel(n0 + 3);
    ASSERT_EQ(N, n0 + 3);
    for (int k = n0; k < N; k++) {
        double dmin2 = 1e9;
        for (int j = 0; j < k; j++) dmin2 = std::fmin(dmin2, mi_dist2(r[k], r[j]));
        EXPECT_LT(dmin2, 0.68);
    }
}

// The circular mean finds the centre of a cluster that straddles the
// periodic boundary (at 0, not at L/2); shift lies half a box away, plus L.
TEST_F(Prepare, CfgcenterAcrossTheBoundary) {
    dilute_box(2, BC_PERIODIC, 0.01, 2);
    r[0] = {0.1, 0.1};
    r[1] = {L - 0.1, L - 0.3};
    cfgcenter();
    EXPECT_NEAR(shift.x, L + Lh, 1e-9);
    EXPECT_NEAR(shift.y, L + Lh - 0.1, 1e-3);

    // A droplet centred at (3, L - 2): its centre is found from shift.
    N = 60;
    for (int i = 0; i < N; i++) {
        const double phi = 6.283185307179586 * i / N;
        r[i] = {std::fmod(3 + 2 * std::cos(phi) + L, L), std::fmod(L - 2 + 2 * std::sin(phi) + L, L)};
    }
    cfgcenter();
    EXPECT_NEAR(std::fmod(shift.x - Lh, L), 3, 1e-9);
    EXPECT_NEAR(std::fmod(shift.y - Lh, L), L - 2, 1e-9);

    bc = BC_SLIT;
    cfgcenter();
    EXPECT_NEAR(std::fmod(shift.x - Lh, L), 3, 1e-9);
    EXPECT_EQ(shift.y, L);
    bc = BC_BOX;
    cfgcenter();
    EXPECT_EQ(shift.x, L);
    EXPECT_EQ(shift.y, L);
}
