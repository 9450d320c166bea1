// TEMPORARY stand-ins for functions of other layers that have not landed
// yet; each is replaced by the real one from the header named beside it.
#include "measure/pending_stubs.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "model/controls.h"

namespace partikum {

// engine/methods.h
void MDreset(method_e m) {
    method = m;
    for (int i = 0; i < N; i++) v[i] = {std::sqrt(T) * rndgauss(), std::sqrt(T) * rndgauss()};
}
void MDerror() {
    if (mauto == 0) errmessage = 1;
    mcstart = N > 500 ? 128000 / N : 256;
    d = 0.1;
    setd->value(1);
    mauto = method;
    method = (method == MD_NPT_BERENDSEN || method == MD_NPT_MTK || method == MC_NPT) ? MC_NPT : MC_NVT;
}
// engine/mcsweep.h
void MCsweep() { t += 1; }
// engine/mdstep.h
void MDstep(int) { t += dt; }
}  // namespace partikum
