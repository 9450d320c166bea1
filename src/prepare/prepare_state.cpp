// Static defaults of this layer's program-wide variables.
#include "model/state.h"
#include "prepare/colors.h"
#include "prepare/hands.h"
#include "prepare/initcfg.h"
#include "prepare/insdel.h"

namespace partikum {

void reset_prepare_state() {
    lastcfg = CFG_NONE;
    shownbrs = 0;
    speedmode = showspeeds = 0;
    trace = 64;
    circle[0] = circle[1] = 2;
    clear_pins();
}

}  // namespace partikum
