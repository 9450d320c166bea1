// Particle colours: the colour modes.
#include <cmath>

#include "model/controls.h"
#include "prepare/colors.h"
#include "prepare/initcfg.h"
#include "prepare_fixture.h"

using namespace partikum;

namespace {
// Every vermilion particle lies lower in the view (larger y) than every blue one.
bool split_is_clean() {
    double redmin = 1e99, bluemax = -1e99;
    for (int i = 0; i < N; i++) {
        if (molcol[i] == COL_VERMILION) redmin = std::fmin(redmin, r[i].y);
        else if (molcol[i] == COL_BLUE) bluemax = std::fmax(bluemax, r[i].y);
        else return false;
    }
    return redmin > bluemax;
}
int count(int colour) {
    int c = 0;
    for (int i = 0; i < N; i++) c += molcol[i] == colour;
    return c;
}
}  // namespace

// The split at the median height divides 300 random particles in halves.
TEST_F(Prepare, YsplitHalves) {
    for (int seed : {1, 2, 3}) {
        rndinit(0, seed);
        initcfg(CFG_NUCLEATION);
        y_split();
        const int red = count(COL_VERMILION);
        EXPECT_TRUE(red == 150 || red == 151) << red;
        EXPECT_TRUE(split_is_clean());
    }
}

// When a third of the particles share one height no level splits them in
// halves; the bisection still ends and splits cleanly at the level reached.
TEST_F(Prepare, YsplitEndsOnSharedMedian) {
    N = 300;
    L = 20;
    Lh = 10;
    for (int i = 0; i < N; i++) r[i] = {0.05 * i, i < 100 ? 5.0 : i < 200 ? 10.0 : 15.0};
    y_split();
    EXPECT_TRUE(split_is_clean());
    const int red = count(COL_VERMILION);
    EXPECT_TRUE(red == 100 || red == 200) << red;
    // All at the same height as the first level tried.
    for (int i = 0; i < N; i++) r[i].y = Lh;
    y_split();
    EXPECT_TRUE(split_is_clean());
}

// In a perfect hexagonal crystal of spacing 1.155 every inner particle has
// six neighbours within 1.55 (black); the rim has fewer.
TEST_F(Prepare, NeighborsInAPerfectCrystal) {
    const int side = 20;
    N = 0;
    L = 40;
    Lh = 20;
    bc = BC_BOX;
    for (int row = 0; row < side; row++)
        for (int col = 0; col < side; col++)
            r[N++] = {5 + 1.155 * (col + 0.5 * (row % 2)), 5 + 1.155 * std::sqrt(3.0) / 2 * row};
    neighbors();
    for (int row = 0; row < side; row++)
        for (int col = 0; col < side; col++) {
            const int i = row * side + col;
            const bool rim = row == 0 || col == 0 || row == side - 1 || col == side - 1;
            if (rim)
                EXPECT_NE(molcol[i], COL_FOREGROUND) << i;
            else
                EXPECT_EQ(molcol[i], COL_FOREGROUND) << i;
        }
    // A corner of the even row has two neighbours: bluish green.
    EXPECT_EQ(molcol[0], nbrcol[2]);
}

// Neighbours are counted across the periodic boundaries that exist: two
// particles at the opposite edges are neighbours in x only when x is periodic.
TEST_F(Prepare, NeighborsAcrossBoundaries) {
    N = 2;
    L = 10;
    Lh = 5;
    r[0] = {0.2, 0.2};
    r[1] = {9.8, 9.8};
    struct Case { int bc, n; } cases[] = {{BC_BOX, 0}, {BC_SLIT, 0}, {BC_PERIODIC, 1}};
    for (const Case& c : cases) {
        bc = c.bc;
        neighbors();
        EXPECT_EQ(molcol[0], nbrcol[c.n]) << c.bc;
    }
    r[1] = {9.8, 0.5};
    bc = BC_SLIT;
    neighbors();
    EXPECT_EQ(molcol[0], nbrcol[1]);
}

// Art: the phase grows by 2 pi i / N from particle to particle; at phase 0
// the colour is red-dominant (255, 64, 64), at phase pi (0, 191, 191). The
// pattern turns with the number of sweeps (MC) or steps (MD) per `trace`.
TEST_F(Prepare, ArtPhases) {
    N = 4;
    t = 0;
    method = MC_NVT;
    art();
    // phases 0, pi/2, 3 pi/2, 3 pi = pi (mod 2 pi)
    EXPECT_EQ(molcol[0], rgbcolor(255, 64, 64));
    EXPECT_EQ(molcol[3], rgbcolor(0, 191, 191));
    EXPECT_EQ(molcol[1], rgbcolor(128, 17, 238));   // cos 90, 210, 330 degrees
    EXPECT_EQ(molcol[2], rgbcolor(127, 238, 17));   // cos 270, 30, 150 degrees
    // 100 MC sweeps (t = 100) and 100 MD steps (t = 100 dt) give one colouring.
    t = 100;
    art();
    const int mc[4] = {molcol[0], molcol[1], molcol[2], molcol[3]};
    method = MD_BUSSI;
    dt = 0.01;
    t = 100 * dt;
    art();
    for (int i = 0; i < 4; i++) EXPECT_EQ(molcol[i], mc[i]) << i;
    EXPECT_NE(mc[0], rgbcolor(255, 64, 64));
    // Without a time step the pattern starts at phase 0 instead of failing.
    dt = 0;
    art();
    EXPECT_EQ(molcol[0], rgbcolor(255, 64, 64));
}

// The colour modes: one-shot modes switch the choice to Keep, Neighbors and
// Art stay; the neighbour legend is on only with Neighbors.
TEST_F(Prepare, ColormodeAssignment) {
    initcfg(CFG_GAS);
    struct Case { int mode, after, legend; } cases[] = {
        {CM_BLACK, CM_KEEP, 0},  {CM_ONE, CM_KEEP, 0}, {CM_YSPLIT, CM_KEEP, 0},
        {CM_NEIGHBORS, CM_NEIGHBORS, 1}, {CM_RANDOM, CM_KEEP, 0}, {CM_ART, CM_ART, 0},
        {CM_KEEP, CM_KEEP, 0},
    };
    for (const Case& c : cases) {
        colormode->value(c.mode);
        for (int i = 0; i < N; i++) molcol[i] = -7;
        apply_colormode();
        EXPECT_EQ(colormode->value(), c.after) << c.mode;
        EXPECT_EQ(shownbrs, c.legend) << c.mode;
        EXPECT_EQ(count(-7), c.mode == CM_KEEP ? N : 0) << c.mode;
    }
    colormode->value(CM_BLACK);
    apply_colormode();
    EXPECT_EQ(count(COL_BLACK), N);
    colormode->value(CM_ONE);
    apply_colormode();
    EXPECT_EQ(molcol[0], COL_FOREGROUND);
    EXPECT_EQ(count(COL_ORANGE), N - 1);
    colormode->value(CM_RANDOM);
    apply_colormode();
    for (int i = 0; i < N; i++) EXPECT_FALSE(colorisindex(molcol[i]) && molcol[i] != 0);
    EXPECT_NE(molcol[0], molcol[1]);
    // A single particle in mode One is the followed one: black.
    N = 1;
    colormode->value(CM_ONE);
    apply_colormode();
    EXPECT_EQ(molcol[0], COL_FOREGROUND);
}
