// Static defaults of this layer's program-wide variables (and of the frame).
#include "engine/frame.h"
#include "measure/measure.h"
#include "model/reset.h"

namespace partikum {

void reset_measure_state() {
    reset_frame_state();
    for (double& s : sum) s = 0;
    iblock = 0;
    block = 10;
    measureVar = 0;
    for (int k = 0; k < 4; k++) sum0[k] = sums[k] = sumq[k] = 0;
}

}  // namespace partikum
