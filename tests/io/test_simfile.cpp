// .sim configuration files: round trips, names, malformed files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "../engine/engine_testing.h"
#include "cycle/frame.h"
#include "engine/mcsweep.h"
#include "engine/mdstep.h"
#include "engine/methods.h"
#include "io/simfile.h"
#include "io/startup.h"
#include "model/potentials.h"
#include "model/speed.h"
#include "io_test_util.h"
#include "measure/measure.h"
#include "model/controls.h"
#include "model/random.h"
#include "io/reset.h"
#include "model/state.h"
#include "prepare/initcfg.h"

using namespace partikum;
using namespace partikum_test;

namespace {

// A state unlike the defaults in every stored field.
void make_state() {
    rndinit(0, 271828);
    N = 123; bc = BC_SLIT; walls = WALL_Y0 | WALL_YL; T = 0.654321; L = 17.123456;
    walldens = 3.3; dt = 0.0123; d = 0.37; method = MD_LANGEVIN; P = 0.75; dV = 0.05;
    tau = 2.5; qtau = 7; gravity = -0.015; ss.a = 1.3; ss.b = 1.45; ss.c = 3.5;
    for (int i = 0; i < N; i++) {
        r[i] = {L * rnd(), L * rnd()};
        v[i] = {rndgauss(), rndgauss()};
    }
}

struct snapshot_s {
    int N, bc, walls, method;
    double T, L, walldens, dt, d, P, dV, tau, qtau, g, a, b, c;
    vector r[NCAP], v[NCAP];
};
snapshot_s snap;
void take(snapshot_s& s) {
    s = snapshot_s{N, bc, walls, method, T, L, walldens, dt, d, P, dV, tau, qtau, gravity,
                   ss.a, ss.b, ss.c, {}, {}};
    std::memcpy(s.r, r, sizeof r);
    std::memcpy(s.v, v, sizeof v);
}
bool unchanged(const snapshot_s& s) {
    return s.N == N && s.bc == bc && s.walls == walls && s.method == method && s.T == T && s.L == L &&
           s.walldens == walldens && s.dt == dt && s.d == d && s.P == P && s.dV == dV && s.tau == tau &&
           s.qtau == qtau && s.g == gravity && s.a == ss.a && s.b == ss.b && s.c == ss.c &&
           std::memcmp(s.r, r, sizeof r) == 0 && std::memcmp(s.v, v, sizeof v) == 0;
}

const char* const COMMENT = " # N bc walls T L wall dt d method P dV tau qtau g a b c\n";
const char* const COLUMNS = "#  x         y        vx        vy\n";

std::string header(const char* fields) { return std::string(fields) + COMMENT; }
// n particle lines on a square grid of spacing 0.6 (no two at one place).
std::string particles(int n) {
    std::string s;
    char line[64];
    for (int i = 0; i < n; i++) {
        std::snprintf(line, sizeof line, "%9.5f %9.5f   0.10000  -0.20000\n", 1 + 0.6 * (i % 30), 2 + 0.6 * (i / 30));
        s += line;
    }
    return s;
}

}  // namespace

class SimFile : public ::testing::Test {
protected:
    void SetUp() override {
        reset_state();
        install_recorders();
    }
    TempDir dir;
};

// Save, load, save again gives the same file: the text form is a fixed
// point. Positions and velocities survive to five decimals (|error| <= 5e-6),
// parameters to six significant digits.
TEST_F(SimFile, RoundTrip) {
    make_state();
    snapshot_s saved;
    take(saved);
    ASSERT_EQ(savesim("a.sim"), 0);
    reset_state();
    install_recorders();
    ASSERT_EQ(loadsim("a.sim"), 0);
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(N, saved.N);
    EXPECT_EQ(bc, saved.bc);
    EXPECT_EQ(walls, saved.walls);
    EXPECT_EQ(method, saved.method);
    const double pairs[][2] = {{T, saved.T}, {L, saved.L}, {walldens, saved.walldens}, {dt, saved.dt},
                               {d, saved.d}, {P, saved.P}, {dV, saved.dV}, {tau, saved.tau},
                               {qtau, saved.qtau}, {gravity, saved.g}, {ss.a, saved.a},
                               {ss.b, saved.b}, {ss.c, saved.c}};
    for (const auto& p : pairs) EXPECT_NEAR(p[0], p[1], 5e-6 * std::fabs(p[1]));
    for (int i = 0; i < N; i++) {
        EXPECT_NEAR(r[i].x, saved.r[i].x, 5.0001e-6);
        EXPECT_NEAR(r[i].y, saved.r[i].y, 5.0001e-6);
        EXPECT_NEAR(v[i].x, saved.v[i].x, 5.0001e-6);
        EXPECT_NEAR(v[i].y, saved.v[i].y, 5.0001e-6);
    }
    // the controls show what was loaded
    EXPECT_DOUBLE_EQ(sliders[SL_T]->value(), std::log(T));
    EXPECT_DOUBLE_EQ(sliders[SL_RHO]->value(), std::log(L2rho(L)));
    EXPECT_EQ(buttons[BT_TOP]->value(), 1);
    EXPECT_EQ(buttons[BT_LEFT]->value(), 0);
    ASSERT_EQ(savesim("b.sim"), 0);
    EXPECT_EQ(slurp("a.sim"), slurp("b.sim"));
    std::string text = slurp("a.sim");
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "123 1 12 0.654321 17.1235 3.3 0.0123 0.37 9 0.75 0.05 2.5 7 -0.015 1.3 1.45 3.5"
              " # N bc walls T L wall dt d method P dV tau qtau g a b c\n");
}

// A loaded system counts its own degrees of freedom: 2N for Monte Carlo
// (disks in 2D), 2N less the conserved momentum components for MD. A stale
// count from the previous system would give Monte Carlo a wrong kinetic
// pressure Nf*T/(2 L^2) until the next reset.
TEST_F(SimFile, LoadedSystemCountsItsDegreesOfFreedom) {
    struct Case {
        int method, bc, Nf;
    } cases[] = {{MC_NVT, BC_PERIODIC, 246}, {MC_CREUTZ, BC_BOX, 246}, {MD_BUSSI, BC_PERIODIC, 244},
                 {MD_BUSSI, BC_SLIT, 245}, {MD_LANGEVIN, BC_PERIODIC, 246}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        reset_state();
        install_recorders();
        make_state();  // N = 123
        method = c.method;
        bc = c.bc;
        ASSERT_EQ(savesim("n.sim"), 0);
        reset_state();
        install_recorders();
        En.Nf = 7;  // whatever the previous system had
        ASSERT_EQ(loadsim("n.sim"), 0);
        EXPECT_EQ(En.Nf, c.Nf);
    }
}

// Loading a file with another cutoff sets the force field up for it at once,
// with everything built from it: the plain double loop of the pair functions,
// the linked cells of the Monte Carlo measurement, the Verlet list of the MD
// measurement and forces, and the MC cell grid give one energy, and NVE
// conserves it. Before, the pair functions kept the old cutoff while the
// lists took the new one (the energies differed by percents, NVE drifted).
TEST_F(SimFile, LoadedCutoffHoldsOnEveryPairPath) {
    using namespace partikum::testing_support;
    fresh(77);
    install_recorders();
    setss(FF_LJ, 3);
    lattice(300, 0.73);
    T = 0.7;
    MCreset(MC_NVT);
    ss.ncell = 6;
    for (int k = 0; k < 30; k++) MCsweep();
    ASSERT_EQ(savesim("c3.sim"), 0);
    // the caches of c = 4: the MC grid, the Verlet list
    setss(FF_LJ, 4);
    MCsweep();
    MDreset(MD_NVE);
    MDstep(0);
    ASSERT_EQ(loadsim("c3.sim"), 0);
    EXPECT_EQ(ss.c, 3);
    EXPECT_EQ(ss.cq, 9);
    EXPECT_EQ(sliders[SL_C]->value(), 3);

    const double U = direct_pairs().U;
    method = MC_NVT;
    measurement_pass();  // linked cells
    EXPECT_NEAR(En.Epot, U, 1e-9 * std::fabs(U));
    for (int i = 0; i < 300; i += 7) {  // the MC grid's energy change of a move
        ASSERT_TRUE(MCgrid_build());
        const double x1 = r[i].x + 0.3, y1 = r[i].y - 0.2;
        EXPECT_NEAR(MCpairdU_cells(i, x1, y1), MCpairdU_direct(i, x1, y1), 1e-9) << i;
    }
    MDreset(MD_NVE);
    MDstep(0);
    measurement_pass();  // the Verlet list
    EXPECT_NEAR(En.Epot, direct_pairs().U, 1e-9 * std::fabs(U));

    double first = 0, last = 0;
    const int steps = 1000, window = 100;
    for (int k = 0; k < steps; k++) {
        const double E = (direct_pairs().U) / N;
        MDstep(0);
        wrap_into_box();
        if (k < window) first += (E + En.Ekin / N) / window;
        if (k >= steps - window) last += (E + En.Ekin / N) / window;
    }
    EXPECT_LT(std::fabs(last - first), 2e-3) << first << " " << last;
}

// A hand-edited file: text before the comment is fine, the second line is not
// examined, and an overlong particle line is one record (its tail is skipped).
TEST_F(SimFile, HandEditedFile) {
    spit("h.sim", "3 2 0 1.5 10 2.35619 0.01 0.5 4 1 0.1 1 5 0 1.25 1.4 4 edited by hand" +
                      std::string(COMMENT) + "anything\n1 2 3 4\n5 6 7 8" + std::string(1000, ' ') +
                      "99\n9 10 11 12\n");
    ASSERT_EQ(loadsim("h.sim"), 0);
    EXPECT_EQ(N, 3);
    EXPECT_EQ(bc, BC_PERIODIC);
    EXPECT_EQ(method, MD_NVE);
    EXPECT_EQ(r[1].x, 5);
    EXPECT_EQ(v[1].y, 8);
    EXPECT_EQ(r[2].x, 9);
    EXPECT_EQ(v[2].y, 12);
}

// Every malformed file gets its message (the text below, then what was
// wrong) and leaves the state exactly as it was; none writes past the
// particle arrays (the table also runs under the sanitizers).
TEST_F(SimFile, MalformedFiles) {
    const std::string bad = "read \"x.sim\": bad header or bad format";
    const std::string notours = "read \"x.sim\": is not a PARTIKUM file";
    const std::string shortf = "read \"x.sim\": too short file or bad format";
    const std::string ok = "10 0 0 1 20 2.3 0.02 0.5 10 1 0.1 1 5 0 1.25 1.4 4";
    std::string garbage;
    for (int i = 0; i < 4096; i++) garbage += static_cast<char>((i * 7919 + 13) % 256);
    struct Case { const char* what; std::string text; std::string message; };
    const Case cases[] = {
        {"empty", "", bad},
        {"no second line", header(ok.c_str()), bad},
        {"wrong comment", "10 0 0 1 20 # N bc walls T L\n" + std::string(COLUMNS) + particles(10), notours},
        {"N = 0", header("0 0 0 1 20 2.3 0.02 0.5 10 1 0.1 1 5 0 1.25 1.4 4") + COLUMNS, bad},
        {"N = 5000", header("5000 0 0 1 20 2.3 0.02 0.5 10 1 0.1 1 5 0 1.25 1.4 4") + COLUMNS +
                         particles(5000), bad},
        {"N = -1", header("-1 0 0 1 20 2.3 0.02 0.5 10 1 0.1 1 5 0 1.25 1.4 4") + COLUMNS, bad},
        {"bc = 9", header("10 9 0 1 20 2.3 0.02 0.5 10 1 0.1 1 5 0 1.25 1.4 4") + COLUMNS + particles(10), bad},
        {"method = 14", header("10 0 0 1 20 2.3 0.02 0.5 14 1 0.1 1 5 0 1.25 1.4 4") + COLUMNS + particles(10), bad},
        {"method = -1", header("10 0 0 1 20 2.3 0.02 0.5 -1 1 0.1 1 5 0 1.25 1.4 4") + COLUMNS + particles(10), bad},
        {"L = 0", header("10 0 0 1 0 2.3 0.02 0.5 10 1 0.1 1 5 0 1.25 1.4 4") + COLUMNS + particles(10), bad},
        {"L = nan", header("10 0 0 1 nan 2.3 0.02 0.5 10 1 0.1 1 5 0 1.25 1.4 4") + COLUMNS + particles(10), bad},
        {"T = -1", header("10 0 0 -1 20 2.3 0.02 0.5 10 1 0.1 1 5 0 1.25 1.4 4") + COLUMNS + particles(10), bad},
        {"T = inf", header("10 0 0 inf 20 2.3 0.02 0.5 10 1 0.1 1 5 0 1.25 1.4 4") + COLUMNS + particles(10), bad},
        {"d = 0 (its logarithm goes to a slider)", header("10 0 0 1 20 2.3 0.02 0 10 1 0.1 1 5 0 1.25 1.4 4") + COLUMNS + particles(10), bad},
        {"tau = -1", header("10 0 0 1 20 2.3 0.02 0.5 10 1 0.1 -1 5 0 1.25 1.4 4") + COLUMNS + particles(10), bad},
        {"g = nan", header("10 0 0 1 20 2.3 0.02 0.5 10 1 0.1 1 5 nan 1.25 1.4 4") + COLUMNS + particles(10), bad},
        {"a = inf", header("10 0 0 1 20 2.3 0.02 0.5 10 1 0.1 1 5 0 inf 1.4 4") + COLUMNS + particles(10), bad},
        {"box no wider than its walls", header("10 0 0 1 1.2 2.3 0.02 0.5 10 1 0.1 1 5 0 1.25 1.4 4") + COLUMNS + particles(10), bad},
        {"nan coordinate", header(ok.c_str()) + COLUMNS + particles(4) + "1.0 nan 0 0\n" + particles(5), shortf},
        {"position 1e300 (wrapping it by L would never end)", header(ok.c_str()) + COLUMNS + "1e300 1 0 0\n" + particles(9), shortf},
        {"inf velocity", header(ok.c_str()) + COLUMNS + particles(9) + "1.0 2.0 -inf 0\n", shortf},
        {"truncated particle lines", header(ok.c_str()) + COLUMNS + particles(6), shortf},
        {"no particle lines", header(ok.c_str()) + COLUMNS, shortf},
        {"garbled particle line", header(ok.c_str()) + COLUMNS + particles(4) + "1.0 2.0 abc\n" + particles(5), shortf},
        {"binary garbage", garbage, notours},
        {"binary after a good header", header(ok.c_str()) + COLUMNS + garbage, shortf},
        {"10 MB first line", std::string(10 << 20, 'x') + "\n", notours},
        {"10 MB particle line", header(ok.c_str()) + COLUMNS + std::string(10 << 20, '7') + "\n" + particles(9), shortf},
    };
    make_state();
    for (const Case& k : cases) {
        spit("x.sim", k.text);
        alerts().clear();
        take(snap);
        EXPECT_NE(loadsim("x.sim"), 0) << k.what;
        ASSERT_EQ(alerts().size(), 1u) << k.what;
        EXPECT_EQ(alerts()[0].substr(0, k.message.size()), k.message) << k.what;
        EXPECT_TRUE(unchanged(snap)) << k.what;
    }
    // the program stays usable: a good file loads afterwards
    spit("x.sim", header(ok.c_str()) + COLUMNS + particles(10));
    EXPECT_EQ(loadsim("x.sim"), 0);
    EXPECT_EQ(N, 10);
    alerts().clear();
    EXPECT_NE(loadsim("missing.sim"), 0);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "file \"missing.sim\" unreadable or not found");
}

// A file of more disks than the window shows: refused there with a message
// that says so (and where it runs), taken where the front end has no window.
TEST_F(SimFile, LargeSystemsOnlyWithoutTheWindow) {
    const std::string big = header("5000 2 0 1 110 2.3 0.02 0.5 10 1 0.1 1 5 0 1.25 1.4 4") + COLUMNS + particles(5000);
    spit("x.sim", big);
    alerts().clear();
    make_state();
    take(snap);
    EXPECT_NE(loadsim("x.sim"), 0);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_NE(alerts()[0].find("the window shows at most 3000 particles (partikum-batch and the Python module run "
                               "up to 100000)"),
              std::string::npos)
        << alerts()[0];
    EXPECT_TRUE(unchanged(snap));
    Nlimit = NCAP;
    EXPECT_EQ(loadsim("x.sim"), 0);
    Nlimit = NMAX;
    EXPECT_EQ(N, 5000);
}

// Damaged and extreme files, as an attacker or a careless hand would make
// them: each is rejected within a second with a message naming the field or
// the line, or it is taken (values beyond the ranges of the commands
// clamped as the commands would, with a message naming them) and then gives
// finite energies and pressures over a few frames, and saves a file that
// loads again without a word.
TEST_F(SimFile, DamagedAndExtremeFiles) {
    const std::string ok = "10 0 0 1 20 2.3 0.02 0.5 10 1 0.1 1 5 0 1.25 1.4 4";
    auto with = [&](int field, const char* value) {  // the good header with one field replaced
        std::string h, w;
        std::istringstream in(ok);
        for (int k = 1; in >> w; k++) h += (k > 1 ? " " : "") + (k == field ? std::string(value) : w);
        return header(h.c_str()) + COLUMNS;
    };
    // the 10th particle (line 12) at the place of the first (line 3)
    const std::string twins = particles(9) + "  1.00000   2.00000   0.50000   0.50000\n";
    ASSERT_EQ(mkfifo("fifo.sim", 0600), 0);
    ASSERT_EQ(mkdir("dir.sim", 0755), 0);
    struct Case {
        const char* what;
        std::string text;     // written to x.sim unless `file` is given
        const char* file;
        bool taken;
        const char* says;     // in the message
    } cases[] = {
        {"T = 1e20", with(4, "1e20") + particles(10), nullptr, true, "T=1e+20 -> 100"},
        {"L = 1e308", with(5, "1e308") + particles(10), nullptr, true, "(L=1e+308 -> 317.4"},
        {"L = 1e20", with(5, "1e20") + particles(10), nullptr, true, "-> 0.0001 (L=1e+20 -> 317.4"},
        {"tau = 1e-308", with(12, "1e-308") + particles(10), nullptr, true, "tau=1e-308 -> 0.01"},
        {"dV = 14 under NPT Monte Carlo", header("10 0 0 1 20 2.3 0.02 0.5 3 1 14 1 5 0 1.25 1.4 4") + COLUMNS + particles(10), nullptr, true, "dV=14 -> 0.25"},
        {"c = 1000", with(17, "1000") + particles(10), nullptr, true, "c=1000 -> 100"},
        {"wall density 0", with(6, "0") + particles(10), nullptr, true, "wall=0 -> 0.1"},
        {"byte-order mark", "\xEF\xBB\xBF" + header(ok.c_str()) + COLUMNS + particles(10), nullptr, true, nullptr},
        {"velocity 1e20", header(ok.c_str()) + COLUMNS + particles(3) + "1.5 1.5 1e20 0\n" + particles(6), nullptr, false, "line 6: the velocity 1e+20 0 is larger than 1000"},
        {"two particles at one place", header(ok.c_str()) + COLUMNS + twins, nullptr, false, "lines 3 and 12: two particles at exactly the same place"},
        {"two particles that five decimals make one place", header(ok.c_str()) + COLUMNS + particles(9) + "1.000001 2.000004 0 0\n", nullptr, false, "lines 3 and 12: two particles at exactly the same place"},
        {"a word in a number field", with(4, "warm") + particles(10), nullptr, false, "field 4, T, does not read"},
        {"a fraction in an int field", with(1, "10.5") + particles(10), nullptr, false, "field 1, N, is not a whole number"},
        {"an exponent in an int field", with(9, "1e1") + particles(10), nullptr, false, "field 9, method, is not a whole number"},
        {"trailing text in an int field", with(2, "0x") + particles(10), nullptr, false, "field 2, bc, is not a whole number"},
        {"trailing text in a number field", with(5, "20L") + particles(10), nullptr, false, "field 5, L, does not read"},
        {"an int field written 11.0", with(9, "11.0") + particles(10), nullptr, true, nullptr},
        {"fields missing", header("10 0 0 1 20 2.3 0.02 0.5 10 1") + COLUMNS + particles(10), nullptr, false, "field 11, dV, is missing"},
        {"position 1e15 in a periodic box of 1e20", header("10 2 0 1 1e20 2.3 0.02 0.5 10 1 0.1 1 5 0 1.25 1.4 4") + COLUMNS + "1e15 1 0 0\n" + particles(9), nullptr, false, "line 3: the position 1e+15 1 is far outside the box"},
        {"walls = 16", with(3, "16") + particles(10), nullptr, false, "walls=16"},
        {"an endless file", "", "/dev/zero", false, "not a regular file"},
        {"a pipe nobody writes to", "", "fifo.sim", false, "not a regular file"},
        {"a directory", "", "dir.sim", false, "not a regular file"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reset_state();
        install_recorders();
        rndinit(0, 31);
        const char* name = k.file ? k.file : "x.sim";
        if (!k.file) spit(name, k.text);
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = loadsim(name);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_LT(seconds, 1.0);
        EXPECT_EQ(rc == 0, k.taken);
        if (k.says) {
            ASSERT_EQ(alerts().size(), 1u);
            EXPECT_NE(alerts()[0].find(k.says), std::string::npos) << alerts()[0];
        } else {
            EXPECT_TRUE(alerts().empty()) << alerts()[0];
        }
        if (!k.taken) continue;
        if (std::string(k.what) == "an int field written 11.0") {  // nothing after it shifted
            EXPECT_EQ(method, 11);
            EXPECT_EQ(P, 1);
            EXPECT_EQ(ss.c, 4);
        }
        setss(FF_LJ, ss.c);
        slider2speed(sliders[SL_SPEED]->value());
        for (int f = 0; f < 5; f++) headless_tick();
        for (double x : {En.Epot, En.Pxx, En.Pyy, En.Ekin, L, T})
            EXPECT_TRUE(std::isfinite(x)) << x;
        alerts().clear();
        ASSERT_EQ(savesim("again.sim"), 0);
        EXPECT_EQ(loadsim("again.sim"), 0);
        EXPECT_TRUE(alerts().empty()) << alerts()[0];
    }
}

// The extension is the last dot not followed by a directory separator.
TEST_F(SimFile, Extension) {
    struct Case { const char* name; const char* ext; };
    const Case cases[] = {{"run.sim", ".sim"}, {"run", nullptr}, {"a.b/run", nullptr},
                          {"a.b\\run", nullptr}, {"run.txt", ".txt"}, {"dir/run.sim.txt", ".txt"},
                          {".", "."}, {"x.", "."}};
    for (const Case& k : cases) {
        const char* e = getext(k.name);
        if (!k.ext)
            EXPECT_EQ(e, nullptr) << k.name;
        else
            EXPECT_STREQ(e, k.ext) << k.name;
    }
}

// Save from the menu: ".sim" is appended unless the name ends in exactly
// ".sim"; an existing file is overwritten only after "Yes".
TEST_F(SimFile, SaveFromMenu) {
    make_state();
    ASSERT_EQ(system("mkdir -p dir.d"), 0);
    struct Case { const char* chosen; const char* written; };
    const Case cases[] = {{"run", "run.sim"}, {"run2.sim", "run2.sim"}, {"run3.txt", "run3.txt.sim"},
                          {"dir.d/run4", "dir.d/run4.sim"}, {"run5.SIM", "run5.SIM.sim"}};
    for (const Case& k : cases) {
        chooser_answer() = k.chosen;
        cb_save();
        answer_questions();
        EXPECT_FALSE(slurp(k.written).empty()) << k.chosen;
    }
    EXPECT_TRUE(questions().empty());
    spit("old.sim", "old");
    chooser_answer() = "old";
    choice_answer() = 0;  // "No", also the answer of Escape
    cb_save();
    answer_questions();
    ASSERT_EQ(questions().size(), 1u);
    EXPECT_EQ(questions()[0], "File \"old.sim\" exists. Overwrite?");
    EXPECT_EQ(slurp("old.sim"), "old");
    choice_answer() = 1;  // "Yes"
    cb_save();
    answer_questions();
    EXPECT_NE(slurp("old.sim"), "old");
    // a cancelled chooser does nothing; an unwritable name is reported
    chooser_answer().clear();
    cb_save();
    answer_questions();
    chooser_answer() = "no/such/dir/x";
    cb_save();
    answer_questions();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "cannot write \"no/such/dir/x.sim\"");
    // load from the menu
    make_state();
    savesim("m.sim");
    reset_state();
    install_recorders();
    chooser_answer() = "m.sim";
    cb_load();
    answer_questions();
    EXPECT_EQ(N, 123);
}

// What savesim writes, the loader takes: positions a box side outside the
// box (a box side set by a command, no frame run since) are written folded
// into the box; two disks at one place at five decimals (penetrable disks
// can merge) are written two units of the last decimal apart; a velocity
// beyond the loader's bound is refused with its reason, the old file kept.
TEST_F(SimFile, SaveWritesWhatLoads) {
    struct Case {
        const char* what;
        int i;
        vector at, vel;
        const char* says;  // null: saved, and loads without a word
    } cases[] = {
        {"far outside", 5, {3 * 17.123456 + 1, -40}, {0.5, 0.5}, nullptr},
        {"on another disk", 5, {0, 0}, {0.5, 0.5}, nullptr},
        {"too fast", 7, {1, 1}, {5000, 0}, "particle 8: the velocity 5000 0 is larger than 1000"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        make_state();
        r[k.i] = std::string(k.what) == "on another disk" ? r[0] : k.at;
        v[k.i] = k.vel;
        spit("k.sim", "old");
        alerts().clear();
        const int rc = savesim("k.sim");
        if (k.says) {
            EXPECT_EQ(rc, 2);
            ASSERT_EQ(alerts().size(), 1u);
            EXPECT_NE(alerts()[0].find(k.says), std::string::npos) << alerts()[0];
            EXPECT_EQ(slurp("k.sim"), "old");
        } else {
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(loadsim("k.sim"), 0);
            EXPECT_TRUE(alerts().empty()) << alerts()[0];
            EXPECT_GE(r[k.i].x, 0);
            EXPECT_LE(r[k.i].x, L);
        }
    }
}

// The debug snapshot exists only in debug mode.
TEST_F(SimFile, DebugSnapshot) {
    make_state();
    debug_snapshot();
    EXPECT_TRUE(slurp("debug.sim").empty());
    debug = 1;
    debug_snapshot();
    EXPECT_FALSE(slurp("debug.sim").empty());
}

// A start from a file that cannot be loaded: the loader's alert, then the
// prepared system of -I (the gas by default) instead of an empty box, and
// the status the headless runner ends with. A refused -P command is named.
TEST_F(SimFile, StartFromAFileThatCannotBeLoaded) {
    std::ofstream("bad.sim") << "not a configuration\n";
    make_state();
    ASSERT_EQ(savesim("good.sim"), 0);
    struct Case {
        const char* file;
        const char* commands;  // -P, null for none
        int status;
        int N;  // particles after the start
    } cases[] = {
        {"missing.sim", nullptr, START_BAD_FILE, 77},
        {"bad.sim", nullptr, START_BAD_FILE, 77},
        {"good.sim", nullptr, START_OK, 123},
        {"good.sim", "T=0.5,nosuch=1,g=x", START_BAD_OPTION, 123},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.commands ? c.commands : ""));
        reset_state();
        install_recorders();
        startup_s s;
        s.file = c.file;
        s.N = 77;
        if (c.commands) {
            s.have_commands = true;
            s.commands = c.commands;
        }
        std::string refused;
        EXPECT_EQ(start_headless(s, &refused), c.status);
        EXPECT_EQ(N, c.N);
        EXPECT_EQ(alerts().size(), c.status == START_BAD_FILE ? 1u : 0u);
        if (c.status == START_BAD_FILE) {
            EXPECT_EQ(bc, BC_BOX);  // the gas
            EXPECT_NEAR(L2rho(L), 0.2, 1e-9);
            EXPECT_EQ(lastcfg, CFG_GAS);
        }
        EXPECT_EQ(refused, c.commands ? "nosuch=1" : "");
    }
}
