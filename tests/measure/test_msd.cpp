// Mean-square displacement across periodic boundaries.
#include <cmath>

#include "fixture.h"
#include "measure/msd.h"
#include "model/state.h"

using namespace partikum;
using partikum_test::Measure;

// A free particle moving at constant speed through a periodic box: its
// unwrapped displacement grows as v t, across every crossing of the boundary,
// and beyond the box size.
TEST_F(Measure, MsdContinuousAcrossPeriodicBoundary) {
    bc = BC_PERIODIC;
    N = 1;
    L = 10;
    Lh = 5;
    r[0] = {9.5, 2};
    msd_start();
    const double step = 1.5;  // per evaluation, below 0.45 L
    for (int k = 1; k <= 30; k++) {
        r[0].x = std::fmod(9.5 + k * step, L);  // the engines wrap positions
        r[0].y = std::fmod(2 + 10 - k * 0.5, L);
        vector msd = {0, 0};
        MSD(&msd);
        EXPECT_NEAR(msd.x, (k * step) * (k * step), 1e-9) << k;
        EXPECT_NEAR(msd.y, (k * 0.5) * (k * 0.5), 1e-9) << k;
    }
    EXPECT_EQ(MSDskip, 0);
    EXPECT_EQ(errmessage, 0);
}

// A jump beyond 0.45 of the box between two evaluations cannot be unwrapped
// reliably: MSD is switched off with banner 3 (the value is still returned).
TEST_F(Measure, MsdSwitchesOffBeyond045L) {
    bc = BC_SLIT;
    N = 2;
    L = 10;
    Lh = 5;
    r[0] = {1, 1};
    r[1] = {5, 5};
    msd_start();
    r[0].x = 5.6;  // 0.46 L
    vector msd = {0, 0};
    MSD(&msd);
    EXPECT_EQ(errmessage, 3);
    EXPECT_EQ(MSDskip, 1);
    EXPECT_NEAR(msd.x, 4.6 * 4.6 / 2, 1e-9);
}

// In a box nothing is unwrapped; the displacement is bounded by the box and
// the measurement is never switched off.
TEST_F(Measure, MsdBoxNeverSwitchesOff) {
    bc = BC_BOX;
    N = 1;
    L = 10;
    Lh = 5;
    r[0] = {1, 1};
    msd_start();
    r[0] = {9, 9};
    vector msd = {0, 0};
    MSD(&msd);
    EXPECT_EQ(MSDskip, 0);
    EXPECT_NEAR(msd.x, 64, 1e-9);
}
