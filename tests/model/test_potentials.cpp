// Pair potentials and the force-field setup.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "alert_recorder.h"
#include "model/controls.h"
#include "model/potentials.h"
#include "io/reset.h"
#include "model/state.h"

using namespace partikum;
using partikum_test::alerts;

class Potentials : public ::testing::Test {
protected:
    void SetUp() override {
        reset_state();
        partikum_test::install_alert_recorder();
    }
};

// -(1/r) du/dr by a central difference in r, for comparison with f(rr).
static double numeric_f(pairfn uf, double r) {
    const double h = 1e-6;
    return -(uf((r + h) * (r + h)) - uf((r - h) * (r - h))) / (2 * h) / r;
}

// The smoothed 8-4 LJ potential at c = 4: the spline A (rr - c^2)^2 takes
// over at r0 with energy and force continuous. Reference values from a
// separate fixed-point iteration of c^2/r0^2 = 1 + 4u/(r0^2 f) in python
// (r0 = 2.8168990310647, A = -9.611796019548e-4, B = 3.844718407819e-3).
TEST_F(Potentials, LennardJonesSmoothCutoffAtFour) {
    setss(FF_LJ, 4);
    EXPECT_TRUE(alerts().empty());
    EXPECT_NEAR(ss.r0, 2.8168990310647, 1e-10);
    EXPECT_NEAR(ss.A, -9.611796019548e-4, 1e-14);
    EXPECT_NEAR(ss.B, 3.844718407819e-3, 1e-13);
    EXPECT_NEAR(ss.B, -4 * ss.A, 1e-12);
    EXPECT_DOUBLE_EQ(ss.c, 4);
    EXPECT_DOUBLE_EQ(ss.cq, 16);
    EXPECT_DOUBLE_EQ(sliders[SL_C]->value(), 4);
    EXPECT_EQ(u, &uLJ);
    EXPECT_EQ(f, &fLJ);
    EXPECT_EQ(ufull, &uLJfull);
    EXPECT_EQ(ffull, &fLJfull);
    // continuity at r0: the spline just beyond equals the full potential just inside
    double below = ss.r0q * (1 - 1e-12), above = ss.r0q * (1 + 1e-12);
    EXPECT_NEAR(uLJ(below), uLJ(above), 1e-12);
    EXPECT_NEAR(fLJ(below), fLJ(above), 1e-12);
    // zero at c and beyond; rr == cq takes the spline branch, which is 0 there
    EXPECT_EQ(uLJ(16), 0);
    EXPECT_EQ(fLJ(16), 0);
    EXPECT_EQ(uLJ(16.0001), 0);
    // the force is the derivative of the energy everywhere, spline included
    for (double r : {1.0, 1.5, 2.5, 3.0, 3.5, 3.99})
        EXPECT_NEAR(fLJ(r * r), numeric_f(uLJ, r), 1e-7) << "r=" << r;
}

// Below the minimum cutoff no smoothing exists: the user is told and the
// cutoff becomes 2.232 (r0 = 1.3964126, from the same python iteration).
TEST_F(Potentials, LennardJonesTooShortCutoffFallsBack) {
    for (double c : {2.0, 1.0, -3.0, std::nan("")}) {
        partikum_test::install_alert_recorder();
        setss(FF_LJ, c);
        ASSERT_EQ(alerts().size(), 1u) << "c=" << c;
        EXPECT_EQ(alerts()[0], "Cannot determine smooth cutoff,\nthe minimum c=2.232 will be used.");
        EXPECT_DOUBLE_EQ(ss.c, 2.232);
        EXPECT_DOUBLE_EQ(ss.cq, 2.232 * 2.232);
        EXPECT_NEAR(ss.r0, 1.3964126407639, 1e-9);
        EXPECT_NEAR(ss.B, -4 * ss.A, 1e-12);
        EXPECT_DOUBLE_EQ(sliders[SL_C]->value(), 2.232);
    }
    partikum_test::install_alert_recorder();
    setss(FF_LJ, 2.232);
    EXPECT_TRUE(alerts().empty());
}

// WCA: the repulsive part shifted by 1 and cut at the minimum 2^(1/4),
// whatever cutoff is asked for.
TEST_F(Potentials, RepulsiveLennardJones) {
    setss(FF_WCALJ, 7);
    EXPECT_DOUBLE_EQ(ss.c, 1.189207115002721);
    EXPECT_DOUBLE_EQ(sliders[SL_C]->value(), 7);
    EXPECT_EQ(u(std::sqrt(2.0)), 0);
    EXPECT_NEAR(u(1.0), 1, 1e-15);
    EXPECT_EQ(u(1.5), 0);
    EXPECT_NEAR(f(std::sqrt(2.0)), 0, 1e-12);  // force vanishes at the minimum
}

// Penetrable disks: height a c^2 at full overlap, zero with zero slope at c;
// a = 0 is the ideal gas.
TEST_F(Potentials, PenetrableDisks) {
    ss.a = 1;
    setss(FF_PD, 2);
    EXPECT_DOUBLE_EQ(ss.A, 0.25);
    EXPECT_DOUBLE_EQ(ss.B, 1);
    EXPECT_DOUBLE_EQ(u(0), 4);
    for (double r : {0.3, 1.0, 1.9}) EXPECT_NEAR(f(r * r), numeric_f(u, r), 1e-7);
    ss.a = 0;
    setss(FF_PD, 2);
    for (double rr : {0.0, 0.5, 3.9, 4.0, 5.0}) {
        EXPECT_EQ(u(rr), 0);
        EXPECT_EQ(f(rr), 0);
    }
}

// The double well is normalised so that int_1^{c^2} (u/A)^2 ds = 512/1155 / A;
// reference 3.454914991 from Simpson's rule with 2e5 intervals in python.
// Its force, a Laurent polynomial in rr, is the exact derivative of its energy.
TEST_F(Potentials, DoubleWell) {
    ss.a = 1.25;
    ss.b = 1.4;
    setss(FF_DW, 2);
    EXPECT_NEAR(ss.A, 3.454914991, 1e-8);
    for (double r : {0.8, 1.05, 1.2, 1.3, 1.45, 1.7, 1.99})
        EXPECT_NEAR(f(r * r), numeric_f(u, r), 1e-6 * std::max(1.0, std::fabs(f(r * r))))
            << "r=" << r;
    EXPECT_EQ(u(4), 0);
    EXPECT_EQ(u(1), 0);  // node of the repulsive core
}

// The description of each force field names its parameters; an unknown one
// says ERROR.
TEST_F(Potentials, FFinfoTexts) {
    struct Case { int ff; double a, b, c; int flag; const char* text; };
    const Case cases[] = {
        {FF_LJ, 1.25, 1.4, 4, 1, "2D Lennard-Jones cutoff c=4"},
        {FF_LJ, 1.25, 1.4, 4, 0, "LJ c=4"},
        {FF_WCALJ, 1.25, 1.4, 1, 1, "2D WCALJ"},
        {FF_PD, 1, 1.4, 2, 0, "PD a=1 c=2"},
        {FF_DW, 1.25, 1.4, 2, 0, "DW1.25,1.4,2"},
        {FF_DW, 1.25, 1.4, 2, 1, "Double Well a=1.25 b=1.4 c=2"},
    };
    for (const Case& k : cases) {
        ss.a = k.a;
        ss.b = k.b;
        setss(k.ff, k.c);
        EXPECT_STREQ(FFinfo(k.flag), k.text);
    }
    ss.ff = 9;
    EXPECT_STREQ(FFinfo(1), "ERROR");
    // the longest text the formats can give still fits the 64-byte buffer
    ss.ff = FF_DW;
    ss.a = -1.2345678901234e-300;
    ss.b = -9.87654321e300;
    ss.c = -1.1111111111e-307;
    EXPECT_STREQ(FFinfo(1), "Double Well a=-1.23457e-300 b=-9.87654e+300 c=-1.11111e-307");
}

// A force field the program does not know is no process exit: the core
// records a stop with its exit status and the text, shows the text through the
// fatal hook and keeps the potential in force.
TEST_F(Potentials, WrongForceFieldStopsTheCoreWithoutExit) {
    static std::string shown;
    shown.clear();
    frontend.fatal = [](const char* s) { shown = s; };
    setss(FF_LJ, 4);
    const double r0 = ss.r0;
    const unsigned long gen = ssgen;
    ASSERT_FALSE(core_stopped());
    for (int bad : {-1, static_cast<int>(FF_NONE), 17}) {
        setss(bad, 3);
        EXPECT_TRUE(core_stopped());
        EXPECT_EQ(core_stop_status(), FATAL_EXIT_STATUS);
        EXPECT_STREQ(core_stop_text(), "Wrong force field.");
        EXPECT_EQ(shown, "Wrong force field.");
        EXPECT_EQ(ss.ff, FF_LJ);
        EXPECT_EQ(ss.c, 4);
        EXPECT_EQ(ss.r0, r0);
        EXPECT_EQ(ssgen, gen);
    }
    // the first request is the one kept; a new run starts clear
    core_stop(0, "later");
    EXPECT_EQ(core_stop_status(), FATAL_EXIT_STATUS);
    reset_state();
    EXPECT_FALSE(core_stopped());
}
