// Block evaluation: block averages, the ring of the convergence graph and
// the distribution bars.
#include <cmath>

#include "fixture.h"
#include "measure/graphs.h"
#include "measure/measure.h"
#include "measure/profiles.h"
#include "model/state.h"

using namespace partikum;
using partikum_test::Measure;

namespace {
// One block of one frame whose pressure tensor is (p, p).
void pressure_block(double p) {
    block = 1;
    iblock = 1;
    sum[0] = sum[1] = p;
    sum[5] = 400;
    ASSERT_EQ(evaluate_block(), 1);
}
}  // namespace

// The block averages are the slot sums over the frames of the block; the
// block is cleared afterwards.
TEST_F(Measure, BlockAverages) {
    method = MD_BUSSI;
    T = 2;
    N = 100;
    L = 20;
    bc = BC_PERIODIC;
    block = 4;
    iblock = 3;
    EXPECT_EQ(evaluate_block(), 0);  // block not full yet
    iblock = 4;
    const double s[NSUM] = {4, 8, -400, 800, 8, 1600, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.4};
    for (int k = 0; k < NSUM; k++) sum[k] = s[k];
    hist[3] = 7;
    ASSERT_EQ(evaluate_block(), 1);
    const blockresult_s& b = lastblock;
    EXPECT_DOUBLE_EQ(b.Pxx, 1);
    EXPECT_DOUBLE_EQ(b.Pyy, 2);
    EXPECT_DOUBLE_EQ(b.Pvir, 1.5);
    EXPECT_DOUBLE_EQ(b.V, 400);
    EXPECT_DOUBLE_EQ(b.rho, 0.25);
    EXPECT_DOUBLE_EQ(b.T, 2);  // slot 4 for MD
    EXPECT_DOUBLE_EQ(b.Epot, -100);
    EXPECT_DOUBLE_EQ(b.Etot, 100);
    EXPECT_DOUBLE_EQ(b.Z, (4 + 8) / (2 * 4 * 2 * 0.25));
    EXPECT_DOUBLE_EQ(b.gamma, 20 * (8 - 4) / 4.0);
    EXPECT_DOUBLE_EQ(b.mom, 0.1);
    EXPECT_EQ(b.n, 0);  // not recording
    EXPECT_EQ(iblock, 0);
    for (double x : sum) EXPECT_EQ(x, 0);
    EXPECT_EQ(hist[3], 0u);
    char line[160];
    EXPECT_GT(block_line(line, sizeof line), 0);
    EXPECT_STREQ(line, "      0.0000 10  100   20.00000   2.00000 Tkin    2.00000    -100.00000     100.00000    1.500000");
}

// A changed graph restarts the ring: the next value is dropped, the one
// after starts the history at the right end, later ones fill from slot 0.
// After switching from Pressure to Energy the graph is empty for two blocks.
TEST_F(Measure, RingRestart) {
    bc = BC_PERIODIC;
    N = 100;
    L = 20;
    method = MD_BUSSI;
    Show = showPressure;
    pressure_block(1);  // start-up: one more dropped block
    EXPECT_GT(itot, 428);  // restarting: no graph
    pressure_block(2);
    EXPECT_GT(itot, 428);  // restarting: no graph
    pressure_block(3);
    ASSERT_LE(itot, 428);
    EXPECT_DOUBLE_EQ(etot[NRING - 1], 3);
    EXPECT_LT(etot[0], -8e99);
    pressure_block(5);
    EXPECT_DOUBLE_EQ(etot[0], 5);
    EXPECT_EQ(itot, 1);
    Show = showEnergy;
    pressure_block(4);
    EXPECT_GT(itot, 428);  // restarting: no graph
    pressure_block(4);
    EXPECT_GT(itot, 428);  // restarting: no graph
    pressure_block(4);
    ASSERT_LE(itot, 428);
    EXPECT_DOUBLE_EQ(etot[NRING - 1], lastblock.graphvalue);
    for (int k = 0; k < NRING - 1; k++) EXPECT_LT(etot[k], -8e99) << k;
}

// With block = 1 the vertical profile is smoothed twice (weights 1 2 3 2 1,
// sum 9) and periodically: a single count next to the edge spreads across it.
TEST_F(Measure, ProfileSmoothingBlockOne) {
    bc = BC_PERIODIC;
    N = 100;
    L = 20;
    Lh = 10;
    Show = showYprofile;
    lastShow = showYprofile;
    block = 1;
    iblock = 1;
    hist[0] = 9;
    ASSERT_EQ(evaluate_block(), 1);
    const double c = NBINS / (L * L);  // density of one count in one frame
    const double w[5] = {1, 2, 3, 2, 1};
    const int bins[5] = {NBINS - 2, NBINS - 1, 0, 1, 2};
    for (int k = 0; k < 5; k++) EXPECT_NEAR(lastblock.bar[bins[k]], w[k] * c, 1e-12) << k;
    EXPECT_EQ(lastblock.bar[3], 0);
}
