// Linked cells against the plain double loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <cmath>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include <unistd.h>

#include "engine/linkcell.h"
#include "model/frontend.h"
#include "engine_testing.h"

namespace partikum {
namespace {

using namespace testing_support;

struct seen_pair {
    int i, j;
    double dx, dy;
};
std::vector<seen_pair> seen;

// Records every pair the scan hands over, with its displacement.
void recordlc(linklist_s* j) {
    for (; j; j = j->next)
        seen.push_back({lsloc.i, j->i, lsloc.r.x - j->r.x, lsloc.r.y - j->r.y});
}

class LinkCell : public ::testing::Test {
protected:
    void SetUp() override { fresh(4711); }
    // n particles uniformly at random at density 0.7 (overlaps do not matter here)
    void random_config(int n, int boundary) {
        N = n;
        bc = boundary;
        L = std::sqrt(n / 0.7);
        if (L < 8.2) L = 8.2;  // R = 4 must fit into half the box
        Lh = L / 2;
        for (int i = 0; i < n; i++) r[i] = {L * rnd(), L * rnd()};
    }
};

// The scan finds exactly the pairs closer than R that the double loop with
// nearest images finds, each once, with the nearest-image displacement.
TEST_F(LinkCell, PairsWithinRadiusEqualDirectLoop) {
    const double R = 4;
    for (int n : {57, 300, 3000})
        for (int boundary : {BC_BOX, BC_SLIT, BC_PERIODIC}) {
            random_config(n, boundary);
            const int nauto = ncellauto(n);
            // automatic, 2 cells, and cells much smaller than R
            const int cellmax = static_cast<int>(L / 1.3);
            for (int nc : {nauto, 2, std::max(3, nauto * 2), cellmax}) {
                SCOPED_TRACE(::testing::Message() << "N=" << n << " bc=" << boundary << " ncell=" << nc);
                ss.ncell = nc;
                ss.rlc = R;
                seen.clear();
                lc(recordlc);
                std::set<std::pair<int, int>> found;
                for (const seen_pair& p : seen) {
                    if (p.dx * p.dx + p.dy * p.dy >= R * R) continue;
                    const auto key = std::minmax(p.i, p.j);
                    ASSERT_TRUE(found.insert(key).second) << "pair twice: " << p.i << " " << p.j;
                    double dx = r[p.i].x - r[p.j].x, dy = r[p.i].y - r[p.j].y;
                    nearest(dx, dy);
                    ASSERT_NEAR(p.dx, dx, 1e-9);
                    ASSERT_NEAR(p.dy, dy, 1e-9);
                }
                std::size_t expected = 0;
                for (int i = 0; i < N; i++)
                    for (int j = i + 1; j < N; j++) {
                        double dx = r[i].x - r[j].x, dy = r[i].y - r[j].y;
                        nearest(dx, dy);
                        if (dx * dx + dy * dy < R * R) {
                            ++expected;
                            ASSERT_TRUE(found.count({i, j})) << "missed " << i << " " << j;
                        }
                    }
                EXPECT_EQ(found.size(), expected);
            }
        }
}

// Calls a kernel cell by cell, through its list interface.
void viaMDlcPneeded(linklist_s* head) { MDlcPneeded(head); }

// Forces of the linked-cell kernels equal those of the double loop to rounding,
// and the virial of MDlcPneeded equals sum f(rr) rr: for every bc, automatic
// and forced cell counts, and whether lc walks the kernel's rows as one span
// or hands it cell after cell.
TEST_F(LinkCell, ForcesAndVirialEqualDirectLoop) {
    for (int boundary : {BC_BOX, BC_SLIT, BC_PERIODIC}) {
        lattice(300, 0.7, boundary);
        for (int i = 0; i < N; i++) {  // a disordered but overlap-free configuration
            r[i].x += 0.15 * rndcos();
            r[i].y += 0.15 * rndcos();
        }
        std::vector<vector> ref(N, zero);
        for (int i = 0; i < N; i++)
            for (int j = i + 1; j < N; j++) {
                double dx = r[i].x - r[j].x, dy = r[i].y - r[j].y;
                nearest(dx, dy);
                const double fr = f(dx * dx + dy * dy);
                ref[i].x += fr * dx; ref[i].y += fr * dy;
                ref[j].x -= fr * dx; ref[j].y -= fr * dy;
            }
        double fmax = 0;
        for (int i = 0; i < N; i++) fmax = std::max(fmax, std::fabs(ref[i].x) + std::fabs(ref[i].y));
        const pairsums s = direct_pairs();
        for (int nc : {ncellauto(N), 2, 5, 13})
            for (lckernel kernel : {MDlc, MDlcPneeded, viaMDlcPneeded}) {
                SCOPED_TRACE(::testing::Message() << "bc=" << boundary << " ncell=" << nc);
                for (int i = 0; i < N; i++) a[i] = zero;
                En.Pxx = En.Pyy = 0;
                ss.ncell = nc;
                ss.rlc = ss.c;
                ss.lcf = f;
                lc(kernel);
                for (int i = 0; i < N; i++) {
                    ASSERT_NEAR(a[i].x, ref[i].x, 1e-12 * fmax);
                    ASSERT_NEAR(a[i].y, ref[i].y, 1e-12 * fmax);
                }
                if (kernel != MDlc) {
                    EXPECT_NEAR(En.Pxx + En.Pyy, s.W, 1e-11 * std::max(1.0, std::fabs(s.W)));
                }
            }
    }
}

// The energy change of scaling the box, summed by MCNPTlc, equals the double loop.
TEST_F(LinkCell, VolumeChangeEnergyEqualsDirectLoop) {
    lattice(400, 0.6);
    const double s2 = 0.98 * 0.98;
    double ref = 0;
    for (int i = 0; i < N; i++)
        for (int j = i + 1; j < N; j++) {
            double dx = r[i].x - r[j].x, dy = r[i].y - r[j].y;
            nearest(dx, dy);
            const double rr = dx * dx + dy * dy;
            ref += u(s2 * rr) - u(rr);
        }
    ss.ncell = ncellauto(N);
    ss.rlc = ss.c / 0.98;
    ss.rrscale = s2;
    ss.lcf = u;
    ss.dU = 0;
    lc(MCNPTlc);
    EXPECT_NEAR(ss.dU, ref, 1e-10 * std::fabs(ref));
}

// Cell counts of the automatic choice; a particle just below L is in the last column.
TEST_F(LinkCell, AutomaticCellCountAndLastColumn) {
    EXPECT_EQ(ncellauto(56), 1);
    EXPECT_EQ(ncellauto(57), 3);
    EXPECT_EQ(ncellauto(3000), 18);
    N = 57;
    ss.lcauto = 1;
    setncell();
    EXPECT_EQ(ss.ncell, 3);
    random_config(57, BC_PERIODIC);
    r[5] = {L - 1e-15, L - 1e-15};
    linklist_s** grid = linklist();
    bool inlast = false;
    for (linklist_s* s = grid[(3 - 1) * 3 + 2]; s; s = s->next) inlast |= s->i == 5;
    EXPECT_TRUE(inlast);
    // a particle that left a walled box still gets a cell of the grid
    bc = BC_BOX;
    r[7] = {L + 3, -2};
    grid = linklist();
    bool found = false;
    for (linklist_s* s = grid[2 * 3 + 0]; s; s = s->next) found |= s->i == 7;
    EXPECT_TRUE(found);
}

// Across the periodic boundary two particles are paired once at the nearest
// image (dx = +-0.2); in a box without images at L - 0.2.
TEST_F(LinkCell, PairAcrossBoundary) {
    for (int boundary : {BC_PERIODIC, BC_BOX}) {
        N = 2;
        bc = boundary;
        L = 10;
        Lh = 5;
        r[0] = {0.1, 5};
        r[1] = {L - 0.1, 5};
        ss.ncell = 4;
        ss.rlc = boundary == BC_PERIODIC ? 4 : 5;
        seen.clear();
        lc(recordlc);
        int n = 0;
        for (const seen_pair& p : seen) {
            if (p.i == p.j) continue;
            if (boundary == BC_PERIODIC && p.dx * p.dx + p.dy * p.dy < 16) {
                ++n;
                EXPECT_NEAR(std::fabs(p.dx), 0.2, 1e-12);
            }
            if (boundary == BC_BOX) {
                ++n;
                EXPECT_NEAR(std::fabs(p.dx), L - 0.2, 1e-12);
            }
        }
        EXPECT_LE(n, 1);
        if (boundary == BC_PERIODIC) {
            EXPECT_EQ(n, 1);
        }
    }
}

// Vicsek sums: wnbrs[i] = sum over partners of (c^2 - r^2), vllast[i] the
// same-weighted sum of the partners' velocities.
TEST_F(LinkCell, VicsekNeighbourSums) {
    lattice(200, 0.5);
    method = MD_VICSEK;
    for (int i = 0; i < N; i++) {
        r[i].x += 0.3 * rndcos();
        r[i].y += 0.3 * rndcos();
        v[i] = {rndgauss(), rndgauss()};
        vllast[i] = zero;
        wnbrs[i] = 0;
        a[i] = zero;
    }
    ss.ncell = ncellauto(N);
    ss.rlc = ss.c;
    ss.lcf = f;
    lc(MDlcVicsek);
    for (int i = 0; i < N; i += 7) {
        double w = 0, wx = 0, wy = 0;
        for (int j = 0; j < N; j++) {
            if (j == i) continue;
            double dx = r[i].x - r[j].x, dy = r[i].y - r[j].y;
            nearest(dx, dy);
            const double rr = dx * dx + dy * dy;
            if (f(rr) == 0) continue;
            w += ss.cq - rr;
            wx += (ss.cq - rr) * v[j].x;
            wy += (ss.cq - rr) * v[j].y;
        }
        EXPECT_NEAR(wnbrs[i], w, 1e-10 * std::max(1.0, w));
        EXPECT_NEAR(vllast[i].x, wx, 1e-10 * std::max(1.0, w));
        EXPECT_NEAR(vllast[i].y, wy, 1e-10 * std::max(1.0, w));
    }
}

// The diagnostic dump lists the pairs of the double loop ("P" lines, nearest
// images) and those of the scan ("L" lines); the pairs inside the cutoff (C)
// are the same in both, and the core asks to end the run (status 0) instead
// of ending the process.
TEST_F(LinkCell, DiagnosticDumpListsBothPairSets) {
    const std::string name = ::testing::TempDir() + "partikum_lcdump_" +
                             std::to_string(getpid()) + ".txt";  // one per process: suites may run side by side
    for (int boundary : {BC_SLIT, BC_PERIODIC}) {
        random_config(80, boundary);
        ss.ncell = 4;
        ss.rlc = ss.c;
        clear_core_stop();
        std::fflush(stdout);
        const int saved = dup(fileno(stdout));
        ASSERT_GE(saved, 0);
        ASSERT_NE(std::freopen(name.c_str(), "w", stdout), nullptr);
        lc(debuglc);
        std::fflush(stdout);
        dup2(saved, fileno(stdout));
        close(saved);
        EXPECT_TRUE(core_stopped());
        EXPECT_EQ(core_stop_status(), DUMP_EXIT_STATUS);
        std::ifstream in(name);
        std::string line;
        std::set<std::pair<int, int>> P, Lset;
        int header = 0;
        while (std::getline(in, line)) {
            if (line.rfind("# box=", 0) == 0) {
                ++header;
                continue;
            }
            std::istringstream w(line);
            std::vector<std::string> tok;
            for (std::string t; w >> t;) tok.push_back(t);
            if (tok.size() != 5) continue;  // a "cfg" line
            const int i = std::stoi(tok[2]), j = std::stoi(tok[3]);
            const std::pair<int, int> key(std::min(i, j), std::max(i, j));
            if (tok[4] == "PC") P.insert(key);
            if (tok[4] == "LC") Lset.insert(key);
        }
        EXPECT_EQ(header, 1);
        EXPECT_FALSE(P.empty());
        EXPECT_EQ(P, Lset) << "bc " << boundary;
    }
    std::remove(name.c_str());
}

}  // namespace
}  // namespace partikum
