// Static defaults of this layer's program-wide variables.
#include "model/reset.h"

namespace partikum {

void reset_prepare_state() {}

}  // namespace partikum
