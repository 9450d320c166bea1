// Soft walls: the 8-4 potential integrated over a half-plane.
#include <gtest/gtest.h>

#include <cmath>

#include "model/controls.h"
#include "io/reset.h"
#include "model/state.h"
#include "model/walls.h"

using namespace partikum;

class Walls : public ::testing::Test {
protected:
    void SetUp() override { reset_state(); }
};

// The attractive wall's force vanishes where 1.25/x^7 = 2/x^3, x = 0.625^(1/4);
// there u = w (5/(24 x^6) - 1/x^2) = -0.8432740427 w = -1.98691765 for the
// default w = 3 pi/4 (potential_reference.py). Forces are -du/dx.
TEST_F(Walls, AttractiveMinimum) {
    const double x = std::pow(0.625, 0.25);
    EXPECT_NEAR(x, 0.88914, 1e-5);
    EXPECT_NEAR(fwalla(x), 0, 1e-14);
    EXPECT_NEAR(uwalla(x), -1.9869176531592, 1e-12);
    for (double xx : {0.7, 0.9, 1.3, 3.0}) {
        const double h = 1e-6;
        EXPECT_NEAR(fwalla(xx), -(uwalla(xx + h) - uwalla(xx - h)) / (2 * h), 1e-6);
        EXPECT_NEAR(fwallr(xx), -(uwallr(xx + h) - uwallr(xx - h)) / (2 * h), 1e-6);
    }
    // the repulsive wall is the attractive wall's repulsive half
    EXPECT_NEAR(uwallr(1.1) - uwalla(1.1), walldens / (1.1 * 1.1), 1e-14);
}

// On the wall the energy is zero, beyond it 1e30 per unit of penetration.
TEST_F(Walls, Penetration) {
    EXPECT_EQ(uwalla(0), 0);
    EXPECT_EQ(uwallr(0), 0);
    EXPECT_EQ(uwalla(-0.5), 5e29);
    EXPECT_EQ(uwallr(-2), 2e30);
}

// Each wall bit selects the attractive pair for its wall only; inverting
// flips the four buttons and the walls follow.
TEST_F(Walls, SelectionAndInversion) {
    walls = WALL_X0 | WALL_YL;
    setwalls();
    EXPECT_EQ(uwallx, &uwalla);
    EXPECT_EQ(fwallx, &fwalla);
    EXPECT_EQ(uwallxL, &uwallr);
    EXPECT_EQ(fwallxL, &fwallr);
    EXPECT_EQ(uwally, &uwallr);
    EXPECT_EQ(fwally, &fwallr);
    EXPECT_EQ(uwallyL, &uwalla);
    EXPECT_EQ(fwallyL, &fwalla);

    buttons[BT_LEFT]->value(1);  // x = 0 attractive, the rest repulsive
    cb_invertwalls();
    EXPECT_EQ(buttons[BT_LEFT]->value(), 0);
    EXPECT_EQ(buttons[BT_TOP]->value(), 1);
    EXPECT_EQ(buttons[BT_RIGHT]->value(), 1);
    EXPECT_EQ(buttons[BT_BOTTOM]->value(), 1);
    EXPECT_EQ(walls, WALL_XL | WALL_Y0 | WALL_YL);
    EXPECT_EQ(uwallx, &uwallr);
    EXPECT_EQ(uwally, &uwalla);
    cb_invertwalls();
    EXPECT_EQ(walls, WALL_X0);
    EXPECT_EQ(walls_from_buttons(), WALL_X0);
}
