// Static defaults of this layer's program-wide variables.
#include "model/reset.h"

namespace partikum {

void reset_engine_state() {}

}  // namespace partikum
