// The frame and the timer tick of the simulation cycle (see frame.h).
#include "engine/frame.h"

#include <sys/time.h>

#include <cmath>
#include <cstdio>
#include <ctime>

#include "measure/measure.h"
#include "model/controls.h"
#include "model/state.h"

namespace partikum {

speed_s speed;

namespace {
double t0_mytime = 0;  // wall-clock start, shared by every user of mytime
// debugtimer's memory between reports
int dbg_step = 0;
std::clock_t dbg_last = 0;
double dbg_mylast = 0, dbg_avclock = 0;
}  // namespace

// Values from 1 up run more steps per tick at a fixed period, values below 1 keep one step and
// stretch the period. The two branches meet at x = 1, where both give stride 1 and timer 1 / fps.
void slider2speed(double x) {
    speed.maxspeed = 0;
    if (x >= 1) {
        speed.stride = static_cast<int>(x);
        speed.timer = 1 / speed.fps;
        // The fraction was cut off above, so 10.9 still runs at stride 10 with the normal period;
        // maximum speed begins at 11.
        if (speed.stride > 10) {
            speed.stride = 10;
            speed.maxspeed = 1;
            speed.timer = 0;
        }
    } else {
        speed.stride = 1;
        speed.timer = std::exp((1 - x) * 0.5) / speed.fps;  // up to e^3 frame periods
    }
    // Lower bound on the period; it also replaces the 0 set for maximum speed when timeout is
    // positive.
    if (speed.timer < speed.timeout / speed.fps) speed.timer = speed.timeout / speed.fps;
}

double mytime() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    double now = tv.tv_sec + tv.tv_usec / 1000000.0;
    // Zero marks the origin as unset, so the first call returns 0.
    if (t0_mytime == 0) t0_mytime = now;
    return now - t0_mytime;
}

// The first call only prints the legend and takes the baselines. Later calls are counted, and one
// in |debug| prints means per call since the last report.
void debugtimer(const char* MM) {
    if (dbg_step == 0) {
        std::fputs("\n"
                   "timing (all times are in s):\n"
                   "* MM = MC|MD\n"
                   "* st = stride (slider simulation speed)\n"
                   "* bk = block\n"
                   "* speed = speed slider value (is recalculated to delay/stride)\n"
                   "* step = counter\n"
                   "* clock-prev = clock() - previous value of clock()\n"
                   "* wall-prev = real (wall) time - previous value\n"
                   "  with repeat_timeout: exp-like running average\n"
                   "* to = timeout\n"
                   "* avclk = averaged clock-prev over 1 block\n"
                   "* abstime = tome (from 0) of repeat_timeout\n"
                   "* wall/timer = wall_time / timer_value\n"
                   "MMst.bk speed step  clock-prev wall-prev  to|avclk  abstime wall/timer\n",
                   stderr);
        dbg_mylast = mytime();
        dbg_last = std::clock();
        dbg_step = 1;
        return;
    }
    int D = debug < 0 ? -debug : debug;
    // Testing D first keeps the remainder from dividing by zero.
    if (D == 0 || dbg_step % D != 0) {
        dbg_step++;
        return;
    }
    std::clock_t c = std::clock();
    double now = mytime();
    double cpu = static_cast<double>(c - dbg_last) / CLOCKS_PER_SEC / D;
    double wall = (now - dbg_mylast) / D;
    // The average starts from 0 and climbs slowly: with a steady cpu it reaches about 63% of it
    // after 1000 reports.
    dbg_avclock = 0.999 * dbg_avclock + 0.001 * cpu;
    double sl = sliders[SL_SPEED] ? sliders[SL_SPEED]->value() : 0;
    std::fprintf(stderr, "%s%2d.%02d %5.2f%6d  %9.6f %9.6f %9.6f %9.6f\n", MM, speed.stride, block,
                 sl, dbg_step, cpu, wall, dbg_avclock, now);
    // The baselines move only when a line is printed, so the next differences span D calls.
    dbg_last = c;
    dbg_mylast = now;
    dbg_step++;
}

}  // namespace partikum

namespace partikum {

void reset_frame_state() {
    speed = speed_s();
    // Zero makes the next debugtimer call print the legend again and take new baselines.
    dbg_step = 0;
    dbg_last = 0;
    dbg_mylast = dbg_avclock = 0;
    // t0_mytime stays: wall-clock time keeps one origin for the whole process.
}

}  // namespace partikum
