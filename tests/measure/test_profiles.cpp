// Radial distribution function and density profiles.
#include <cmath>
#include <cstdio>

#include "fixture.h"
#include "measure/graphs.h"
#include "measure/measure.h"
#include "measure/profiles.h"
#include "measure/protocol.h"
#include "model/potentials.h"
#include "model/random.h"
#include "model/state.h"
#include "model/walls.h"

using namespace partikum;
using partikum_test::Measure;

namespace {
constexpr double PI = 3.14159265358979323846;

void periodic_box(int n, double side) {
    bc = BC_PERIODIC;
    N = n;
    L = side;
    Lh = side / 2;
    nimg = 1;
    setwalls();
}

struct row_s {
    double x, value, cumul;
};
// The CSV form of the recorded table (nb = 1, measurement 1): header and rows.
std::vector<row_s> csv_table(std::string& header) {
    std::vector<row_s> rows;
    std::FILE* out = std::tmpfile();
    if (!out) return rows;
    write_profile_table(out, true, 1, 1);
    std::rewind(out);
    char line[256];
    header = std::fgets(line, sizeof line, out) ? line : "";
    row_s r;
    while (std::fscanf(out, "%lf,%lf,%lf\n", &r.x, &r.value, &r.cumul) == 3) rows.push_back(r);
    std::fclose(out);
    return rows;
}

void ideal_gas() {
    ss.a = 0;  // penetrable disks of zero height: no interaction
    setss(FF_PD, 4);
}
}  // namespace

// Statistical: uncorrelated uniform configurations of an ideal gas in a
// periodic box have g(r) = 1 at every distance below L/2, and the mean number
// of neighbours within r (cumulative column) is rho pi r^2. Tolerances: the
// pair count of a bin is Poisson, so a bin average over M bins has relative
// error about 1/sqrt(total pairs counted), and we allow 5 of those.
TEST_F(Measure, IdealGasRdfIsOne) {
    periodic_box(200, 20);
    ideal_gas();
    Show = showRDF;
    files.on = 1;  // record, so that the block is summed into rhosum
    block = 40;
    for (int frame = 0; frame < block; frame++) {
        for (int i = 0; i < N; i++) r[i] = {L * rnd(), L * rnd()};
        measurement_pass();
        frame_sums();
    }
    unsigned long counted = 0;
    for (int k = 50; k < 400; k++) counted += hist[k];
    double g = 0;
    for (int k = 50; k < 400; k++) g += block_profile(k, iblock) / 350;
    EXPECT_NEAR(g, 1, 5 / std::sqrt(static_cast<double>(counted)));
    for (int k = 100; k < 400; k += 50) EXPECT_NEAR(block_profile(k, iblock), 1, 0.25) << k;
    ASSERT_EQ(evaluate_block(), 1);
    EXPECT_EQ(lastblock.nbars, NBINS);
    std::string header;
    auto rows = csv_table(header);
    EXPECT_EQ(header, "#r,RDF,cumul\n");
    ASSERT_EQ(rows.size(), static_cast<size_t>(NBINS));
    const double rho = N / (L * L);
    for (int k = 0; k < NBINS; k++) {
        const double x = rows[k].x;
        EXPECT_NEAR(x, (k + 0.5) * 0.02, 1e-9);
        if (x > 2) {
            EXPECT_NEAR(rows[k].cumul, rho * PI * x * x, 0.05 * rho * PI * x * x) << x;
        }
    }
}

// A horizontal slab in a periodic box is centred on bin 214 of the vertical
// profile, also when it straddles the periodic boundary.
TEST_F(Measure, SlabCentredAtBin214) {
    const double centres[] = {10, 3, 19.5, 0.2};
    for (double yc : centres) {
        periodic_box(400, 20);
        ideal_gas();
        Show = showYprofile;
        for (unsigned& h : hist) h = 0;
        for (int i = 0; i < N; i++) {
            double y = yc + 4 * (rnd() - 0.5);
            if (y < 0) y += L;
            if (y >= L) y -= L;
            r[i] = {L * rnd(), y};
        }
        profile_fill();
        double m = 0, n = 0;
        for (int k = 0; k < NBINS; k++) {
            m += k * static_cast<double>(hist[k]);
            n += hist[k];
        }
        EXPECT_EQ(n, N);
        EXPECT_NEAR(m / n, 214, 3) << yc;
        // nothing farther than the half-width (4/2 of 20 -> 43 bins) from the middle
        for (int k = 0; k < NBINS; k++) {
            if (std::abs(k - 214) > 45) {
                EXPECT_EQ(hist[k], 0u) << k;
            }
        }
    }
}

// A droplet centred across the corner of a periodic box is found by the
// circular mean: its radial profile starts at the droplet's middle, with the
// density of the droplet inside and nothing beyond its radius.
TEST_F(Measure, DropletAcrossBoundary) {
    periodic_box(300, 20);
    ideal_gas();
    Show = showRprofile;
    const double R = 4;
    for (int i = 0; i < N; i++) {
        double rr = R * std::sqrt(rnd()), phi = 2 * PI * rnd();
        double x = 0.3 + rr * std::cos(phi), y = 19.8 + rr * std::sin(phi);
        r[i] = {std::fmod(x + L, L), std::fmod(y + L, L)};
    }
    measurement_pass();
    frame_sums();
    const int kmax = static_cast<int>(R * NBINS / Lh) + 1;
    for (int k = kmax + 1; k < NBINS; k++) EXPECT_EQ(hist[k], 0u) << k;
    // mean density inside r < 3 (statistical: about 200 particles there)
    double inside = 0;
    const int k3 = static_cast<int>(3 * NBINS / Lh);
    for (int k = 0; k < k3; k++) inside += hist[k];
    double rho_in = inside / (PI * (k3 * Lh / NBINS) * (k3 * Lh / NBINS));
    double rho_drop = N / (PI * R * R);
    EXPECT_NEAR(rho_in, rho_drop, 4 * rho_drop / std::sqrt(inside));
}

// In a box the radial profiles are taken around the box centre, so the
// cavity profile equals the droplet profile.
TEST_F(Measure, BoxProfilesAroundCentre) {
    bc = BC_BOX;
    N = 100;
    L = 20;
    Lh = 10;
    for (int i = 0; i < N; i++) r[i] = {1 + 18 * rnd(), 1 + 18 * rnd()};
    unsigned drop[NBINS + 1];
    Show = showRprofile;
    profile_fill();
    for (int k = 0; k <= NBINS; k++) drop[k] = hist[k];
    for (unsigned& h : hist) h = 0;
    Show = showCprofile;
    profile_fill();
    for (int k = 0; k <= NBINS; k++) EXPECT_EQ(hist[k], drop[k]) << k;
}

// The cumulative column integrates the recorded g(r) with the density: for
// g = 1 it is rho pi r_k^2 (+ the half-bin correction rho pi 0.02^2/4). NPT
// methods take the average volume of the block in progress, and after an
// empty block the volume of the current state.
TEST_F(Measure, RdfCumulativeUsesDensity) {
    periodic_box(100, 20);
    Show = showRDF;
    for (double& x : rhosum) x = 1;
    struct {
        int method, ib;
        double vsum;  // sum of block volumes (slot 5)
        double rho;
    } cases[] = {
        {MD_BUSSI, 0, 0, 100 / 400.0},
        {MC_NPT, 0, 0, 100 / 400.0},         // empty block: the current volume
        {MC_NPT, 4, 4 * 500.0, 100 / 500.0},  // the block's average volume
    };
    for (const auto& c : cases) {
        method = c.method;
        iblock = c.ib;
        sum[5] = c.vsum;
        std::string header;
        auto rows = csv_table(header);
        ASSERT_EQ(rows.size(), static_cast<size_t>(NBINS));
        const double x = rows[10].x, C = rows[10].cumul;
        // bin 10: x = 0.21, sum of (2j+1) below = 100, plus half of 21
        const double A = c.rho * PI * 0.02 * 0.02 / 2;
        EXPECT_NEAR(C, A * (2 * 100 + 21), 1e-6 * C) << c.method << " " << c.ib;
        EXPECT_NEAR(C, c.rho * PI * (x * x + 0.0001), 1e-6 * C);
    }
}
