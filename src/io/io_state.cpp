// Static defaults of this layer's program-wide variables.
#include "engine/methods.h"
#include "io/command.h"
#include "io/simfile.h"
#include "io/reset.h"

namespace partikum {

void reset_io_state() {
    reset_command_state();
    failure_snapshot = debug_snapshot;
}

}  // namespace partikum
