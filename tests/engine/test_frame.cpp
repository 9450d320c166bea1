// The frame and the timer tick of the simulation cycle.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/frame.h"
#include "model/reset.h"
#include "model/state.h"

using namespace partikum;

class Frame : public ::testing::Test {
protected:
    void SetUp() override { reset_state(); }
};

// The speed slider trades steps per frame against the timer period: below 1
// one step at a lowered rate, 1..11 that many steps at the frame rate, above
// 11 ten steps with the period cut to `timeout` of a frame.
TEST_F(Frame, SliderToSpeed) {
    struct {
        double x, fps, timeout;
        int stride, maxspeed;
        double timer;
    } cases[] = {
        {0.5, 60, 0.2, 1, 0, std::exp(0.25) / 60},
        {3.5, 60, 0.2, 3, 0, 1.0 / 60},
        {10.9, 60, 0.2, 10, 0, 1.0 / 60},
        {11.2, 60, 0.2, 10, 1, 0.2 / 60},
        {3.5, 60, 0.99, 3, 0, 1.0 / 60},   // 0.99/60 < 1/60 changes nothing
        {11.2, 60, 0.99, 10, 1, 0.99 / 60},
        {-5, 60, 0.2, 1, 0, std::exp(3.0) / 60},
    };
    for (const auto& c : cases) {
        speed.fps = c.fps;
        speed.timeout = c.timeout;
        slider2speed(c.x);
        EXPECT_EQ(speed.stride, c.stride) << c.x;
        EXPECT_EQ(speed.maxspeed, c.maxspeed) << c.x;
        EXPECT_NEAR(speed.timer, c.timer, 1e-12) << c.x;
    }
}

// Wall-clock time runs forward from its first call.
TEST_F(Frame, MytimeStartsAtZero) {
    double a = mytime();
    double b = mytime();
    EXPECT_GE(a, 0);
    EXPECT_GE(b, a);
}
