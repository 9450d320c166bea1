// Static defaults of this layer's program-wide variables.
#include "model/reset.h"

namespace partikum {

void reset_io_state() {}

}  // namespace partikum
