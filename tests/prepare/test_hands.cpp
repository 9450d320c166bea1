// Hands-on disks: pins that hold under every method, the dragged disk and
// the energy the hand puts in, pins in .sim files.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cycle/frame.h"
#include "engine/methods.h"
#include "io/command.h"
#include "io/simfile.h"
#include "measure/graphs.h"
#include "measure/measure.h"
#include "model/controls.h"
#include "prepare/hands.h"
#include "prepare/initcfg.h"
#include "prepare_fixture.h"

using namespace partikum;

namespace {

// A periodic liquid of n disks, equilibrated through the prepared start.
void liquid(int n) {
    N = n;
    initcfg(CFG_PERIODICLIQUID);
    run_commands("rho=0.6,T=0.8");
    slider2speed(sliders[SL_SPEED]->value());
    for (int k = 0; k < 40; k++) headless_tick();
}

void frames(int n) {
    for (int k = 0; k < n; k++) headless_tick();
}

}  // namespace

// A pinned disk keeps its place (relative to the box, which the NPT methods
// scale) and stays at rest under every method, and its two coordinates leave
// the degrees of freedom; the free disks move.
TEST_F(Prepare, PinnedDiskHoldsUnderEveryMethod) {
    for (int m = MC_CREUTZ; m < NMETHODS; m++) {
        reset_state();
        rndinit(0, 500 + m);
        liquid(64);
        method_callback(m)(nullptr, nullptr);
        mauto = 0;
        const int i = 7;
        toggle_pin(i);
        ASSERT_EQ(npinned, 1);
        frames(2);
        const vector start = {r[i].x / L, r[i].y / L}, other = r[i + 1];
        frames(20);
        EXPECT_NEAR(r[i].x / L, start.x, 1e-12) << methodinfo[m];
        EXPECT_NEAR(r[i].y / L, start.y, 1e-12) << methodinfo[m];
        EXPECT_EQ(v[i].x, 0) << methodinfo[m];
        EXPECT_EQ(v[i].y, 0) << methodinfo[m];
        EXPECT_TRUE(r[i + 1].x != other.x || r[i + 1].y != other.y) << methodinfo[m] << ": nothing moved";
        if (m != MD_VICSEK) {
            EXPECT_EQ(En.Nf, 2 * (N - 1)) << methodinfo[m];  // no momentum conserved with a pin
        }
        toggle_pin(i);
        EXPECT_EQ(npinned, 0);
    }
}

// The dragged disk goes where the hand puts it and is let go at rest; the
// hand's work is the change of the disk's potential energy (minus the
// kinetic energy taken away), and NVE's conserved quantity Etot - handwork
// does not jump with the drag, while Etot does.
TEST_F(Prepare, DraggedDiskFollowsTheHand) {
    liquid(64);
    run_commands("dt=0.004");
    method_callback(MD_NVE)(nullptr, nullptr);
    frames(10);
    const double E0 = Econserved;
    const int i = 3;
    hand_grab(i);
    ASSERT_EQ(hand_held(), i);
    const double x = std::fmod(r[i].x + 1.3, L), y = std::fmod(r[i].y + 0.7, L);
    const double Ui = disk_energy(i, r[i].x, r[i].y), Uf = disk_energy(i, x, y);
    const double Ki = 0.5 * (v[i].x * v[i].x + v[i].y * v[i].y);
    hand_move(x, y);
    frames(1);
    EXPECT_NEAR(r[i].x, x, 1e-12);
    EXPECT_NEAR(r[i].y, y, 1e-12);
    EXPECT_NEAR(dragwork, Uf - Ui - Ki, 1e-9 * std::fmax(1, std::fabs(Uf - Ui)));
    EXPECT_EQ(handwork, dragwork);
    frames(5);
    EXPECT_NEAR(r[i].x, x, 1e-12);  // held: it stays in the hand
    hand_release();
    EXPECT_EQ(hand_held(), -1);
    EXPECT_EQ(v[i].x, 0);
    EXPECT_EQ(npinned, 0);
    frames(3);
    EXPECT_NE(r[i].x, x);  // let go, it moves with the others
    // the conserved quantity holds across the drag (to the leap-frog
    // fluctuation), while the total energy changed by the hand's work
    EXPECT_NEAR(Econserved + handwork, En.Epot + En.Ekin, 1e-9 * std::fabs(Econserved));
    ASSERT_GT(std::fabs(handwork), 0.5);
    EXPECT_LT(std::fabs(Econserved - E0), 0.1 * std::fabs(handwork));
}

// Pins are saved after the particle lines as "# pinned" comment lines; the
// file loads with the same pins, and its first N + 2 lines are those of a
// file without pins (what older versions read). A file without such lines
// loads with every disk free.
TEST_F(Prepare, PinsInSimFiles) {
    char tmpl[] = "/tmp/partikum-hands-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl, with = dir + "/pins.sim", without = dir + "/free.sim";
    N = 40;
    initcfg(CFG_GAS);
    ASSERT_EQ(savesim(without.c_str()), 0);
    for (int i : {0, 5, 17, 39}) toggle_pin(i);
    ASSERT_EQ(savesim(with.c_str()), 0);
    auto lines = [](const std::string& p) {
        std::ifstream in(p);
        std::vector<std::string> out;
        std::string s;
        while (std::getline(in, s)) out.push_back(s);
        return out;
    };
    const auto a = lines(without), b = lines(with);
    ASSERT_EQ(a.size(), 42u);
    ASSERT_EQ(b.size(), 43u);
    for (size_t k = 0; k < a.size(); k++) EXPECT_EQ(a[k], b[k]) << "line " << k + 1;
    EXPECT_EQ(b[42], "# pinned 0 5 17 39");

    clear_pins();
    ASSERT_EQ(loadsim(with.c_str()), 0);
    EXPECT_EQ(npinned, 4);
    for (int i = 0; i < N; i++) EXPECT_EQ(pinned[i] != 0, i == 0 || i == 5 || i == 17 || i == 39) << i;
    ASSERT_EQ(loadsim(without.c_str()), 0);
    EXPECT_EQ(npinned, 0);
    std::remove(with.c_str());
    std::remove(without.c_str());
    rmdir(dir.c_str());
}
