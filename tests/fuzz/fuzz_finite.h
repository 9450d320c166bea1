// Shared check of the fuzz targets: a state the program accepted must stay
// finite when it is simulated. A few frames of the simulation cycle (as the
// headless runner runs them, stride 1) are run and every energy, pressure,
// temperature and coordinate must be a number afterwards.
//
// States whose pair loops would take seconds per frame (a cutoff near 100 at
// 3000 particles: the program says so itself) are only checked, not run, so
// that the fuzzer keeps its pace; the cost is estimated as partners within
// the cutoff (images included) times particles. Likewise a jump of the N
// slider by thousands, which the first frame fills by random insertion into
// the old box (seconds under the sanitizers; the insertion has tests of
// its own).
//
// And the round trip: whatever state the program has reached, a
// configuration that savesim writes loads back without an alert (the
// loader's ranges are those of the running state).
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "cycle/frame.h"
#include "io/simfile.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "model/speed.h"
#include "model/state.h"

namespace partikum_fuzz {

inline bool finite_state() {
    using namespace partikum;
    const double all[] = {En.Epot, En.Ekin, En.Pxx, En.Pyy, En.H, Tk, L, T, bag};
    for (double x : all)
        if (!std::isfinite(x)) return false;
    for (int i = 0; i < N; i++)
        if (!std::isfinite(r[i].x) || !std::isfinite(r[i].y) || !std::isfinite(v[i].x) || !std::isfinite(v[i].y))
            return false;
    return true;
}

// Runs `frames` frames (the random generator must have been seeded: a fixed
// seed, so that one input always runs the same way); false when a number is lost. True without running
// when the state is too costly to simulate here.
inline bool stays_finite(int frames) {
    using namespace partikum;
    const double rho = N / (L * L);
    const double partners = std::fmin(3.14159 * ss.c * ss.c * rho, 1e9) + 50;
    const double n = sliders[SL_N]->value();
    const double target = n * n * n > NMAX ? NMAX : n * n * n;
    if (partners * (N > target ? N : target) > 3e6 || target - N > 60) return true;
    sliders[SL_SPEED]->value(1);  // stride 1
    slider2speed(1);
    for (int k = 0; k < frames; k++) headless_tick();
    return finite_state();
}

namespace detail {
inline int& alerts() {
    static int n = 0;
    return n;
}
inline void count_alert(const char* text) {  // said: the fuzzer's report then shows why
    alerts()++;
    std::fprintf(stderr, "round trip alert: %s\n", text);
}
}  // namespace detail

// Saves the present state to a scratch file; false when savesim wrote it
// but loadsim refused it or alerted anything (a value clamped, a particle
// refused). A state savesim itself refuses (not finite: said) passes.
inline bool loads_back() {
    using namespace partikum;
    static char name[64] = "";
    if (!name[0]) std::snprintf(name, sizeof name, "/tmp/fuzz_roundtrip_%d.sim", static_cast<int>(getpid()));
    void (*was)(const char*) = frontend.alert;
    frontend.alert = detail::count_alert;
    detail::alerts() = 0;
    bool ok = true;
    if (savesim(name) == 0) ok = detail::alerts() == 0 && loadsim(name) == 0 && detail::alerts() == 0;
    frontend.alert = was;
    if (ok) std::remove(name);  // kept when it failed, for a look
    return ok;
}

}  // namespace partikum_fuzz
