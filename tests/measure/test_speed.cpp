// The speed distribution against the 2D Maxwell-Boltzmann density.
#include <cmath>
#include <vector>

#include "cycle/frame.h"
#include "engine/methods.h"
#include "fixture.h"
#include "io/command.h"
#include "measure/blocks.h"
#include "measure/graphs.h"
#include "measure/measure.h"
#include "measure/profiles.h"
#include "measure/protocol.h"
#include "model/controls.h"
#include "model/potentials.h"
#include "model/state.h"
#include "prepare/initcfg.h"

using namespace partikum;
using partikum_test::Measure;
using partikum_test::read_lines;

namespace {

// Chi-square of observed bin counts against the 2D Maxwell-Boltzmann law at
// temperature Tm, F(v) = 1 - exp(-v^2/2T), over `groups` groups of bins of
// about equal expected count.
double chisquare(const std::vector<double>& counts, double dv, double Tm, int groups, int& dof) {
    double total = 0;
    for (double c : counts) total += c;
    auto F = [Tm](double v) { return 1 - std::exp(-v * v / (2 * Tm)); };
    double chi2 = 0, obs = 0, lo = 0;
    int used = 0;
    const int nb = static_cast<int>(counts.size());
    for (int k = 0; k < nb; k++) {
        obs += counts[k];
        const double hi = F((k + 1) * dv);
        const bool last = k == nb - 1;
        if (hi - lo >= 1.0 / groups || last) {
            const double expected = total * ((last ? 1.0 : hi) - lo);  // the tail joins the last group
            chi2 += (obs - expected) * (obs - expected) / expected;
            used++;
            obs = 0;
            lo = hi;
        }
    }
    dof = used - 1;
    return chi2;
}

}  // namespace

// An ideal gas whose velocities a Maxwell-Boltzmann thermostat draws afresh
// at every step (tau shorter than the step): every recorded speed is an
// independent sample of P(v) = (v/T) exp(-v^2/2T), so the recorded table
// passes a chi-square test at T (about 30 groups of equal probability,
// 99.9 % quantile) and fails it at 1.1 T (statistical: fixed seed).
TEST_F(Measure, SpeedDistributionOfIdealGasIsMaxwellBoltzmann) {
    N = 200;
    initcfg(CFG_GAS);
    ss.a = 0;
    setss(FF_PD, 2);  // the ideal gas
    run_commands("T=1,tau=0.01,show=12");
    slider2speed(sliders[SL_SPEED]->value());
    for (int k = 0; k < 80; k++) headless_tick();  // the automatic start
    method_callback(MD_MAXWELL)(nullptr, nullptr);
    mauto = 0;
    for (int k = 0; k < 10; k++) headless_tick();
    incl->value(2);  // "Density profile": the shown distribution is saved
    buttons[BT_RECORD]->value(1);
    for (int k = 0; k < 300; k++) headless_tick();
    const int nb = recorded_blocks();
    ASSERT_GT(nb, 20);
    EXPECT_EQ(lastblock.nbars, NBINS);
    ASSERT_EQ(save_recording(), 0);
    const auto lines = read_lines("partikum-SPD1.csv");
    ASSERT_EQ(lines.size(), static_cast<size_t>(NBINS + 1));
    EXPECT_EQ(lines[0], "#v,SPD,cumul");
    const double dv = speed_binwidth(1.0);
    std::vector<double> counts;
    double norm = 0, cumul = 0;
    for (size_t k = 1; k < lines.size(); k++) {
        double x, p, c;
        ASSERT_EQ(std::sscanf(lines[k].c_str(), "%lf,%lf,%lf", &x, &p, &c), 3) << lines[k];
        EXPECT_NEAR(x, (k - 0.5) * dv, 1e-9);
        counts.push_back(p * dv * N * block * nb);  // back to the number of speeds in the bin
        norm += p * dv;
        cumul = c;
    }
    EXPECT_NEAR(norm, 1, 3e-4);   // a probability density (the tail beyond 4.29 is ~1e-4)
    EXPECT_NEAR(cumul, norm, 1e-3 * norm);  // the last cumulative value: all but half a bin
    int dof = 0;
    const double chi2 = chisquare(counts, dv, 1.0, 30, dof);
    ASSERT_GE(dof, 25);
    // 99.9 % quantile of chi-square (Wilson-Hilferty, z = 3.09): 56.9 for 28 dof
    const double a = 2.0 / (9 * dof), q = dof * std::pow(1 - a + 3.09 * std::sqrt(a), 3);
    EXPECT_LT(chi2, q) << "chi2 at T, dof " << dof;
    int dof2 = 0;
    EXPECT_GT(chisquare(counts, dv, 1.1, 30, dof2), 200.0) << "chi2 at 1.1 T";
}

// Monte Carlo has no velocities: the speed distribution is not drawn and not
// saved.
TEST_F(Measure, NoSpeedDistributionUnderMonteCarlo) {
    N = 50;
    initcfg(CFG_GAS);
    run_commands("show=12");
    slider2speed(sliders[SL_SPEED]->value());
    method_callback(MC_NVT)(nullptr, nullptr);
    mauto = 0;  // Metropolis throughout
    incl->value(2);
    buttons[BT_RECORD]->value(1);
    for (int k = 0; k < 40; k++) headless_tick();
    ASSERT_TRUE(isMC(method));
    EXPECT_EQ(lastblock.nbars, 0);
    ASSERT_EQ(save_recording(), 0);
    EXPECT_TRUE(read_lines("partikum-SPD1.csv").empty());
}
