// Molecular dynamics: energy conservation and the thermostats.
// The thermostat tests are statistical: fixed seeds, tolerances from block
// standard errors of the run itself.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/mcsweep.h"
#include "engine/mdstep.h"
#include "engine/methods.h"
#include "engine_testing.h"

namespace partikum {
namespace {

using namespace testing_support;

class MD : public ::testing::Test {
protected:
    void SetUp() override { fresh(2024); }
    // A periodic LJ liquid, equilibrated by a few MC sweeps.
    void liquid(int n, double rho, double temp, int sweeps = 40) {
        lattice(n, rho);
        T = temp;
        MCreset(MC_NVT);
        for (int k = 0; k < sweeps; k++) MCsweep();
        ss.ncell = ncell_for_test(n);
    }
    static int ncell_for_test(int n) { return n <= 56 ? 1 : static_cast<int>(std::sqrt(n) / 3 + 0.5); }
};

// NVE leap-frog conserves Epot + Ekin (Ekin the average of the two half steps,
// Epot at the positions where the forces were evaluated): no drift over 1e4 steps.
TEST_F(MD, NVEConservesEnergy) {
    liquid(100, 0.5, 1.0);
    MDreset(MD_NVE);
    MDstep(0);  // the first step removes the drift of the random start velocities
    const int steps = 10000, window = 1000;
    double first = 0, last = 0;
    std::vector<double> E, K;
    for (int k = 0; k < steps; k++) {
        const double U = direct_pairs().U;
        MDstep(0);
        E.push_back((U + En.Ekin) / N);
        K.push_back(En.Ekin / N);
        if (k < window) first += E.back() / window;
        if (k >= steps - window) last += E.back() / window;
    }
    // drift per particle, 0.1% of kT (the window means carry ~1e-4 of estimator noise)
    EXPECT_LT(std::fabs(last - first), 1e-3 * T);
    // the total energy fluctuates far less than its kinetic part
    auto sd = [](const std::vector<double>& x) {
        double m = 0, q = 0;
        for (double y : x) m += y;
        m /= x.size();
        for (double y : x) q += (y - m) * (y - m);
        return std::sqrt(q / x.size());
    };
    EXPECT_LT(sd(E), 0.05 * sd(K)) << sd(E) << " " << sd(K);
}

struct thermo_case {
    int m;
    double tau;
};

// Each NVT thermostat holds the mean kinetic temperature at T (statistical).
TEST_F(MD, ThermostatsHoldTemperature) {
    const thermo_case cases[] = {{MD_BERENDSEN, 0.1}, {MD_NOSE_HOOVER, 0.3}, {MD_ANDERSEN, 0.2},
                                 {MD_MAXWELL, 0.2},   {MD_LANGEVIN, 0.5},    {MD_BUSSI, 0.1}};
    for (const thermo_case& c : cases) {
        SCOPED_TRACE(methodinfo[c.m]);
        fresh(7 + c.m);
        liquid(64, 0.5, 2.5, 100);
        T = 2;  // start away from the target (a supercritical fluid)
        tau = c.tau;
        MDreset(static_cast<method_e>(c.m));
        for (int k = 0; k < 1000; k++) MDstep(0);
        std::vector<double> tk;
        for (int k = 0; k < 15000; k++) {
            MDstep(0);
            tk.push_back(Tk);
        }
        const stat s = blocks(tk);
        // 2% allowance beside the statistical error: the supercritical fluid
        // is far from harmonic (Berendsen's own deficit is Var(Tk)/T).
        EXPECT_NEAR(s.mean, T, 3 * s.se + 0.02 * T) << "se " << s.se;
    }
}

// Bussi samples the canonical kinetic energy, variance Nf T^2/2; Berendsen
// suppresses the fluctuations (statistical; variance of the half-step kinetic
// energy sum v^2/2, block errors).
TEST_F(MD, BussiGivesCanonicalKineticVariance) {
    for (int m : {MD_BUSSI, MD_BERENDSEN}) {
        fresh(31);
        liquid(32, 0.4, 1.0);
        tau = 0.05;
        MDreset(static_cast<method_e>(m));
        for (int k = 0; k < 500; k++) MDstep(0);
        std::vector<double> K, K2;
        for (int k = 0; k < 40000; k++) {
            MDstep(0);
            double kin = 0;
            for (int i = 0; i < N; i++) kin += (v[i].x * v[i].x + v[i].y * v[i].y) / 2;
            K.push_back(kin);
        }
        const stat mean = blocks(K);
        for (double k : K) K2.push_back((k - mean.mean) * (k - mean.mean));
        const stat var = blocks(K2);
        const double canonical = En.Nf * T * T / 2;
        if (m == MD_BUSSI)
            EXPECT_NEAR(var.mean, canonical, 3 * var.se + 0.03 * canonical) << "se " << var.se;
        else
            EXPECT_LT(var.mean, 0.5 * canonical);
    }
}

// A cold triangular crystal is a set of harmonic modes. Andersen,
// Maxwell-Boltzmann and Langevin draw the full-step velocity so that the
// leap-frog estimator averages T; then every vibrating mode also holds T in
// its potential energy, at a step where omega dt is far from small:
// <Epot - E0> = (2N - 2) T/2 (two free translations) and <Tk> = T.
// Statistical: fixed seeds; 2% allowance, over three times the spread of
// independent seeds (0.6%); drawing the half step from Maxwell-Boltzmann
// instead misses by 2.5-19% in Epot or Tk here.
TEST_F(MD, StochasticThermostatsHoldHarmonicModesAtT) {
    const int cols = 7, rows = 8, n = cols * rows;
    const int methods[] = {MD_ANDERSEN, MD_MAXWELL, MD_LANGEVIN};
    for (int m : methods) {
        SCOPED_TRACE(methodinfo[m]);
        fresh(40 + m);
        N = n;
        bc = BC_PERIODIC;
        L = cols * 1.189;  // nearest neighbours near the minimum 2^(1/4)
        Lh = L / 2;
        for (int i = 0; i < n; i++) {
            const int c = i % cols, k = i / cols;
            r[i].x = (c + 0.5 * (k % 2)) * L / cols;
            r[i].y = (k + 0.5) * L / rows;
        }
        ss.ncell = 1;
        const double E0 = direct_pairs().U;
        T = 1e-3;
        tau = 0.2;
        dtfixed = 0.04;
        MDreset(static_cast<method_e>(m));
        for (int k = 0; k < 500; k++) MDstep(0);
        std::vector<double> U, tk;
        for (int k = 0; k < 6000; k++) {
            U.push_back((direct_pairs().U - E0) / ((n - 1) * T));
            MDstep(0);
            tk.push_back(Tk / T);
        }
        const stat su = blocks(U), st = blocks(tk);
        EXPECT_NEAR(su.mean, 1, 0.02) << "se " << su.se;
        EXPECT_NEAR(st.mean, 1, 0.02) << "se " << st.se;
    }
}

}  // namespace
}  // namespace partikum

namespace partikum {
namespace {

using namespace testing_support;

// Time reversal of NVE leap-frog: K steps, reverse, K steps return every
// disk to its start to round-off (1e-8 after 100 steps), with the velocities
// turned round; with the chaos of a liquid, a perturbation of 1e-10 in one
// coordinate at the turn grows so that a long run does not come back.
TEST(TimeReversal, NveRetracesItsPath) {
    struct row {
        int ncell;  // 1: plain double loop, else linked cells / Verlet list
        int steps;
        double tolerance;
    };
    for (const row& c : {row{1, 100, 1e-8}, row{3, 100, 1e-8}}) {
        fresh(77);
        lattice(100, 0.7);
        T = 0.7;
        MCreset(MC_NVT);
        for (int k = 0; k < 20; k++) MCsweep();
        ss.ncell = c.ncell;
        dtfixed = 0.005;
        MDreset(MD_NVE);
        MDstep(0);
        std::vector<vector> start(r, r + N), vstart(v, v + N);
        for (int k = 0; k < c.steps; k++) MDstep(0);
        double moved = 0;
        for (int i = 0; i < N; i++) moved = std::fmax(moved, std::fabs(r[i].x - start[i].x));
        ASSERT_GT(moved, 0.05);  // it did go somewhere
        reverse_velocities();
        for (int k = 0; k < c.steps; k++) MDstep(0);
        double dr = 0, dv = 0;
        for (int i = 0; i < N; i++) {
            dr = std::fmax(dr, std::hypot(r[i].x - start[i].x, r[i].y - start[i].y));
            // back at the start, the velocity is the start's half step turned round
            // (one step later: -v(t0 + dt/2) after the reversed step into t0)
            dv = std::fmax(dv, std::hypot(v[i].x + vstart[i].x, v[i].y + vstart[i].y));
        }
        EXPECT_LT(dr, c.tolerance) << "ncell=" << c.ncell;
        EXPECT_LT(dv, 1) << "ncell=" << c.ncell;
    }
}

TEST(TimeReversal, ChaosDefeatsLongReversal) {
    fresh(78);
    lattice(64, 0.7);
    T = 0.7;
    MCreset(MC_NVT);
    for (int k = 0; k < 20; k++) MCsweep();
    ss.ncell = 1;
    dtfixed = 0.005;
    MDreset(MD_NVE);
    std::vector<vector> start(r, r + N);
    const int steps = 4000;  // 20 time units
    for (int k = 0; k < steps; k++) MDstep(0);
    reverse_velocities();
    r[0].x += 1e-10;
    for (int k = 0; k < steps; k++) MDstep(0);
    double dr = 0;
    for (int i = 0; i < N; i++) dr = std::fmax(dr, std::hypot(r[i].x - start[i].x, r[i].y - start[i].y));
    EXPECT_GT(dr, 0.1);
}

// Free particles under Langevin: the Ornstein-Uhlenbeck step of the velocity
// is exact, so the kinetic temperature is T at any dt/tau (a kick by the
// random force and a friction factor 1 - dt/(2 tau) would give
// T (1 - dt/(4 tau)), 4.8% low at dt/tau = 0.2). Statistical: fixed seed;
// the allowance is over three times the spread of independent seeds (0.3%).
TEST_F(MD, LangevinIdealGasHoldsTAtLargeStep) {
    ss.a = 0;
    setss(FF_PD, 2);  // the ideal gas
    lattice(500, 0.3);
    ss.ncell = ncell_for_test(N);
    T = 1.3;
    tau = 0.1;
    dtfixed = 0.02;
    MDreset(MD_LANGEVIN);
    for (int k = 0; k < 200; k++) MDstep(0);
    std::vector<double> tk;
    for (int k = 0; k < 3000; k++) {
        MDstep(0);
        tk.push_back(Tk / T);
    }
    const stat s = blocks(tk);
    EXPECT_NEAR(s.mean, 1, 0.01) << "se " << s.se;
}

}  // namespace
}  // namespace partikum
