// Static defaults of this layer's program-wide variables.
#include "engine/linkcell.h"
#include "engine/mccells.h"
#include "engine/thermostats.h"
#include "engine/threads.h"
#include "engine/verlet.h"
#include "engine/methods.h"

namespace partikum {

void reset_engine_state() {
    reset_linkcell();
    reset_thermostats();
    reset_verlet();
    mcgrid_wide(true);
    reset_recoveries();
    threads = 0;
}

}  // namespace partikum
