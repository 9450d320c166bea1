// Vicsek active matter and single-step limits of the MD step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/linkcell.h"
#include "engine/mdstep.h"
#include "engine/methods.h"
#include "engine_testing.h"

namespace partikum {
namespace {

using namespace testing_support;

class Step : public ::testing::Test {
protected:
    void SetUp() override { fresh(77); }
};

// Polar order (mean velocity over sqrt T) of the flock: alignment wins over
// weak noise and the flock moves as one (towards 1); strong noise keeps the
// directions random (of order 1/sqrt(N)). Statistical, fixed seeds.
TEST_F(Step, VicsekPolarOrder) {
    struct row {
        double tau;
        bool ordered;
    } rows[] = {{20, true}, {0.03, false}};
    for (const row& c : rows) {
        fresh(5);
        ss.a = 0.2;
        setss(FF_PD, 4);
        lattice(100, 0.05);  // dilute, a few neighbours each
        T = 1;
        tau = c.tau;
        ss.ncell = ncellauto(N);
        MDreset(MD_VICSEK);
        double order = 0;
        const int steps = 3000, last = 500;
        for (int k = 0; k < steps; k++) {
            MDstep(0);
            wrap_into_box();
            if (k >= steps - last) order += std::hypot(En.momx, En.momy) / std::sqrt(T) / last;
        }
        if (c.ordered)
            EXPECT_GT(order, 0.8) << "tau " << c.tau;
        else
            EXPECT_LT(order, 0.35) << "tau " << c.tau;
    }
}

// A cutoff beyond half the box switches the linked cells off and sums all
// images: with L = 5 and c = 4, 3 x 3 images, equal to a direct image sum.
TEST_F(Step, SmallBoxSumsImages) {
    lattice(6, 6 / 25.0);
    for (int i = 0; i < N; i++) {
        r[i].x += 0.2 * rndcos();
        r[i].y += 0.2 * rndcos();
    }
    std::vector<vector> ref(N, zero);
    for (int i = 0; i < N; i++)
        for (int j = i + 1; j < N; j++)
            for (int k = -1; k <= 1; k++)
                for (int l = -1; l <= 1; l++) {
                    const double dx = r[i].x - r[j].x + 5 * k, dy = r[i].y - r[j].y + 5 * l;
                    const double fr = f(dx * dx + dy * dy);
                    ref[i].x += fr * dx; ref[i].y += fr * dy;
                    ref[j].x -= fr * dx; ref[j].y -= fr * dy;
                }
    ss.ncell = 3;
    dtfixed = 1e-300;  // leave the positions where they are: a is the force here
    MDreset(MD_NVE);
    MDstep(0);
    EXPECT_EQ(nimg, 1);
    EXPECT_EQ(ss.ncell, 1);
    for (int i = 0; i < N; i++) {
        EXPECT_NEAR(a[i].x, ref[i].x, 1e-12);
        EXPECT_NEAR(a[i].y, ref[i].y, 1e-12);
    }
}

// Gravity g = -0.15 pulls a particle at rest in a slit towards y = L with
// a_y = +0.15 (plus the wall forces, negligible mid-slit); no x walls in a slit.
TEST_F(Step, GravityInSlit) {
    N = 1;
    bc = BC_SLIT;
    L = 20;
    Lh = 10;
    gravity = -0.15;
    r[0] = {0.01, 10};
    MDreset(MD_NVE);
    v[0] = zero;
    MDstep(0);
    EXPECT_NEAR(a[0].y, 0.15, 1e-6);
    EXPECT_EQ(a[0].x, 0);
}

// Berendsen NPT: an enormous pressure excess changes L by exactly e^0.01 per
// step; a box below density 1e-5 is shrunk once and NPT gives way to MC.
TEST_F(Step, NPTBerendsenLimits) {
    lattice(50, 0.5);
    ss.ncell = 1;
    MDreset(MD_NPT_BERENDSEN);
    P = -1e9;
    const double L0 = L;
    MDstep(1);
    EXPECT_NEAR(L / L0, std::exp(0.01), 1e-14);
    EXPECT_NEAR(sliders[SL_RHO]->value(), std::log(L2rho(L)), 1e-14);

    lattice(50, 1e-6);
    MDreset(MD_NPT_BERENDSEN);
    const double L1 = L;
    MDstep(1);
    EXPECT_EQ(errmessage, 2);
    EXPECT_EQ(method, MC_NVT);
    EXPECT_NEAR(L / L1, std::exp(-0.1), 1e-14);
}

// Andersen with tau <= dt and Maxwell on its first step redraw every velocity.
TEST_F(Step, ResamplingThermostats) {
    for (int m : {MD_ANDERSEN, MD_MAXWELL}) {
        lattice(20, 0.05);
        T = 1;
        tau = m == MD_ANDERSEN ? 1e-6 : 1;
        MDreset(static_cast<method_e>(m));
        for (int i = 0; i < N; i++) v[i] = zero;
        MDstep(0);
        int moving = 0;
        for (int i = 0; i < N; i++) moving += v[i].x != 0 && v[i].y != 0;
        EXPECT_EQ(moving, N) << methodinfo[m];
    }
}

}  // namespace
}  // namespace partikum
