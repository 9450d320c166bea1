// Honest error bars: the blocking analysis of correlated series and the heat
// capacity from energy fluctuations, checked against what they must equal.
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cycle/frame.h"
#include "engine/methods.h"
#include "fixture.h"
#include "io/command.h"
#include "measure/blocking.h"
#include "measure/blocks.h"
#include "measure/heatcap.h"
#include "measure/measure.h"
#include "measure/protocol.h"
#include "model/controls.h"
#include "model/potentials.h"
#include "model/random.h"
#include "io/reset.h"
#include "model/state.h"
#include "prepare/initcfg.h"

using namespace partikum;
using partikum_test::Measure;

namespace {

// x_t = phi x_{t-1} + e_t with unit Gaussian noise: Var(x) = 1/(1 - phi^2),
// statistical inefficiency (1 + phi)/(1 - phi), so the exact standard error
// of the mean of n values is sqrt((1 + phi) / ((1 - phi) (1 - phi^2) n)).
std::vector<double> ar1(double phi, int n, unsigned seed) {
    std::mt19937_64 g(seed);
    std::normal_distribution<double> e(0, 1);
    std::vector<double> x(n);
    double y = e(g) / std::sqrt(1 - phi * phi);  // start in the stationary state
    for (int i = 0; i < n; i++) {
        y = phi * y + e(g);
        x[i] = y;
    }
    return x;
}

}  // namespace

// The corrected error of an AR(1) series equals its exact error within 10 %,
// and the statistical inefficiency its exact value (statistical: fixed seeds,
// 2^18 values, about 2 % sampling error of the estimate at its plateau).
TEST(Blocking, Ar1ExactErrorWithinTenPercent) {
    const int n = 1 << 18;
    for (double phi : {0.0, 0.5, 0.9, 0.97}) {
        const std::vector<double> x = ar1(phi, n, 7 + static_cast<unsigned>(100 * phi));
        const blocking_s b = blocking(x.data(), n);
        const double s = (1 + phi) / (1 - phi);
        const double exact = std::sqrt(s / ((1 - phi * phi) * n));
        ASSERT_TRUE(b.valid);
        EXPECT_TRUE(b.plateau) << "phi=" << phi;
        EXPECT_NEAR(b.corrected / exact, 1, 0.10) << "phi=" << phi;
        EXPECT_NEAR(b.s / s, 1, 0.21) << "phi=" << phi;
        EXPECT_LE(b.naive, b.corrected);
    }
}

// A correlation time comparable with the whole series cannot be resolved:
// the analysis says so instead of pretending to a plateau, and the error it
// gives is still larger than the naive one.
TEST(Blocking, NoPlateauForTooShortSeries) {
    const std::vector<double> x = ar1(0.995, 400, 3);
    const blocking_s b = blocking(x.data(), static_cast<int>(x.size()));
    ASSERT_TRUE(b.valid);
    EXPECT_FALSE(b.plateau);
    EXPECT_GT(b.corrected, 2 * b.naive);
    const double one[] = {1.0};
    EXPECT_FALSE(blocking(one, 1).valid);
    const double flat[] = {2.0, 2.0, 2.0, 2.0};
    EXPECT_FALSE(blocking(flat, 4).valid);
}

// The registry keeps every block value, so its blocking analysis starts from
// the block error of the protocol and is the blocking of those values.
TEST_F(Measure, RegistryBlockingStartsAtTheBlockError) {
    const std::vector<double> x = ar1(0.8, 5000, 11);
    for (double v : x) addM("Epot", v);
    const quantity_s* q = find_quantity("Epot");
    ASSERT_NE(q, nullptr);
    const blocking_s b = corrected_estimate(q);
    const blocking_s direct = blocking(x.data(), static_cast<int>(x.size()));
    EXPECT_NEAR(b.naive, estimate(q).se, 1e-9 * b.naive);
    EXPECT_DOUBLE_EQ(b.corrected, direct.corrected);
    addM("MSDx", 1.0);
    addM("MSDx", 2.0);
    EXPECT_FALSE(corrected_estimate(find_quantity("MSDx")).valid);
}

namespace {

struct run_s {
    blocking_s Epot, Etot;
    heatcap_s cv;
    std::string cvline;  // the protocol's line of the heat capacity (when saved)
};

// A periodic LJ liquid of n disks at rho = 0.73 and temperature T under the
// given method (fast: a short thermostat time, the energy decorrelates quickly): `equil` frames of the prepared start, 100 frames of the
// method, then a recording of `frames` frames.
// With `save` the recording is saved as cv.txt in the working directory.
run_s liquid(int seed, int m, double temp, int n, int equil, int frames, bool fast = false, bool save = false) {
    reset_state();
    rndinit(0, seed);
    N = n;
    initcfg(CFG_PERIODICLIQUID);
    char cmds[80];
    std::snprintf(cmds, sizeof cmds, "rho=0.73,T=%g%s", temp, fast ? ",tau=0.05" : "");
    run_commands(cmds);
    slider2speed(sliders[SL_SPEED]->value());
    for (int k = 0; k < equil; k++) headless_tick();  // the automatic MC start, then Bussi
    method_callback(m)(nullptr, nullptr);
    mauto = 0;  // no automatic switch from Metropolis
    run_commands(cmds);  // the prepared start ran at constant pressure
    for (int k = 0; k < 100; k++) headless_tick();
    buttons[BT_RECORD]->value(1);
    for (int k = 0; k < frames; k++) headless_tick();
    run_s r;
    r.Epot = corrected_estimate(find_quantity("Epot"));
    r.Etot = corrected_estimate(find_quantity("Etot"));
    r.cv = heat_capacity();
    if (save && set_protocol_name("cv") == 0 && save_recording() == 0) {
        std::istringstream protocol(partikum_test::read_all("cv.txt"));
        for (std::string line; std::getline(protocol, line);)
            if (line.rfind("Cv/N", 0) == 0) r.cvline = line;
    }
    buttons[BT_RECORD]->value(0);
    free_recording();
    return r;
}

}  // namespace

// On a real recording the blocks of the default length are correlated: the
// spread of the averages of independent seeds is the true error. The
// corrected error agrees with it within a factor 1.5 while the block
// (naive) error is smaller (statistical: eight fixed seeds, Bussi, N = 64).
TEST(Blocking, RealRecordingMatchesSeedSpread) {
    const int seeds = 8;
    std::vector<double> means;
    double corrected = 0, naive = 0;
    for (int s = 0; s < seeds; s++) {
        const run_s r = liquid(100 + s, MD_BUSSI, 0.7, 64, 300, 3000);
        ASSERT_TRUE(r.Epot.valid);
        means.push_back(r.Epot.mean);
        corrected += r.Epot.corrected / seeds;
        naive += r.Epot.naive / seeds;
    }
    double m = 0, ss = 0;
    for (double x : means) m += x / seeds;
    for (double x : means) ss += (x - m) * (x - m);
    const double spread = std::sqrt(ss / (seeds - 1));  // error of one recording
    EXPECT_LT(corrected / spread, 1.5);
    EXPECT_GT(corrected / spread, 1 / 1.5);
    EXPECT_LT(naive, corrected / 1.3);
}

// The heat capacity tests save protocols: a scratch working directory.
class HeatCapacity : public partikum_test::Measure {};

// Cv/N from the fluctuations at T equals dE/dT per particle from two runs at
// T -+ 0.02 within three combined standard errors; for Metropolis the
// kinetic part 1 is added to both (statistical: fixed seeds, N = 64). The
// recording is long enough: the protocol and the panel give the value.
TEST_F(HeatCapacity, FluctuationsMatchFiniteDifference) {
    struct row {
        int method;
        const char* what;
    };
    for (const row& c : {row{MC_NVT, "Metropolis"}, row{MD_BUSSI, "Bussi"}}) {
        const int n = 64, frames = 6000;
        const run_s mid = liquid(21, c.method, 0.7, n, 300, frames, true, true);
        const run_s lo = liquid(22, c.method, 0.68, n, 300, frames, true);
        const run_s hi = liquid(23, c.method, 0.72, n, 300, frames, true);
        ASSERT_EQ(mid.cv.kind, HC_CV) << c.what;
        const blocking_s& elo = c.method == MC_NVT ? lo.Epot : lo.Etot;
        const blocking_s& ehi = c.method == MC_NVT ? hi.Epot : hi.Etot;
        double dEdT = (ehi.mean - elo.mean) / (0.04 * n);
        if (c.method == MC_NVT) dEdT += 1;  // Ekin = N T exactly
        const double ddEdT = std::hypot(ehi.corrected, elo.corrected) / (0.04 * n);
        const double sigma = std::hypot(ddEdT, mid.cv.error);
        EXPECT_LT(sigma, 0.25 * mid.cv.value) << c.what << ": too noisy to test";
        EXPECT_NEAR(mid.cv.value, dEdT, 3 * sigma) << c.what;
        // the protocol's line and the panel's text give that value
        EXPECT_TRUE(mid.cv.plateau) << c.what;
        double value = 0, error = 0;
        EXPECT_EQ(std::sscanf(mid.cvline.c_str(), "Cv/N = %lf ± %lf", &value, &error), 2) << mid.cvline;
        EXPECT_NEAR(value, mid.cv.value, 1e-3 * mid.cv.value) << mid.cvline;
        EXPECT_NEAR(value, dEdT, 3 * std::hypot(ddEdT, error)) << mid.cvline;
        char panel[64];
        heatcap_brief(panel, sizeof panel, mid.cv);
        EXPECT_EQ(std::string(panel).rfind("Cv/N=", 0), 0u) << panel;
    }
}

// A recording of a few correlation times of the energy (Bussi with its
// default time constant: about 100 frames each) gives a variance far too
// small, with an error that looks trustworthy: neither the protocol nor the
// panel shows a number then, they say that the recording is too short.
// The same system recorded long enough gives the value again.
TEST_F(HeatCapacity, ShortRecordingGivesNoValue) {
    for (int frames : {40, 300, 1000}) {
        SCOPED_TRACE(frames);
        const run_s r = liquid(31, MD_BUSSI, 0.7, 64, 300, frames, false, true);
        EXPECT_EQ(r.cv.kind, HC_SHORT);
        EXPECT_EQ(r.cv.frames, frames);
        EXPECT_EQ(r.cvline.rfind("Cv/N: recording too short (", 0), 0u) << r.cvline;
        EXPECT_EQ(r.cvline.find("Cv/N ="), std::string::npos) << r.cvline;
        char panel[64];
        heatcap_brief(panel, sizeof panel, r.cv);
        char expect[64];
        std::snprintf(expect, sizeof expect, "Cv/N: recording too short (%d frames)", frames);
        EXPECT_STREQ(panel, expect);
    }
    const run_s r = liquid(31, MD_BUSSI, 0.7, 64, 300, 8000, false, true);
    EXPECT_EQ(r.cv.kind, HC_CV);
    EXPECT_EQ(r.cvline.rfind("Cv/N = ", 0), 0u) << r.cvline;
}

// Where no fluctuation formula holds, the protocol line says so.
TEST_F(HeatCapacity, BerendsenIsNotCanonical) {
    const run_s r = liquid(5, MD_BERENDSEN, 0.7, 64, 150, 200);
    EXPECT_EQ(r.cv.kind, HC_NOTCANONICAL);
    char buf[160];
    heatcap_text(buf, sizeof buf, r.cv);
    EXPECT_NE(std::strstr(buf, "not sample the canonical"), nullptr) << buf;
}

// The enthalpy of NPT is the energy plus P times the volume that the
// pressure bath exchanges, the whole box area L^2, under every boundary
// (under walls the reported V counts only the free area between them).
TEST_F(Measure, NPTEnthalpyTakesTheSampledVolume) {
    for (int boundary : {BC_BOX, BC_SLIT, BC_PERIODIC}) {
        SCOPED_TRACE(boundary);
        reset_state();
        rndinit(0, 99);
        N = 40;
        setss(FF_LJ, 4);
        initcfg(CFG_GAS);
        bc = boundary;
        MCreset(MC_NPT);
        P = 0.3;
        T = 1.5;
        measurement_pass();
        frame_sums();
        EXPECT_NEAR(En.H, P * L * L + En.Epot + En.Ekin, 1e-9 * std::fabs(En.H));
    }
}
