// The pace of the simulation cycle (see speed.h).
#include "model/speed.h"

#include <sys/time.h>

#include <cmath>

namespace partikum {

speed_s speed;

namespace {
double t0_mytime = 0;  // wall-clock start, shared by every user of mytime
}  // namespace

void slider2speed(double x) {
    speed.maxspeed = 0;
    if (x >= 1) {
        speed.stride = static_cast<int>(x);
        speed.timer = 1 / speed.fps;
        if (speed.stride > 10) {
            speed.stride = 10;
            speed.maxspeed = 1;
            speed.timer = 0;
        }
    } else {
        speed.stride = 1;
        speed.timer = std::exp((1 - x) * 0.5) / speed.fps;  // up to e^3 frame periods
    }
    if (speed.timer < speed.timeout / speed.fps) speed.timer = speed.timeout / speed.fps;
}

double mytime() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    double now = tv.tv_sec + tv.tv_usec / 1000000.0;
    if (t0_mytime == 0) t0_mytime = now;
    return now - t0_mytime;
}

}  // namespace partikum
