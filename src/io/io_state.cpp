// Static defaults of this layer's program-wide variables.
#include <cstdio>

#include "engine/methods.h"
#include "io/command.h"
#include "io/simfile.h"
#include "io/reset.h"

namespace partikum {

namespace {

// A recovery, as one line on standard error: when, what failed, what was done.
void recovery_to_stderr(const recovery_s& e) {
    std::fprintf(stderr, "t=%g: %s: %s\n", e.t, methodinfo[e.failed], e.what);
}

}  // namespace

void reset_io_state() {
    reset_command_state();
    failure_snapshot = debug_snapshot;
    recovery_hook = recovery_to_stderr;
}

}  // namespace partikum
