// The frame and the timer tick of the simulation cycle.
#include <gtest/gtest.h>

#include <cmath>

#include "cycle/frame.h"
#include "engine/methods.h"
#include "measure/measure.h"
#include "measure/msd.h"
#include "measure/protocol.h"
#include "model/controls.h"
#include "model/potentials.h"
#include "model/random.h"
#include "io/reset.h"
#include "model/state.h"
#include "prepare/initcfg.h"

using namespace partikum;

class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        reset_state();
        rndinit(0, 4711);
        N = 60;
        setss(FF_LJ, 4);
        initcfg(CFG_GAS);  // a dilute gas in a box, MC start, controls written
        slider2speed(sliders[SL_SPEED]->value());
    }
    void frames(int n) {
        for (int k = 0; k < n; k++) headless_tick();
    }
};

// The speed slider trades steps per frame against the timer period: below 1
// one step at a lowered rate, 1..11 that many steps at the frame rate, above
// 11 ten steps with the period cut to `timeout` of a frame.
TEST_F(Frame, SliderToSpeed) {
    struct {
        double x, timeout;
        int stride, maxspeed;
        double timer;
    } cases[] = {
        {0.5, 0.2, 1, 0, std::exp(0.25) / 60},
        {3.5, 0.2, 3, 0, 1.0 / 60},
        {10.9, 0.2, 10, 0, 1.0 / 60},
        {11.2, 0.2, 10, 1, 0.2 / 60},
        {3.5, 0.99, 3, 0, 1.0 / 60},  // 0.99/60 < 1/60 changes nothing
        {11.2, 0.99, 10, 1, 0.99 / 60},
        {-5, 0.2, 1, 0, std::exp(3.0) / 60},
    };
    for (const auto& c : cases) {
        speed.fps = 60;
        speed.timeout = c.timeout;
        slider2speed(c.x);
        EXPECT_EQ(speed.stride, c.stride) << c.x;
        EXPECT_EQ(speed.maxspeed, c.maxspeed) << c.x;
        EXPECT_NEAR(speed.timer, c.timer, 1e-12) << c.x;
    }
}

// The block slider holds log10 of the block length.
TEST_F(Frame, BlockSlider) {
    const double x[] = {0, 1, 2};
    const int b[] = {1, 10, 100};
    for (int k = 0; k < 3; k++) {
        sliders[SL_BLOCK]->value(x[k]);
        get_data();
        EXPECT_EQ(block, b[k]);
    }
}

// The automatic start runs mcstart = 60 Monte Carlo sweeps; with stride 3
// that is 20 frames, and the switch to molecular dynamics happens in the 21st.
TEST_F(Frame, AutomaticSwitchInFrame21) {
    cb_AUTO(nullptr, nullptr);
    sliders[SL_SPEED]->value(3.5);
    frames(20);
    EXPECT_EQ(method, MC_NVT);
    EXPECT_EQ(mauto, MD_BUSSI);
    frames(1);
    EXPECT_EQ(method, MD_BUSSI);
    EXPECT_EQ(mauto, 0);
    EXPECT_EQ(lastcfg, CFG_NONE);
}

// A particle on a wall (x = 0) during molecular dynamics is a failed run:
// Monte Carlo takes over (errmessage 1, a 2 s pause) and the particle is put
// back inside. After mcstart sweeps the failed method returns with fresh
// Maxwell-Boltzmann velocities.
TEST_F(Frame, MdFailureRecovers) {
    MDreset(MD_NVE);
    mauto = 0;  // no automatic start pending
    run->value(0);  // only the range check: no step may move the particle first
    r[0].x = 0;
    headless_tick();
    EXPECT_EQ(method, MC_NVT);
    EXPECT_EQ(mauto, MD_NVE);
    EXPECT_EQ(mcstart, 256);
    EXPECT_GT(r[0].x, 0.5 - 1e-12);
    EXPECT_LT(r[0].x, L - 0.5 + 1e-12);
    EXPECT_EQ(lasterrmessage, 1);  // the tick moved the banner on and paused
    run->value(1);
    for (int i = 0; i < N; i++) v[i] = {0, 0};
    const int mcframes = (256 + speed.stride - 1) / speed.stride;  // counted down by the stride
    frames(mcframes);
    EXPECT_EQ(method, MC_NVT);
    frames(1);
    EXPECT_EQ(method, MD_NVE);
    double v2 = 0;
    for (int i = 0; i < N; i++) v2 += v[i].x * v[i].x + v[i].y * v[i].y;
    EXPECT_GT(v2, 0);  // velocities drawn afresh (they were all zero)
}

// The tick after a frame with an error banner waits 2 s, otherwise one timer
// period.
TEST_F(Frame, ErrorPause) {
    errmessage = 3;
    EXPECT_EQ(tick_after_flush(), 2.0);
    EXPECT_EQ(errmessage, 0);
    EXPECT_EQ(lasterrmessage, 3);
    EXPECT_EQ(tick_after_flush(), speed.timer);
}

// Under Monte Carlo a particle exactly on the wall is not a failure, but it
// cannot stay there: the wall force is 1/0 at the wall and its virial 0 times
// that, a nan in every pressure, and no Monte Carlo move takes it off (every
// place near the wall costs more than the zero energy of the wall itself).
// It is placed inside, as MD's range check does, without MD's failure.
TEST_F(Frame, McMovesParticleOffWall) {
    run->value(0);
    r[0].x = 0;
    r[1].y = L;
    frame();
    EXPECT_GT(r[0].x, 0);
    EXPECT_LT(r[0].x, L);
    EXPECT_GT(r[1].y, 0);
    EXPECT_LT(r[1].y, L);
    EXPECT_EQ(method, MC_NVT);
    EXPECT_EQ(errmessage, 0);
}

// The density slider sets the box; all positions scale with it.
TEST_F(Frame, RhoSliderRescales) {
    run->value(0);
    get_data();
    const double L0 = L;
    const vector p = r[5];
    const double rho = 0.3;
    sliders[SL_RHO]->value(std::log(rho));
    get_data();
    EXPECT_NEAR(L, rho2L(rho), 1e-12);
    EXPECT_NEAR(L2rho(L), rho, 1e-12);
    EXPECT_NEAR(r[5].x, p.x * L / L0, 1e-12);
    EXPECT_NEAR(r[5].y, p.y * L / L0, 1e-12);
    EXPECT_NEAR(Lh, L / 2, 1e-15);
}

// The record button starts a recording at the next tick: the time restarts
// and the displacement references are taken.
TEST_F(Frame, RecordingStartsAtTick) {
    frames(3);
    EXPECT_GT(t, 0);
    buttons[BT_RECORD]->value(1);
    MSDskip = 1;
    tick_before_flush();
    EXPECT_EQ(t, 0);
    EXPECT_EQ(MSDskip, 0);
    EXPECT_EQ(files.was, 1);
    EXPECT_DOUBLE_EQ(r0[7].x, r[7].x / L);
}
