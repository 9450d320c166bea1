// TEMPORARY stand-ins for functions of other layers that have not landed yet
// (see pending_stubs.h for the owning headers). Just enough behaviour for the
// preparation code and its tests; delete each piece when the real one lands.
#include "prepare/pending_stubs.h"

namespace partikum {

// --- engine/methods.h
void degrees_of_freedom() {
    En.qx = En.qy = 1;
    En.Nf = isMC(method) ? N : 2 * N;
}
void MCreset(method_e m) {
    method = m;
    degrees_of_freedom();
    bag = T;
    if (wasMDerror != 0) mauto = 0;
}
void dtadjset() {
    if (dtfixed > 0) dtadj = dtfixed;
}

// --- measure/graphs.h
int Show = showQuantities, lastShow = 11;

}  // namespace partikum
