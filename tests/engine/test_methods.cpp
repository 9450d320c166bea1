// Method switching, degrees of freedom, time steps and the failure recovery.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/mdstep.h"
#include "engine/methods.h"
#include "engine/vicsek.h"
#include "engine_testing.h"
#include "model/frontend.h"

namespace partikum {
namespace {

using namespace testing_support;

std::string lastalert;
void recordalert(const char* text) { lastalert = text; }

class Methods : public ::testing::Test {
protected:
    void SetUp() override {
        fresh(99);
        lastalert.clear();
        frontend.alert = recordalert;
    }
};

// The automatic step: 0.018/sqrt(T) capped at 0.025, then by method.
TEST_F(Methods, AutomaticTimeStep) {
    struct row {
        int m;
        double T, expect;
    } rows[] = {
        {MD_NVE, 1, 0.014},
        {MD_NVE, 0.25, 0.014},
        {MD_NOSE_HOOVER, 1, 1 / std::sqrt(1 / (0.018 * 0.018) + 64)},
        {MD_NPT_MTK, 1, 0.8 / std::sqrt(1 / (0.018 * 0.018) + 64)},
        {MD_LANGEVIN, 0.25, 0.025},
        {MD_LANGEVIN, 4, 0.009},
    };
    for (const row& c : rows) {
        T = c.T;
        tau = 1;
        MDreset(static_cast<method_e>(c.m));
        EXPECT_NEAR(dtadj, c.expect, 1e-15) << c.m;
    }
    EXPECT_NEAR(1 / std::sqrt(1 / (0.018 * 0.018) + 64), 0.017816, 5e-7);
    EXPECT_NEAR(0.8 / std::sqrt(1 / (0.018 * 0.018) + 64), 0.014253, 5e-7);
    dtfixed = 0.003;
    MDreset(MD_BUSSI);
    EXPECT_EQ(dtadj, 0.003);
}

// Degrees of freedom: 2N coordinates less the conserved momentum components;
// Monte Carlo counts all 2N (its kinetic terms Nf*T/2 are then N*T, the 2D value).
TEST_F(Methods, DegreesOfFreedom) {
    N = 300;
    struct row {
        int m, boundary, Nf;
        double q;
    } rows[] = {
        {MD_BUSSI, BC_PERIODIC, 598, 300.0 / 299}, {MD_LANGEVIN, BC_PERIODIC, 600, 1},
        {MD_NPT_MTK, BC_PERIODIC, 598, 300.0 / 299}, {MC_NVT, BC_PERIODIC, 600, 1},
        {MC_CREUTZ, BC_BOX, 600, 1},               {MD_NVE, BC_SLIT, 599, 300.0 / 299},
        {MD_NVE, BC_BOX, 600, 1},                  {MD_VICSEK, BC_PERIODIC, 600, 1},
    };
    for (const row& c : rows) {
        method = c.m;
        bc = c.boundary;
        degrees_of_freedom();
        EXPECT_EQ(En.Nf, c.Nf) << c.m << " " << c.boundary;
        EXPECT_DOUBLE_EQ(En.qx, c.q);
        EXPECT_DOUBLE_EQ(En.qy, c.boundary == BC_PERIODIC ? c.q : 1);
    }
}

// Two overlapping disks explode the first step: Monte Carlo takes over with
// the failed method remembered; the particle before them has already moved.
TEST_F(Methods, OverlapSwitchesToMonteCarlo) {
    N = 3;
    bc = BC_BOX;
    L = 10;
    Lh = 5;
    r[0] = {2, 2};
    r[1] = {5, 5};
    r[2] = {5.05, 5};
    MDreset(MD_BERENDSEN);
    setd->value(0);
    const vector r0before = r[0], r2before = r[2];
    MDstep(0);
    EXPECT_EQ(method, MC_NVT);
    EXPECT_EQ(mauto, MD_BERENDSEN);
    EXPECT_EQ(mcstart, 256);
    EXPECT_EQ(errmessage, 1);
    EXPECT_EQ(d, 0.1);
    EXPECT_EQ(setd->value(), 1);
    EXPECT_EQ(t, 0);
    EXPECT_NE(r[0].x, r0before.x);
    EXPECT_EQ(r[2].x, r2before.x);
    EXPECT_EQ(En.Nf, 2 * N);
}

// Two disks at exactly one point give a NaN force (0 * inf); that too is a
// failed step, not a silent NaN configuration.
TEST_F(Methods, CoincidentDisksFailTheStep) {
    N = 2;
    bc = BC_PERIODIC;
    L = 10;
    Lh = 5;
    r[0] = r[1] = {5, 5};
    MDreset(MD_LANGEVIN);
    MDstep(0);
    EXPECT_EQ(method, MC_NVT);
    EXPECT_EQ(mauto, MD_LANGEVIN);
    EXPECT_TRUE(std::isfinite(r[0].x) && std::isfinite(r[1].x));
}

// A failed NPT molecular dynamics continues as NPT Monte Carlo; a large
// system runs fewer recovery sweeps; a lost box is rebuilt; the velocities
// of the exploded step are replaced by fresh ones at T.
TEST_F(Methods, FailureRecoveryVariants) {
    N = 300;
    method = MD_NPT_MTK;
    mauto = 0;
    MDerror();
    EXPECT_EQ(method, MC_NPT);
    EXPECT_EQ(mauto, MD_NPT_MTK);
    EXPECT_EQ(mcstart, 256);

    N = 1000;
    method = MD_BUSSI;
    mauto = 0;
    errmessage = 0;
    L = std::nan("");
    MDerror();
    EXPECT_EQ(mcstart, 128);
    EXPECT_EQ(method, MC_NVT);
    EXPECT_DOUBLE_EQ(L, 10 * std::sqrt(1000.0));
    EXPECT_DOUBLE_EQ(sliders[SL_RHO]->value(), std::log(L2rho(L)));
    for (int i = 0; i < N; i++) {
        ASSERT_GE(r[i].x, 0.5);
        ASSERT_LE(r[i].x, L - 0.5);
    }
    double vv = 0;
    for (int i = 0; i < N; i++) vv += v[i].x * v[i].x + v[i].y * v[i].y;
    EXPECT_NEAR(vv / (2 * N), T, 0.1 * T);  // Maxwell-Boltzmann at T
    // during an automatic MC phase no new banner is raised
    errmessage = 0;
    method = MD_BUSSI;
    mauto = MD_BUSSI;
    MDerror();
    EXPECT_EQ(errmessage, 0);
}

// The automatic entry always schedules MD after 60 sweeps; an MC reset while
// the failure banner is shown cancels the pending return.
TEST_F(Methods, MenuCallbacks) {
    wasMDerror = 1;
    method_callback(AUTO)(nullptr, nullptr);
    EXPECT_EQ(method, MC_NVT);
    EXPECT_EQ(mauto, MD_BUSSI);
    EXPECT_EQ(mcstart, 60);
    EXPECT_EQ(bag, T);
    method_callback(MC_NPT)(nullptr, nullptr);
    EXPECT_EQ(method, MC_NPT);
    EXPECT_EQ(mauto, 0);
    EXPECT_EQ(dV, 0.02);
    for (int m = MD_NVE; m <= MD_VICSEK; m++) {
        method_callback(m)(nullptr, nullptr);
        EXPECT_EQ(method, m);
    }
    EXPECT_EQ(method_callback(14), nullptr);
}

// Periodic, N = 1 and momentum conservation leave no degree of freedom: every
// such method (MTK too, whose friction divides by Nf) shows the alert and goes
// to Metropolis at once, not through a failed step and back.
TEST_F(Methods, NoDegreeOfFreedom) {
    for (int m : {MD_NVE, MD_BERENDSEN, MD_NOSE_HOOVER, MD_BUSSI, MD_NPT_BERENDSEN, MD_NPT_MTK}) {
        SCOPED_TRACE(methodinfo[m]);
        lattice(1, 0.1);
        mauto = 0;
        errmessage = 0;
        lastalert.clear();
        MDreset(static_cast<method_e>(m));
        MDstep(0);
        EXPECT_EQ(method, MC_NVT);
        EXPECT_EQ(mauto, 0);  // no MD failure, so no return to this method
        EXPECT_EQ(errmessage, 0);
        EXPECT_EQ(En.Nf, 2);
        EXPECT_NE(lastalert.find("No degree of freedom!"), std::string::npos);
        EXPECT_TRUE(std::isfinite(En.Kxx));
        EXPECT_TRUE(std::isfinite(r[0].x) && std::isfinite(r[0].y) && std::isfinite(L));
    }
}

// Nose-Hoover from MDreset starts without friction: its first step equals NVE.
TEST_F(Methods, NoseHooverStartsWithoutFriction) {
    lattice(50, 0.5);
    T = 1;
    MDreset(MD_NOSE_HOOVER);
    vector saved[50];
    for (int i = 0; i < N; i++) saved[i] = v[i];
    MDstep(0);
    vector rNH[50];
    for (int i = 0; i < N; i++) rNH[i] = r[i];
    lattice(50, 0.5);
    for (int i = 0; i < N; i++) v[i] = saved[i];
    method = MD_NVE;
    dtfixed = dt;
    MDstep(0);
    for (int i = 0; i < N; i++) EXPECT_DOUBLE_EQ(r[i].x, rNH[i].x);
}

// Vicsek alignment: a lone particle keeps its direction at speed sqrt(T); two
// particles at one point moving oppositely have no mean direction and keep
// their velocities.
TEST_F(Methods, VicsekAlignmentLimits) {
    N = 3;
    T = 4;
    ss.cq = 16;
    v[0] = {3, 4};
    v[1] = {1, 0};
    v[2] = {-1, 0};
    wnbrs[0] = 0;
    vllast[0] = zero;
    vllast[1] = zero;
    vllast[2] = zero;
    wnbrs[1] = wnbrs[2] = 0;
    vicsek_pair(1, 2, 0);
    vicsek_force();
    EXPECT_NEAR(v[0].x, 1.2, 1e-15);
    EXPECT_NEAR(v[0].y, 1.6, 1e-15);
    EXPECT_EQ(v[1].x, 1);
    EXPECT_EQ(v[2].x, -1);
}

}  // namespace
}  // namespace partikum
