// Fuzz target: reading a .sim configuration file. The input is written to a
// scratch file and loaded into a fresh state; whatever the bytes are, the
// state afterwards must be one the simulation can run with: 1 <= N <= NMAX,
// a finite box side L > 0, a valid boundary code and method, finite
// coordinates and velocities, positions within one box side of the box.
// An accepted file must also give finite numbers when it is simulated for a
// few frames (with the force field chosen by the input's length, the cutoff
// of the file), and saving it, before and after the frames, must give a
// file the loader takes again without an alert.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_finite.h"
#include "engine/methods.h"
#include "io/simfile.h"
#include "model/potentials.h"
#include "model/random.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "io/reset.h"
#include "model/state.h"

namespace {

void quiet(const char*) {}

const char* scratch_name() {
    static char name[64] = "";
    if (!name[0]) std::snprintf(name, sizeof name, "/tmp/fuzz_loadsim_%d.sim", static_cast<int>(getpid()));
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace partikum;
    FILE* f = std::fopen(scratch_name(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    reset_state();
    frontend.alert = quiet;  // the alerts of bad files are expected here
    recovery_hook = nullptr;  // and the failures of random states
    const bool accepted = loadsim(scratch_name()) == 0;

    if (N < 1 || N > NMAX) __builtin_trap();
    if (!std::isfinite(L) || L <= 0) __builtin_trap();
    if (!std::isfinite(T) || T <= 0) __builtin_trap();
    if (bc < 0 || bc > 2 || method < 0 || method >= NMETHODS) __builtin_trap();
    for (int i = 0; i < N; i++)
        if (!std::isfinite(r[i].x) || !std::isfinite(r[i].y) || !std::isfinite(v[i].x) || !std::isfinite(v[i].y))
            __builtin_trap();
    for (int i = 0; i < N; i++)  // the frames wrap positions by adding L: they must be near the box
        if (r[i].x < -L - 1e-5 * (L + 1) || r[i].x > 2 * L + 1e-5 * (L + 1) || r[i].y < -L - 1e-5 * (L + 1) ||
            r[i].y > 2 * L + 1e-5 * (L + 1))
            __builtin_trap();
    for (int k = 0; k < NSLIDERS; k++)  // put_data takes logarithms
        if (!std::isfinite(sliders[k]->value())) __builtin_trap();
    if (!accepted) return 0;

    // what the program saves from an accepted file it loads again, without a word
    if (savesim(scratch_name()) != 0 || !partikum_fuzz::loads_back()) __builtin_trap();

    setss(static_cast<int>(size % 4), ss.c);  // a force field, with the file's cutoff
    rndinit(0, 20251225);
    if (!partikum_fuzz::stays_finite(2)) __builtin_trap();
    if (!partikum_fuzz::loads_back()) __builtin_trap();  // and so does the state it runs into
    return 0;
}
