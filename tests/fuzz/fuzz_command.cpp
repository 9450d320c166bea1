// Fuzz target: the command language. The input is split at newlines into
// commands, performed one after another on one state (as a student typing
// into the "cmd:" field would). After each: the print line is terminated
// inside its buffer and printcmd0 points at its end; the parameters the
// engines divide by or index with stay in their ranges. The commands act on
// the prepared gas, and after them a few frames must leave every energy,
// pressure and coordinate finite; the state they reach saves into a file
// that loads back without an alert.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_finite.h"
#include "engine/methods.h"
#include "io/command.h"
#include "prepare/initcfg.h"
#include "measure/graphs.h"
#include "measure/measure.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "model/potentials.h"
#include "model/random.h"
#include "io/reset.h"
#include "model/state.h"
#include "prepare/colors.h"

namespace {

void quiet(const char*) {}

bool sane() {
    using namespace partikum;
    if (std::memchr(printcmd, '\0', PRINTCMD_SIZE) == nullptr) return false;
    if (printcmd0 != printcmd + std::strlen(printcmd)) return false;
    if (bc < 0 || bc > 2 || !((Show >= 0 && Show <= 10) || Show == showSpeed)) return false;
    if (method < 0 || method >= NMETHODS) return false;
    if (circle[0] < 0 || circle[0] > 2) return false;
    if (ss.ff < 0 || ss.ff > 3 || ss.ncell < 0 || ss.ncell > 34) return false;
    if (block < 1 || block > 1000) return false;
    if (!std::isfinite(L) || L <= 0) return false;
    for (int k = 0; k < NSLIDERS; k++)
        if (!std::isfinite(sliders[k]->value())) return false;
    const double n = sliders[SL_N]->value();
    if (n < 0 || n * n * n > NMAX + 0.5) return false;  // 0 until put_data
    if (!std::isfinite(ss.a) || !std::isfinite(ss.b) || !std::isfinite(ss.c)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace partikum;
    reset_state();
    frontend.alert = quiet;
    recovery_hook = nullptr;  // the failures of random states are expected here
    rndinit(0, 20251225);  // as at start-up, before the configuration
    N = 30;  // a small gas: the frames after the commands stay cheap
    setss(FF_LJ, 4);  // as at start-up, before -P
    initcfg(CFG_GAS);
    std::string cur;
    auto run = [&] {
        parse_cmd(&cur[0]);
        if (!sane()) __builtin_trap();
        cur.clear();
    };
    for (size_t i = 0; i < size; i++) {
        char c = static_cast<char>(data[i]);
        if (c == '\n') run();
        else if (c != '\0') cur += c;
    }
    run();
    setss(ss.ff, ss.c);  // as at start-up, after -P
    if (!partikum_fuzz::stays_finite(2)) __builtin_trap();
    if (!partikum_fuzz::loads_back()) __builtin_trap();
    return 0;
}
