// Monte Carlo against exact limits and against molecular dynamics.
// The ensemble comparisons are statistical: fixed seeds, tolerances of three
// combined block standard errors of the runs themselves.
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

// Pair energy with every periodic image within nimg boxes (small boxes).
double image_energy() {
    double U = 0;
    const int k = static_cast<int>(ss.c / L + 1);
    for (int i = 0; i < N; i++)
        for (int j = i + 1; j < N; j++)
            for (int kx = -k; kx <= k; kx++)
                for (int ky = -k; ky <= k; ky++) {
                    const double dx = r[i].x - r[j].x + kx * L, dy = r[i].y - r[j].y + ky * L;
                    U += u(dx * dx + dy * dy);
                }
    return U;
}

struct ensemble {
    stat U, P, rho;
};

class MC : public ::testing::Test {
protected:
    void SetUp() override { fresh(1234); }

    // Metropolis NVT (or NPT): mean Epot/N, virial pressure and density.
    ensemble run_mc(int m, int sweeps) {
        MCreset(static_cast<method_e>(m));
        std::vector<double> U, P, rho;
        for (int k = 0; k < sweeps; k++) {
            MCsweep();
            if (k < sweeps / 5) continue;  // equilibration
            const pairsums s = direct_pairs();
            U.push_back(s.U / N);
            // Monte Carlo kinetic terms Nf*T/2 per direction, virial f*rr/2 per direction
            P.push_back((En.Nf * T / 2 + s.W / 2) / (L * L));
            rho.push_back(N / (L * L));
        }
        return {blocks(U), blocks(P), blocks(rho)};
    }
    // Molecular dynamics with method m (Pneeded as given).
    ensemble run_md(int m, int steps, int Pneeded = 0) {
        MDreset(static_cast<method_e>(m));
        std::vector<double> U, P, rho;
        for (int k = 0; k < steps; k++) {
            const bool sample = k >= steps / 5 && k % 4 == 0;  // after equilibration
            pairsums s;
            if (sample) s = direct_pairs();  // at the positions of the force evaluation
            MDstep(Pneeded);
            wrap_into_box();
            if (!sample) continue;
            U.push_back(s.U / N);
            P.push_back((En.Kxx + En.Kyy + s.W) / (2 * L * L));
            rho.push_back(N / (L * L));
        }
        return {blocks(U), blocks(P), blocks(rho)};
    }
};

void expect_agree(const stat& a, const stat& b, const char* what) {
    EXPECT_NEAR(a.mean, b.mean, 3 * std::hypot(a.se, b.se))
        << what << ": " << a.mean << "+-" << a.se << " vs " << b.mean << "+-" << b.se;
}

// Metropolis MC and Bussi MD sample the same canonical state: equal mean
// potential energy per particle and equal pressure.
TEST_F(MC, MetropolisAndBussiAgree) {
    lattice(200, 0.5);
    T = 3;  // a supercritical fluid: no slow phase separation
    setd->value(1);
    const ensemble mc = run_mc(MC_NVT, 1500);
    tau = 0.2;
    ss.ncell = 5;
    const ensemble md = run_md(MD_BUSSI, 6000);
    expect_agree(mc.U, md.U, "Epot/N");
    expect_agree(mc.P, md.P, "P");
}

// At the NVT pressure, NPT Monte Carlo, NPT Berendsen and MTK molecular
// dynamics return the NVT density.
TEST_F(MC, NPTReturnsNVTDensity) {
    lattice(100, 0.5);
    T = 3;  // supercritical: the isotherm has a clear slope
    tau = 0.2;
    ss.ncell = 3;
    const ensemble nvt = run_md(MD_BUSSI, 8000);
    P = nvt.P.mean;
    // the error of the set pressure moves the density by dP / (dP/drho); P/rho
    // underestimates the slope of this repulsion-dominated fluid (conservative)
    const double dPdrho = P / 0.5;
    const double rho_from_P = nvt.P.se / dPdrho;
    struct run {
        int m, Pneeded;
    } runs[] = {{MC_NPT, 0}, {MD_NPT_BERENDSEN, 1}, {MD_NPT_MTK, 1}};
    for (const run& c : runs) {
        SCOPED_TRACE(methodinfo[c.m]);
        lattice(100, 0.45);  // start off the target density
        qtau = 2;
        ensemble npt = isMC(c.m) ? (dV = 0.02, run_mc(c.m, 3000)) : run_md(c.m, 15000, c.Pneeded);
        EXPECT_NEAR(npt.rho.mean, 0.5, 3 * std::hypot(npt.rho.se, rho_from_P))
            << npt.rho.mean << "+-" << npt.rho.se << " (from P " << rho_from_P << ")";
    }
}

// Creutz: every accepted move hands its energy to the demon, so Epot + bag is
// conserved to rounding and the demon never goes negative; also with image
// sums in a box smaller than twice the cutoff.
TEST_F(MC, CreutzConservesEnergy) {
    for (double rho : {0.5, 0.3}) {
        const int n = rho == 0.5 ? 200 : 10;  // cells of the sweep; a box of 5.8 < 2c: images
        lattice(n, rho);
        T = 1.5;
        MCreset(MC_CREUTZ);
        const bool images = ss.c >= Lh;
        const double E0 = (images ? image_energy() : direct_pairs().U) + bag;
        for (int k = 0; k < 100; k++) {
            MCsweep();
            ASSERT_GE(bag, 0);
            const double E = (images ? image_energy() : direct_pairs().U) + bag;
            ASSERT_NEAR(E, E0, 1e-9 * std::max(1.0, std::fabs(E0)));
        }
        EXPECT_GT(accepted, 0);
    }
}

// The ideal gas (penetrable disks of height 0) has P = rho T exactly in Monte
// Carlo (the 2D kinetic term N T) and on average in molecular dynamics.
TEST_F(MC, IdealGasPressure) {
    ss.a = 0;
    setss(FF_PD, 2);
    lattice(100, 0.2);
    T = 1.3;
    const ensemble mc = run_mc(MC_NVT, 100);
    EXPECT_NEAR(mc.P.mean, 0.2 * T, 1e-12);
    tau = 0.5;
    const ensemble md = run_md(MD_LANGEVIN, 6000);
    EXPECT_NEAR(md.P.mean, 0.2 * T, 3 * md.P.se + 0.02 * 0.2 * T);
}

// NPT Monte Carlo of the ideal gas: V is distributed as V^N exp(-PV/T), so
// <N/V> = P/T exactly, for any N. A trial uniform in ln V needs the factor
// (V'/V)^(N+1); with (V'/V)^N the density would come out N/(N-1) too high,
// 11 % for N = 10. Statistical: three block standard errors.
TEST_F(MC, IdealGasNPTDensity) {
    ss.a = 0;
    setss(FF_PD, 2);
    lattice(10, 0.2);
    T = 1.3;
    P = 0.2 * T;
    setd->value(0);  // fixed move sizes: exact detailed balance
    dV = 0.3;
    MCreset(MC_NPT);
    std::vector<double> rho;
    for (int k = 0; k < 40000; k++) {
        MCsweep();
        wrap_into_box();
        if (k >= 2000) rho.push_back(N / (L * L));
    }
    const stat s = blocks(rho);
    EXPECT_NEAR(s.mean, P / T, 3 * s.se) << s.mean << "+-" << s.se;
    EXPECT_LT(s.se, 0.01 * P / T);  // fine enough to see the N/(N-1) bias
}

// The move size: a sweep with every move accepted grows d by
// (1 + 0.003 (1 - acc)/sqrt(N))^N, and d never exceeds 1.
TEST_F(MC, AutomaticMoveSize) {
    ss.a = 0;
    setss(FF_PD, 2);
    lattice(100, 0.2);
    setd->value(1);
    MCreset(MC_NVT);
    d = 0.01;
    accepted = 0;
    MCsweep();
    EXPECT_EQ(accepted, 100);
    EXPECT_NEAR(d, 0.01 * std::pow(1 + 0.0021 / 10, 100), 1e-15);
    EXPECT_NEAR(sliders[SL_D]->value(), std::log(d) / 7, 1e-15);
    d = 0.9995;
    MCsweep();
    EXPECT_EQ(d, 1);
}

// The energy change of an NPT volume trial, which the sweep leaves in ss.dU:
// equal to an independent sum over pairs (with every periodic image that can
// come within the cutoff) plus walls and gravity of the scaled box. Rows: a
// walled box with gravity, a periodic box through linked cells, and a
// periodic box smaller than twice the cutoff (image sums).
TEST_F(MC, VolumeTrialEnergyChange) {
    struct row {
        int boundary, n, ncell;
        double rho, g;
    } rows[] = {{BC_BOX, 60, 1, 0.4, 0.3}, {BC_PERIODIC, 200, 5, 0.5, 0}, {BC_PERIODIC, 12, 1, 0.4, 0}};
    for (const row& c : rows) {
        SCOPED_TRACE(::testing::Message() << "bc=" << c.boundary << " N=" << c.n);
        lattice(c.n, c.rho, c.boundary);
        gravity = c.g;
        T = 2;
        P = 1;
        setd->value(0);
        MCreset(MC_NPT);
        dV = 0.05;
        bool checked = false;
        for (int k = 0; k < 50 && !checked; k++) {
            ss.ncell = c.ncell;
            Vaccepted = 0;
            MCsweep();
            if (Vaccepted) continue;  // the configuration was scaled; try again
            const double s = std::sqrt(ss.rrscale);
            double ref = 0;
            const int kmax = c.boundary == BC_PERIODIC ? static_cast<int>(ss.c / (s * L)) + 2 : 0;
            for (int i = 0; i < N; i++) {
                const double x = r[i].x, y = r[i].y;
                if (c.boundary != BC_PERIODIC)
                    ref += uwally(s * y) - uwally(y) + uwallyL(s * (L - y)) - uwallyL(L - y) +
                           uwallx(s * x) - uwallx(x) + uwallxL(s * (L - x)) - uwallxL(L - x) +
                           gravity * (s - 1) * y;
                for (int j = i + 1; j < N; j++)
                    for (int kx = -kmax; kx <= kmax; kx++)
                        for (int ky = -kmax; ky <= kmax; ky++) {
                            double dx = x - r[j].x, dy = y - r[j].y;
                            if (c.boundary == BC_PERIODIC && ss.c < Lh && ss.c < s * Lh) {
                                if (kx || ky) continue;  // nearest image is all there is
                                dx = ni(dx);
                                dy = ni(dy);
                            } else {
                                dx += kx * L;
                                dy += ky * L;
                            }
                            const double rr = dx * dx + dy * dy;
                            ref += u(s * s * rr) - u(rr);
                        }
            }
            EXPECT_NEAR(ss.dU, ref, 1e-9 * std::max(1.0, std::fabs(ref)));
            EXPECT_NE(s, 1);
            checked = true;
        }
        EXPECT_TRUE(checked);
    }
}

// The cells of the sweep find the same energy change of a displacement as the
// plain loop over all particles, to rounding, under every bc and for moves
// that stay in a cell or cross into another or through a periodic side.
TEST_F(MC, CellEnergyChangeEqualsDirectLoop) {
    for (int boundary : {BC_BOX, BC_SLIT, BC_PERIODIC}) {
        lattice(300, 0.6, boundary);
        for (int i = 0; i < N; i++) {
            r[i].x += 0.2 * rndcos();
            r[i].y += 0.2 * rndcos();
        }
        ASSERT_TRUE(MCgrid_build());
        for (int k = 0; k < 600; k++) {
            const int i = static_cast<int>(irnd(N));
            const double step = k % 3 == 0 ? 5 : 0.5;
            double x1 = r[i].x + step * rndcos(), y1 = r[i].y + step * rndcos();
            if (boundary != BC_BOX) x1 -= L * std::floor(x1 / L);
            if (boundary == BC_PERIODIC) y1 -= L * std::floor(y1 / L);
            x1 = std::min(std::max(x1, 0.0), L);
            y1 = std::min(std::max(y1, 0.0), L);
            const double ref = MCpairdU_direct(i, x1, y1);
            ASSERT_NEAR(MCpairdU_cells(i, x1, y1), ref, 1e-10 * std::max(1.0, std::fabs(ref)))
                << "bc " << boundary << " i " << i;
        }
    }
    lattice(30, 0.6);  // a box of fewer than 3 cells per side: the plain loop serves
    EXPECT_FALSE(MCgrid_build());
}

}  // namespace
}  // namespace partikum
