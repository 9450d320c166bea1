// The control seam: initial values and the visibility rules of the panel.
#include <gtest/gtest.h>

#include <cmath>

#include "model/controls.h"
#include "io/reset.h"
#include "model/state.h"

using namespace partikum;

// Checks the panel state that the rest of the program reads through global sliders, buttons and
// settings. Each test starts from reset_state(), since the globals outlive a test; it then sets
// the method, boundary or box directly and compares control values, visibility or the density and
// distance helpers.
class Controls : public ::testing::Test {
protected:
    void SetUp() override { reset_state(); }
};

TEST_F(Controls, InitialValuesAreThePanels) {
    EXPECT_DOUBLE_EQ(sliders[SL_SPEED]->value(), 3.5);
    EXPECT_DOUBLE_EQ(sliders[SL_BLOCK]->value(), 1);
    EXPECT_DOUBLE_EQ(sliders[SL_D]->value(), -0.5);
    // The slider holds the natural logarithm of the density: 300 / 18.8^2 = 0.849 gives about
    // -0.164.
    EXPECT_DOUBLE_EQ(sliders[SL_RHO]->value(), std::log(300 / (18.8 * 18.8)));
    EXPECT_EQ(buttons[BT_CSV]->value(), 1);
    EXPECT_EQ(buttons[BT_RECORD]->value(), 0);
    EXPECT_EQ(run->value(), 1);
    EXPECT_EQ(setd->value(), 1);
}

TEST_F(Controls, VisibilityFollowsMethodAndBoundaries) {
    method = MC_NPT;
    setd->value(0);
    bc = BC_PERIODIC;
    sliders[SL_G]->value(0.1);
    update_visibility();
    EXPECT_TRUE(sliders[SL_P]->visible());
    EXPECT_FALSE(sliders[SL_RHO]->visible());
    EXPECT_TRUE(sliders[SL_D]->visible());
    EXPECT_FALSE(sliders[SL_TAU]->visible());
    EXPECT_FALSE(sliders[SL_G]->visible());
    // Hiding is not enough: the 0.1 set above must also be cleared under periodic boundaries.
    EXPECT_EQ(sliders[SL_G]->value(), 0);
    EXPECT_FALSE(buttons[BT_TOP]->visible());
    EXPECT_TRUE(buttons[BT_SHIFT_UP]->visible());

    method = MD_NVE;
    bc = BC_SLIT;
    sliders[SL_G]->value(0.001);  // snaps to 0
    update_visibility();
    EXPECT_FALSE(sliders[SL_T]->visible());
    EXPECT_FALSE(setd->visible());
    EXPECT_TRUE(sliders[SL_RHO]->visible());
    EXPECT_FALSE(buttons[BT_LEFT]->visible());
    EXPECT_TRUE(buttons[BT_TOP]->visible());
    EXPECT_EQ(sliders[SL_G]->value(), 0);
}

TEST_F(Controls, DensityRelationsInvertEachOther) {
    for (int b : {BC_BOX, BC_SLIT, BC_PERIODIC}) {
        bc = b;
        EXPECT_NEAR(L2rho(rho2L(0.37)), 0.37, 1e-14) << "bc=" << b;
    }
    bc = BC_SLIT;
    // In the slit only one side varies, so density goes as 1/L: 300 / 376 = 0.798.
    EXPECT_DOUBLE_EQ(L2rho(20), 300 / (20 * 18.8));
    L = 20; Lh = 10;
    EXPECT_EQ(ni(10), 10);
    EXPECT_EQ(ni(-10), -10);
    // Beyond Lh one box length is subtracted, 10.5 - 20 = -9.5, while exactly +-Lh stays
    // unchanged.
    EXPECT_EQ(ni(10.5), -9.5);
}
