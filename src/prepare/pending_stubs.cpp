// TEMPORARY stand-ins for functions of other layers that have not landed yet
// (see pending_stubs.h for the owning headers). Just enough behaviour for the
// preparation code and its tests; delete each piece when the real one lands.
#include "prepare/pending_stubs.h"

namespace partikum {

// --- measure/graphs.h
int Show = showQuantities, lastShow = 11;

}  // namespace partikum
