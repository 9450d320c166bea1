// The prepared systems: settings, particle counts, placements.
#include <cmath>
#include <cstdio>
#include <vector>

#include "model/controls.h"
#include "prepare/colors.h"
#include "prepare/initcfg.h"
#include "prepare_fixture.h"

using namespace partikum;

namespace {

struct Preset {
    cfg_t cfg;
    int bc;
    double rho;      // number density L2rho(L) of the built system
    double T;
    int method, mauto, mcstart, show, walls;
    double gravity;
    int ff, colormode;
    int mauto_after_failure;  // mauto when an MD run has just failed
};

// Number density of the crystals: box made for 0.25 with the requested 300
// particles, then N changes to fill whole hexagons.
constexpr double crystal_rho(int n) { return 0.25 * n / 300; }

const Preset presets[] = {
    // cfg                  bc           rho    T     method  mauto             mc  Show            walls gravity ff    colormode     after failure
    {CFG_GAS,             BC_BOX,      0.2,   3.0,  MC_NVT, MD_BUSSI,         40, showRDF,        0,  0,     FF_LJ, CM_BLACK,     0},
    {CFG_DIFFUSION,       BC_BOX,      0.2,   3.0,  MC_NVT, MD_BUSSI,         40, showRDF,        0,  0,     FF_LJ, CM_BLACK,     0},
    {CFG_GRAVITY,         BC_SLIT,     0.15,  3.0,  MC_NVT, MD_BUSSI,         40, showYprofile,   0,  -0.15, FF_LJ, CM_BLACK,     0},
    {CFG_VLE,             BC_SLIT,     0.2,   0.65, MC_NVT, MD_BUSSI,         40, showYprofile,   8,  0,     FF_LJ, CM_BLACK,     0},
    {CFG_SLAB,            BC_PERIODIC, 0.3,   0.6,  MC_NVT, MD_BUSSI,         100, showYprofile,  0,  0,     FF_LJ, CM_BLACK,     0},
    {CFG_NUCLEATION,      BC_PERIODIC, 0.04,  0.5,  MC_NVT, MD_LANGEVIN,      40, showEnergy,     0,  0,     FF_LJ, CM_BLACK,     MD_LANGEVIN},
    {CFG_LIQUID,          BC_PERIODIC, 0.15,  0.6,  MC_NVT, MD_BUSSI,         50, showRprofile,   0,  0,     FF_LJ, CM_BLACK,     0},
    {CFG_TWODROPS,        BC_PERIODIC, 0.15,  0.5,  MD_NVE, MD_BUSSI,         40, showTemperature, 0, 0,     FF_LJ, CM_KEEP,      0},
    {CFG_CAVITY,          BC_BOX,      0.5,   0.6,  MC_NVT, MD_BUSSI,         60, showCprofile,   15, 0,     FF_LJ, CM_BLACK,     0},
    {CFG_CAPILLARY,       BC_BOX,      0.35,  0.6,  MC_NVT, MD_BUSSI,         60, showYprofile,   11, -0.01, FF_LJ, CM_BLACK,     0},
    {CFG_PERIODICLIQUID,  BC_PERIODIC, 0.73,  0.7,  MC_NVT, MD_NPT_BERENDSEN, 40, showRDF,        0,  0,     FF_LJ, CM_NEIGHBORS, MD_NPT_BERENDSEN},
    {CFG_CRYSTAL,         BC_BOX,      crystal_rho(331), 0.2,  MC_NVT, MD_BUSSI, 40, showRDF,     0,  0,     FF_LJ, CM_NEIGHBORS, 0},
    {CFG_DEFECT,          BC_BOX,      crystal_rho(320), 0.12, MC_NVT, MD_BUSSI, 40, showRDF,     0,  0,     FF_LJ, CM_NEIGHBORS, 0},
    {CFG_VACANCY,         BC_BOX,      crystal_rho(330), 0.24, MC_NVT, MD_BUSSI, 40, showRDF,     0,  0,     FF_LJ, CM_NEIGHBORS, 0},
    {CFG_INTERSTICIAL,    BC_BOX,      crystal_rho(332), 0.12, MC_NVT, MD_BUSSI, 40, showRDF,     0,  0,     FF_LJ, CM_NEIGHBORS, 0},
    {CFG_PERIODICCRYSTAL, BC_PERIODIC, 0.87,  0.3,  MC_NVT, MD_NPT_BERENDSEN, 40, showRDF,        0,  0,     FF_LJ, CM_NEIGHBORS, MD_NPT_BERENDSEN},
    {CFG_VICSEK,          BC_PERIODIC, 0.03,  1.0,  MC_NVT, MD_VICSEK,        10, showMomentum,   0,  0,     FF_PD, CM_BLACK,     MD_VICSEK},
};

}  // namespace

// Every prepared system gets the boundaries, density, temperature, method
// with its automatic start, graph, walls, gravity, force field and colour
// mode of its kind, and the controls show the new values; after an MD
// failure only the systems that choose their own MD method still switch.
TEST_F(Prepare, EveryPresetHasItsSettings) {
    for (const Preset& p : presets) {
        SCOPED_TRACE(static_cast<int>(p.cfg));
        for (int failed = 0; failed <= 1; failed++) {
            reset_state();
            rndinit(0, 3);
            wasMDerror = failed;
            initcfg(p.cfg);
            EXPECT_EQ(bc, p.bc);
            EXPECT_NEAR(L2rho(L), p.rho, 1e-12);
            EXPECT_DOUBLE_EQ(Lh, L / 2);
            EXPECT_DOUBLE_EQ(T, p.T);
            EXPECT_EQ(method, p.method);
            EXPECT_EQ(mauto, failed ? p.mauto_after_failure : p.mauto);
            EXPECT_EQ(mcstart, p.mcstart);
            EXPECT_EQ(Show, p.show);
            EXPECT_EQ(lastShow, 11);
            EXPECT_EQ(walls, p.walls);
            EXPECT_DOUBLE_EQ(gravity, p.gravity);
            EXPECT_EQ(ss.ff, p.ff);
            EXPECT_DOUBLE_EQ(ss.c, 4.0);
            EXPECT_EQ(colormode->value(), p.colormode);
            EXPECT_EQ(lastcfg, p.cfg);
            EXPECT_EQ(bag, 3.0);  // the temperature before the system was built
            // The controls carry the new state (the frame reads them next).
            EXPECT_DOUBLE_EQ(sliders[SL_T]->value(), std::log(T));
            EXPECT_DOUBLE_EQ(sliders[SL_G]->value(), gravity);
            EXPECT_NEAR(std::pow(sliders[SL_N]->value(), 3), N, 1e-9);
            EXPECT_EQ(buttons[BT_BOTTOM]->value(), (walls & WALL_YL) ? 1 : 0);
        }
    }
}

// The further settings that only some systems change.
TEST_F(Prepare, PresetDetails) {
    initcfg(CFG_SLAB);
    EXPECT_DOUBLE_EQ(d, 0.3 / Lh);
    EXPECT_EQ(setd->value(), 1);
    initcfg(CFG_NUCLEATION);
    EXPECT_DOUBLE_EQ(tau, 5.0);
    initcfg(CFG_GRAVITY);
    EXPECT_DOUBLE_EQ(d, 1.0);
    EXPECT_DOUBLE_EQ(tau, 1.0);
    initcfg(CFG_PERIODICLIQUID);
    EXPECT_DOUBLE_EQ(P, 0.5);
    initcfg(CFG_VICSEK);
    EXPECT_EQ(drawmode->value(), 1);  // traces
    EXPECT_DOUBLE_EQ(ss.a, 0.2);
    initcfg(CFG_GAS);
    EXPECT_EQ(drawmode->value(), 0);
    EXPECT_DOUBLE_EQ(d, 0.1);
}

// Whole hexagons: 3n(n-1)+1 sites, less the centre (vacancy), plus one
// (interstitial), less the right half of the middle row (edge defect); the
// largest fit below 3000 particles; tiny requests still give particles.
TEST_F(Prepare, CrystalCounts) {
    struct Case { cfg_t cfg; int n0, n; } cases[] = {
        {CFG_CRYSTAL, 300, 331},  {CFG_VACANCY, 300, 330},  {CFG_INTERSTICIAL, 300, 332},
        {CFG_DEFECT, 300, 320},   {CFG_CRYSTAL, 3000, 2977}, {CFG_VACANCY, 3000, 2976},
        {CFG_INTERSTICIAL, 3000, 2978}, {CFG_DEFECT, 3000, 2945},
        {CFG_CRYSTAL, 1, 1},      {CFG_INTERSTICIAL, 1, 2}, {CFG_VACANCY, 1, 6},
        {CFG_DEFECT, 2, 5},       {static_cast<cfg_t>(99), 300, 331},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n0);
        SCOPED_TRACE(static_cast<int>(c.cfg));
        N = c.n0;
        initcfg(c.cfg);
        ASSERT_EQ(N, c.n);
        for (int i = 0; i < N; i++) {
            ASSERT_GE(r[i].x, 0);
            ASSERT_LT(r[i].x, L);
            ASSERT_GE(r[i].y, 0);
            ASSERT_LT(r[i].y, L);
        }
    }
}

// The vacancy leaves the centre site empty; the interstitial sits between
// lattice sites, closer to its neighbours than the lattice spacing.
TEST_F(Prepare, VacancyAndInterstitial) {
    initcfg(CFG_VACANCY);
    const vector centre = {Lh, Lh};
    double nearest = 1e9;
    for (int i = 0; i < N; i++) nearest = std::fmin(nearest, std::sqrt(mi_dist2(r[i], centre)));
    EXPECT_GT(nearest, 0.9);  // a neighbour site is 1.155 away, jiggled by < 0.15

    initcfg(CFG_INTERSTICIAL);
    const vector extra = r[N - 1];
    nearest = 1e9;
    for (int i = 0; i < N - 1; i++) nearest = std::fmin(nearest, std::sqrt(mi_dist2(r[i], extra)));
    EXPECT_LT(nearest, 0.8);
}

// The periodic crystal takes the particle number that fits whole rows into
// the square periodic box, and the lattice closes on itself across the
// boundary: every particle has exactly six neighbours at the lattice spacing
// (a square box fits a hexagonal lattice only approximately; the strain at
// the seam is about 10 % for 15 particles and falls as N grows).
TEST_F(Prepare, PeriodicCrystal) {
    struct Case { int n0, n; } cases[] = {{300, 209}, {500, 780}, {5, 15}, {3000, 2911}, {40, 56}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n0);
        N = c.n0;
        initcfg(CFG_PERIODICCRYSTAL);
        ASSERT_EQ(N, c.n);
        EXPECT_NEAR(L2rho(L), 0.87, 1e-12);
        int perfect = 0;
        for (int i = 0; i < N; i++) {
            ASSERT_TRUE(r[i].x >= 0 && r[i].x < L && r[i].y >= 0 && r[i].y < L);
            int nb = 0;
            for (int j = 0; j < N; j++)
                if (j != i && mi_dist2(r[i], r[j]) < 1.3 * 1.3) {
                    nb++;
                    EXPECT_NEAR(std::sqrt(mi_dist2(r[i], r[j])), 1.1520598934678137, 0.12);
                }
            perfect += nb == 6;
        }
        EXPECT_EQ(perfect, N);
    }
}

// Placements: inside the box and inside the region each system starts from.
TEST_F(Prepare, PlacementsStayInTheirRegions) {
    struct Case {
        cfg_t cfg;
        bool (*inside)(int i);
    } cases[] = {
        {CFG_GAS, [](int i) { return r[i].x >= 0.5 && r[i].x < L - 0.5 && r[i].y >= 0.5 && r[i].y < L - 0.5; }},
        {CFG_GRAVITY, [](int i) { return r[i].y >= 0.5 && r[i].y < L - 0.5; }},
        {CFG_VLE, [](int i) { return r[i].y >= 0.65 * (L - 1) + 0.8 && r[i].y < L; }},
        {CFG_SLAB, [](int i) { return r[i].y >= 0.27 * L && r[i].y < 0.73 * L; }},
        {CFG_NUCLEATION, [](int) { return true; }},
        {CFG_LIQUID, [](int i) {
             return (r[i].x - Lh) * (r[i].x - Lh) + (r[i].y - Lh) * (r[i].y - Lh) <= N / 2; }},
        {CFG_TWODROPS, [](int i) {
             const double c = i < N / 2 ? L / 4 : 3 * L / 4;
             const int col = i < N / 2 ? COL_VERMILION : COL_BLUE;
             return (r[i].x - c) * (r[i].x - c) + (r[i].y - c) * (r[i].y - c) <= N / 4 && molcol[i] == col; }},
        {CFG_CAVITY, [](int i) {
             return (r[i].x - Lh) * (r[i].x - Lh) + (r[i].y - Lh) * (r[i].y - Lh) >= N / 6; }},
        {CFG_CAPILLARY, [](int i) { return r[i].x >= 0.5 && r[i].x < L - 0.5 && r[i].y >= 0.5 * (L - 1) + 0.5; }},
        {CFG_PERIODICLIQUID, [](int) { return true; }},
        {CFG_VICSEK, [](int) { return true; }},
    };
    for (int n0 : {300, 7}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.cfg));
            N = n0;
            initcfg(c.cfg);
            ASSERT_EQ(N, n0);
            int in = 0;
            for (int i = 0; i < N; i++)
                in += r[i].x >= 0 && r[i].x < L && r[i].y >= 0 && r[i].y < L && c.inside(i);
            EXPECT_EQ(in, N);
        }
    }
}

// Systems too small for their rejection region still get built.
TEST_F(Prepare, TinyDropsEnd) {
    for (int n0 : {1, 2, 3}) {
        for (cfg_t cfg : {CFG_LIQUID, CFG_TWODROPS, CFG_CAVITY}) {
            N = n0;
            initcfg(cfg);
            EXPECT_EQ(N, n0);
        }
    }
    // A single particle of two droplets belongs to the second drop.
    N = 1;
    initcfg(CFG_TWODROPS);
    EXPECT_EQ(molcol[0], COL_BLUE);
}

// The same seed builds the same configuration; another seed another one.
TEST_F(Prepare, SameSeedSameConfiguration) {
    for (cfg_t cfg : {CFG_GAS, CFG_LIQUID, CFG_DEFECT, CFG_VICSEK}) {
        SCOPED_TRACE(static_cast<int>(cfg));
        std::vector<vector> first[3];
        for (int seed : {5, 5, 6}) {
            reset_state();
            rndinit(0, seed);
            initcfg(cfg);
            first[seed == 6 ? 2 : first[0].empty() ? 0 : 1].assign(r, r + N);
        }
        ASSERT_EQ(first[0].size(), first[1].size());
        bool same = true, differs = false;
        for (size_t i = 0; i < first[0].size(); i++) {
            same = same && first[0][i].x == first[1][i].x && first[0][i].y == first[1][i].y;
            differs = differs || first[0][i].x != first[2][i].x;
        }
        EXPECT_TRUE(same);
        EXPECT_TRUE(differs);
    }
}

// Pending actions at the switch to MD: Diffusion splits the colours at the
// median height; Two droplets sends the drops towards each other with equal
// and opposite momentum.
TEST_F(Prepare, PendingActionsAtTheSwitch) {
    initcfg(CFG_DIFFUSION);
    for (int i = 0; i < N; i++) ASSERT_EQ(molcol[i], COL_BLACK);
    cfg_switch_action();
    EXPECT_EQ(lastcfg, CFG_NONE);
    int red = 0;
    for (int i = 0; i < N; i++) red += molcol[i] == COL_VERMILION;
    EXPECT_TRUE(red == 150 || red == 151);

    initcfg(CFG_TWODROPS);
    for (int i = 0; i < N; i++) v[i] = zero;
    dropvel = 2;
    cfg_switch_action();
    EXPECT_EQ(lastcfg, CFG_NONE);
    double px = 0;
    for (int i = 0; i < N; i++) {
        const double s = (i < N / 2 ? 2 : -2) / std::sqrt(8.0);
        EXPECT_DOUBLE_EQ(v[i].x, s);
        EXPECT_DOUBLE_EQ(v[i].y, s);
        px += v[i].x;
    }
    EXPECT_NEAR(px, 0, 1e-12);

    // Any other system leaves nothing pending.
    initcfg(CFG_GAS);
    v[0] = zero;
    cfg_switch_action();
    EXPECT_EQ(v[0].x, 0);
    EXPECT_EQ(lastcfg, CFG_NONE);
}

// With debug on, the positions are listed in the "# initial cfg" format.
TEST_F(Prepare, DebugListing) {
    N = 7;
    debug = 1;
    testing::internal::CaptureStdout();
    initcfg(CFG_CRYSTAL);
    const std::string out = testing::internal::GetCapturedStdout();
    char head[64];
    std::snprintf(head, sizeof head, "# initial cfg: N=%d cfg=%d\n", N, 11);
    ASSERT_EQ(out.compare(0, std::string(head).size(), head), 0) << out;
    int lines = 0;
    for (char ch : out) lines += ch == '\n';
    EXPECT_EQ(lines, N + 1);
    char first[64];
    std::snprintf(first, sizeof first, "%g %g XY\n", r[0].x, r[0].y);
    EXPECT_NE(out.find(first), std::string::npos);
}
