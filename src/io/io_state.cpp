// Static defaults of this layer's program-wide variables.
#include "io/command.h"
#include "model/reset.h"

namespace partikum {

void reset_io_state() { reset_command_state(); }

}  // namespace partikum
