// Static defaults of this layer's program-wide variables.
#include "measure/blocks.h"
#include "measure/graphs.h"
#include "measure/measure.h"
#include "measure/msd.h"
#include "measure/profiles.h"
#include "measure/protocol.h"
#include "model/defaults.h"

namespace partikum {

// Drops any recording, then returns the block sums, histogram, pair kernel and protocol file
// record to their starting values.
void reset_measure_state() {
    free_recording();
    addM_observer = nullptr;
    for (double& s : sum) s = 0;
    iblock = 0;
    block = defaults::block;
    for (int k = 0; k < 4; k++) sum0[k] = sums[k] = sumq[k] = 0;
    for (unsigned& h : hist) h = 0;
    addP = addPonly;
    MSDskip = 0;
    shift = zero;
    reset_graph_state();
    // Closed before the assignment below overwrites the handle.
    if (files.csv) std::fclose(files.csv);
    files = files_s();
    // Points into files.name itself, so it is set after the struct is replaced.
    files.ext = files.name + 8;  // end of "partikum"
}

}  // namespace partikum
