// What the core offers a front end that is not a window (the Python module):
// particles handed in with the checks of a load, command results at full
// precision, every recorded block value, the recorded distribution as
// numbers. These run in the sanitizer build too, where the module does not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cycle/frame.h"
#include "io/command.h"
#include "io/reset.h"
#include "io/simfile.h"
#include "io_test_util.h"
#include "measure/blocks.h"
#include "measure/graphs.h"
#include "measure/profiles.h"
#include "model/controls.h"
#include "model/potentials.h"
#include "model/random.h"
#include "model/state.h"
#include "prepare/initcfg.h"

using namespace partikum;
using namespace partikum_test;

class FrontEndApi : public ::testing::Test {
protected:
    void SetUp() override {
        reset_state();
        install_recorders();
        rndinit(0, 17);
        initcfg(CFG_PERIODICLIQUID);
        setss(FF_LJ, 4);
    }
};

// A positions-and-velocities table of the current particles.
static std::pair<std::vector<vector>, std::vector<vector>> particles() {
    return {std::vector<vector>(r, r + N), std::vector<vector>(v, v + N)};
}

TEST_F(FrontEndApi, TakeParticlesRefusesWhatALoadRefuses) {
    struct row {
        const char* what;
        int index;        // particle changed (-1: none)
        vector pos, vel;  // its new values
        int n;            // particles handed in (0: N)
        const char* says;
    };
    const double nan = std::nan(""), far = 3 * L;
    const row rows[] = {
        {"position not a number", 4, {nan, 1}, {0, 0}, 0, "not a number"},
        {"position far outside", 4, {far, 1}, {0, 0}, 0, "far outside"},
        {"velocity not a number", 4, {1, 1}, {0, INFINITY}, 0, "velocity"},
        {"velocity too large", 4, {1, 1}, {2000, 0}, 0, "larger than"},
        {"two at one place", 4, {-1, -1}, {0, 0}, 0, "same place"},
        {"no particle", -1, {0, 0}, {0, 0}, -1, "particles"},
        {"too many", -1, {0, 0}, {0, 0}, NMAX + 1, "particles"},
    };
    const int n0 = N;
    for (const row& c : rows) {
        auto [pos, vel] = particles();
        std::vector<vector> big(NMAX + 1, vector{1, 1});
        if (c.index >= 0) {
            pos[c.index] = c.pos.x == -1 ? pos[0] : c.pos;  // -1: onto particle 0
            vel[c.index] = c.vel;
        }
        const int n = c.n == 0 ? N : c.n < 0 ? 0 : c.n;
        const vector* p = c.n > NMAX ? big.data() : pos.data();
        const std::vector<vector> r_before(r, r + N);
        char why[200] = "";
        EXPECT_EQ(take_particles(n, p, vel.data(), why, sizeof why), 1) << c.what;
        EXPECT_NE(std::strstr(why, c.says), nullptr) << c.what << ": " << why;
        EXPECT_EQ(N, n0) << c.what;
        EXPECT_EQ(std::memcmp(r, r_before.data(), sizeof(vector) * N), 0) << c.what;
    }
}

// A new count becomes N and stays: the N slider follows, and the density
// slider is set so that the next frame keeps the box.
TEST_F(FrontEndApi, TakeParticlesWithAnotherCountKeepsTheBox) {
    auto [pos, vel] = particles();
    const double L0 = L;
    char why[200];
    ASSERT_EQ(take_particles(40, pos.data(), nullptr, why, sizeof why), 0) << why;
    EXPECT_EQ(N, 40);
    for (int i = 0; i < 40; i++) EXPECT_EQ(v[i].x, vel[i].x);  // velocities kept
    get_data();
    EXPECT_EQ(N, 40);
    EXPECT_NEAR(L, L0, 1e-12 * L0);
}

TEST_F(FrontEndApi, CommandResultsAtFullPrecision) {
    std::string s = "T=0.123456789";
    parse_cmd(&s[0]);
    ASSERT_EQ(lastcmd.n, 1);
    EXPECT_STREQ(lastcmd.name[0], "T");
    EXPECT_NEAR(lastcmd.value[0], 0.123456789, 1e-15);
    EXPECT_FALSE(lastcmd.error);
    EXPECT_NE(std::strstr(printcmd, "T=0.123457 "), nullptr);  // the line keeps six digits

    s = "speed";
    parse_cmd(&s[0]);
    ASSERT_EQ(lastcmd.n, 2);
    EXPECT_STREQ(lastcmd.name[0], "stride");
    EXPECT_STREQ(lastcmd.name[1], "timer");

    for (const char* bad : {"nosuch", "T=x"}) {
        s = bad;
        parse_cmd(&s[0]);
        EXPECT_TRUE(lastcmd.error) << bad;
        EXPECT_EQ(lastcmd.n, 0) << bad;
    }
}

namespace {
std::vector<std::pair<std::string, double>> seen;
void observe(const char* name, double value) { seen.emplace_back(name ? name : "", value); }
}  // namespace

// The observer sees every value the registry takes, each block closed by
// the time t; the registry's sums are the sums of what it saw.
TEST_F(FrontEndApi, ObserverSeesEveryRecordedValue) {
    seen.clear();
    addM_observer = observe;
    incl->value(2);  // the distribution, for the table below
    run_equilibrated(0, 60, true);
    addM_observer = nullptr;
    const int nb = recorded_blocks();
    ASSERT_GE(nb, 5);
    int closed = 0;
    double sum_epot = 0;
    for (const auto& [name, value] : seen) {
        if (name.empty()) closed++;
        if (name == "Epot") sum_epot += value;
    }
    EXPECT_EQ(closed, nb);
    EXPECT_TRUE(seen.back().first.empty());
    EXPECT_EQ(seen.back().second, t);
    for (const quantity_s* q = head; q; q = q->next) {
        if (std::strcmp(q->name, "Epot") == 0) {
            EXPECT_EQ(q->sumx, sum_epot);  // summed in the same order
        }
    }

    // The recorded table as numbers is the table the protocol prints.
    double x[NBINS], value[NBINS], cumul[NBINS];
    ASSERT_TRUE(profile_table(nb, x, value, cumul));
    std::FILE* f = std::tmpfile();
    write_profile_table(f, true, nb, 1);
    std::rewind(f);
    char line[256];
    ASSERT_TRUE(std::fgets(line, sizeof line, f));
    EXPECT_STREQ(line, "#r,RDF,cumul\n");
    for (int k = 0; k < NBINS; k++) {
        ASSERT_TRUE(std::fgets(line, sizeof line, f));
        char want[128];
        std::snprintf(want, sizeof want, "%g,%g,%g\n", x[k], value[k], cumul[k]);
        ASSERT_STREQ(line, want) << "bin " << k;
    }
    std::fclose(f);
    Show = showQuantities;
    EXPECT_FALSE(profile_table(nb, x, value, cumul));
}
