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
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    write_profile_table(out, true, 1, 1);
    std::rewind(out);
    char line[256];
    ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
    EXPECT_STREQ(line, "#r,RDF,cumul\n");
    const double rho = N / (L * L);
    int rows = 0;
    double x, gk, C;
    while (std::fscanf(out, "%lf,%lf,%lf\n", &x, &gk, &C) == 3) {
        rows++;
        EXPECT_NEAR(x, (rows - 0.5) * 0.02, 1e-9);
        if (x > 2) {
            EXPECT_NEAR(C, rho * PI * x * x, 0.05 * rho * PI * x * x) << x;
        }
    }
    EXPECT_EQ(rows, NBINS);
    std::fclose(out);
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
