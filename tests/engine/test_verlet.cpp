// The Verlet neighbour list of the MD forces against the plain double loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include "engine/linkcell.h"
#include "engine/mdstep.h"
#include "engine/methods.h"
#include "engine/threads.h"
#include "engine/verlet.h"
#include "model/arith.h"
#include "engine_testing.h"
#include "prepare/insdel.h"

namespace partikum {
namespace {

using namespace testing_support;

struct reference {
    std::vector<vector> a;
    double Pxx = 0, Pyy = 0;
};

// Pair forces and pair virial by the double loop over all pairs, nearest image.
reference direct_forces() {
    reference ref;
    ref.a.assign(static_cast<size_t>(N), zero);
    for (int i = 0; i < N; i++)
        for (int j = i + 1; j < N; j++) {
            double dx = r[i].x - r[j].x, dy = r[i].y - r[j].y;
            nearest(dx, dy);
            const double fr = f(dx * dx + dy * dy);
            ref.a[i].x += fr * dx;
            ref.a[i].y += fr * dy;
            ref.a[j].x -= fr * dx;
            ref.a[j].y -= fr * dy;
            ref.Pxx += fr * dx * dx;
            ref.Pyy += fr * dy * dy;
        }
    return ref;
}

// The list's forces and virial equal those of the double loop to rounding.
void expect_list_equals_direct() {
    const reference ref = direct_forces();
    for (int i = 0; i < N; i++) a[i] = zero;
    En.Pxx = En.Pyy = 0;
    if (!verlet_forces(true)) {  // a box side new to the list: the next call serves
        En.Pxx = En.Pyy = 0;
        ASSERT_TRUE(verlet_forces(true));
    }
    double amax = 0;
    for (const vector& x : ref.a) amax = std::max(amax, std::hypot(x.x, x.y));
    for (int i = 0; i < N; i++) {
        ASSERT_NEAR(a[i].x, ref.a[i].x, 1e-12 * amax) << "particle " << i;
        ASSERT_NEAR(a[i].y, ref.a[i].y, 1e-12 * amax) << "particle " << i;
    }
    EXPECT_NEAR(En.Pxx, ref.Pxx, 1e-12 * std::fabs(ref.Pxx));
    EXPECT_NEAR(En.Pyy, ref.Pyy, 1e-12 * std::fabs(ref.Pyy));
}

// Parameters: bc, whether Lennard-Jones may go four pairs at a time, and
// the threads (0: the serial loops of the half list; 3: the threaded loops
// of the full list).
class Verlet : public ::testing::TestWithParam<std::tuple<int, bool, int>> {
protected:
    void SetUp() override {
        fresh(99);
        verlet_wide(std::get<1>(GetParam()));
        set_threads(std::get<2>(GetParam()));
    }
    void TearDown() override {
        verlet_wide(true);
        set_threads(0);
    }
};

// Every bc, both widths: a liquid run by MD over many list builds (the frame folds the
// particles into the box every ten steps), then each change of the system
// from outside the step. After each, the pair forces and the virial of the
// list are those of all pairs; a stale list would miss pairs that came
// within the cutoff.
TEST_P(Verlet, ForcesEqualDirectLoop) {
    lattice(300, 0.6, std::get<0>(GetParam()));
    T = 1;
    ss.ncell = ncellauto(N);
    for (int i = 0; i < N; i++) {  // off the lattice
        r[i].x += 0.2 * rndcos();
        r[i].y += 0.2 * rndcos();
    }
    MDreset(MD_NVE);
    const long builds0 = verlet_builds();
    for (int k = 0; k < 300; k++) {
        MDstep(0);
        if (k % 10 == 9) wrap_into_box();
    }
    ASSERT_EQ(method, MD_NVE);  // no failure
    EXPECT_GT(verlet_builds() - builds0, 5);  // the steps used the list and rebuilt it
    {
        SCOPED_TRACE("after the run");
        expect_list_equals_direct();
    }
    {
        SCOPED_TRACE("after a barostat run");  // the box scales with the particles every step
        P = 1;
        MDreset(MD_NPT_BERENDSEN);
        const double L0 = L;
        for (int k = 0; k < 200; k++) {
            MDstep(1);
            if (k % 10 == 9) wrap_into_box();
        }
        ASSERT_EQ(method, MD_NPT_BERENDSEN);
        EXPECT_NE(L, L0);
        expect_list_equals_direct();
    }
    {
        SCOPED_TRACE("density rescale");  // as the density slider does
        const double s = 0.97;
        for (int i = 0; i < N; i++) {
            r[i].x *= s;
            r[i].y *= s;
        }
        L *= s;
        Lh = L / 2;
        expect_list_equals_direct();
    }
    {
        SCOPED_TRACE("particles removed and inserted, N the same");
        const int n = N;
        insdel(n - 20);
        insdel(n);
        ASSERT_EQ(N, n);
        expect_list_equals_direct();
    }
    {
        SCOPED_TRACE("particles inserted");
        insdel(N + 7);
        expect_list_equals_direct();
    }
    {
        SCOPED_TRACE("shift");
        for (int i = 0; i < N; i++) {
            r[i].x += 0.37;
            if (bc == BC_PERIODIC) r[i].y -= 1.1;
        }
        if (bc != BC_BOX) wrap_into_box();
        expect_list_equals_direct();
    }
    {
        SCOPED_TRACE("one particle moved by more than the skin");
        r[3].x += 1.3;
        expect_list_equals_direct();
    }
    {
        SCOPED_TRACE("cutoff changed");
        setss(FF_LJ, 3);
        expect_list_equals_direct();
    }
}

// The smallest box the list serves (c + skin just below half the side, four
// cells of the build per side: the five rows around a particle wrap onto
// each other in other images), and a particle beyond a wall: still every pair.
TEST_P(Verlet, SmallBoxAndStrayParticle) {
    lattice(40, 0.4, std::get<0>(GetParam()));  // L = 10
    T = 1;
    ss.ncell = 2;
    for (int i = 0; i < N; i++) {
        r[i].x += 0.3 * rndcos();
        r[i].y += 0.3 * rndcos();
    }
    wrap_into_box();
    expect_list_equals_direct();
    if (bc != BC_PERIODIC) {
        r[5].y = -0.4;  // below the wall y = 0, as after a hard step
        expect_list_equals_direct();
    }
}

// A build lists every pair closer than its range, however far from the
// origin (the candidate test may round): a hundred pairs, each just inside
// the range at its own place and angle in a large box (wrapping the
// periodic sides where there are any), far from the other pairs.
TEST_P(Verlet, ListsEveryPairJustInsideItsRange) {
    bc = std::get<0>(GetParam());
    L = 120;
    Lh = L / 2;
    N = 0;
    const double half = verlet_range() * (1 - 1e-9) / 2;
    const double off = bc == BC_PERIODIC ? 0 : 6;  // centres on the periodic sides, or clear of the walls
    for (int m = 0; m < 100; m++) {
        const double cx = off + 12 * (m % 10), cy = off + 12 * (m / 10) + 0.37 * (m % 7);
        const double th = 0.1 + 0.61 * m;
        const double ex = half * std::cos(th), ey = half * std::sin(th);
        r[N++] = {cx + ex, cy + ey};
        r[N++] = {cx - ex, cy - ey};
    }
    wrap_into_box();
    for (int i = 0; i < N; i++) a[i] = zero;
    ASSERT_TRUE(verlet_forces(false));
    EXPECT_EQ(verlet_pairs(), threaded() ? 200 : 100);  // the full list has each pair twice
}

// The measurement's pass over the list computes the forces of the next step
// with its sums: the step then adds exactly the forces (and, for a barostat's
// step, the virial) it would have computed itself, whether the measurement
// found the list current or built it anew, and a step at other positions
// (one particle moved by 1e-9) or of another pair function computes them anew.
TEST_P(Verlet, MeasuredForcesServeTheStepAtTheSamePositions) {
    struct step_s {
        int method;     // what the measurement prepares for
        bool Pneeded;   // whether the step takes the virial
        bool rebuilt;   // the measurement builds the list
    };
    for (const step_s c : {step_s{MD_NVE, false, false}, step_s{MD_NPT_MTK, true, false},
                           step_s{MD_NVE, true, false}, step_s{MD_NVE, false, true}}) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " Pneeded " << c.Pneeded << " rebuilt " << c.rebuilt);
        lattice(300, 0.6, std::get<0>(GetParam()));
        ss.ncell = ncellauto(N);
        for (int i = 0; i < N; i++) {
            r[i].x += 0.2 * rndcos();
            r[i].y += 0.2 * rndcos();
        }
        wrap_into_box();
        method = c.method;
        auto forces = [&c](std::vector<vector>& out, double& pxx) {
            for (int i = 0; i < N; i++) a[i] = zero;
            En.Pxx = En.Pyy = 0;
            ASSERT_TRUE(verlet_forces(c.Pneeded));
            out.assign(a, a + N);
            pxx = En.Pxx;
        };
        std::vector<vector> fresh_a, kept_a;
        double fresh_p = 0, kept_p = 0, e = 0, wxx = 0, wyy = 0;
        if (!c.rebuilt) {
            forces(fresh_a, fresh_p);
            forces(fresh_a, fresh_p);  // the list built above, now only refreshed
        }
        ASSERT_TRUE(verlet_energy_virial(e, wxx, wyy));
        const pairsums ref = direct_pairs();
        EXPECT_NEAR(e, ref.U, 1e-12 * std::fabs(ref.U));
        EXPECT_NEAR(wxx + wyy, ref.W, 1e-12 * std::fabs(ref.W));
        forces(kept_a, kept_p);
        reset_verlet();  // the same list built anew at these positions, the forces computed
        verlet_wide(std::get<1>(GetParam()));
        forces(fresh_a, fresh_p);
        EXPECT_EQ(kept_p, fresh_p);
        for (int i = 0; i < N; i++) {
            ASSERT_EQ(kept_a[static_cast<size_t>(i)].x, fresh_a[static_cast<size_t>(i)].x) << i;
            ASSERT_EQ(kept_a[static_cast<size_t>(i)].y, fresh_a[static_cast<size_t>(i)].y) << i;
        }
        ASSERT_TRUE(verlet_energy_virial(e, wxx, wyy));
        r[7].x += 1e-9;  // within the skin: the same list
        const reference moved = direct_forces();
        std::vector<vector> after;
        forces(after, kept_p);
        EXPECT_GT(std::fabs(moved.a[7].x - kept_a[7].x), 1e-10);
        EXPECT_NEAR(after[7].x, moved.a[7].x, 1e-12 * std::fabs(moved.a[7].x));
    }
}

// Under the reproducible arithmetic the list's loops give the bits of the
// portable loop with the vector loops allowed as well as without (the
// processor decides which run): forces, virial, energy. Every boundary, and
// an MD run between, so that segments of every length occur.
TEST_P(Verlet, ReproducibleLoopsGiveThePortableBits) {
    arith = ARITH_REPRODUCIBLE;
    lattice(300, 0.6, std::get<0>(GetParam()));
    T = 1;
    ss.ncell = ncellauto(N);
    MDreset(MD_NVE);
    for (int k = 0; k < 50; k++) MDstep(0);
    wrap_into_box();
    struct sums {
        std::vector<vector> a;
        double Pxx, Pyy, e, wxx, wyy;
    };
    auto compute = [](bool wide) {
        verlet_wide(wide);
        for (int i = 0; i < N; i++) a[i] = zero;
        En.Pxx = En.Pyy = 0;
        EXPECT_TRUE(verlet_forces(true));
        sums s{std::vector<vector>(a, a + N), En.Pxx, En.Pyy, 0, 0, 0};
        EXPECT_TRUE(verlet_energy_virial(s.e, s.wxx, s.wyy));
        return s;
    };
    const sums wide = compute(true), portable = compute(false);
    for (int i = 0; i < N; i++) {
        ASSERT_EQ(std::memcmp(&wide.a[i], &portable.a[i], sizeof(vector)), 0) << "particle " << i;
    }
    EXPECT_EQ(std::memcmp(&wide.Pxx, &portable.Pxx, 5 * sizeof(double)), 0);
    EXPECT_NE(wide.e, 0);
}

INSTANTIATE_TEST_SUITE_P(AllBoundaries, Verlet,
                         ::testing::Combine(::testing::Values(static_cast<int>(BC_BOX),
                                                              static_cast<int>(BC_SLIT),
                                                              static_cast<int>(BC_PERIODIC)),
                                            ::testing::Bool(), ::testing::Values(0, 3)));

}  // namespace
}  // namespace partikum
