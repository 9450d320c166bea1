// The pace of the simulation cycle: frames per second, MC sweeps or MD steps
// per frame, and the wall clock.
//
// The frame (cycle/frame.h) sets these from the speed slider; the
// measurement reads the stride to turn sums over a frame into averages.
#pragma once

#include "model/defaults.h"

namespace partikum {

// Timing of the cycle (one program-wide instance).
struct speed_s {
    double fps = defaults::fps;          // frames per second
    double delay = defaults::delay;      // microseconds added to the 5 ms sleep of a stopped frame
    double timer = 0;                    // period of the timer, s (0 until the first slider2speed)
    double timeout = defaults::timeout;  // fraction of a frame period used at maximum speed
    int stride = 0;         // MC sweeps or MD steps per frame
    int maxspeed = 0;       // 1 while the speed slider is at its maximum-speed end
};
extern speed_s speed;

// Speed slider value x (-5 ... 11.5) -> speed.timer, speed.stride, speed.maxspeed.
void slider2speed(double x);

// Wall-clock seconds since the first call.
double mytime();

}  // namespace partikum
