// TEMPORARY stand-ins for functions of other layers that have not landed
// yet; each is replaced by the real one from the header named beside it.
#include "measure/pending_stubs.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "model/controls.h"

namespace partikum {

namespace {
double zerofn(double) { return 0; }
std::uint64_t stub_state = 88172645463325252ull;
}  // namespace

// model/potentials.h
void setss(int, double) {}
const char* FFinfo(int) { return "2D Lennard-Jones cutoff c=4"; }
// model/virial.h
void calculateB2() {}
// model/walls.h
void setwalls() {
    uwallx = fwallx = uwallxL = fwallxL = uwally = fwally = uwallyL = fwallyL = zerofn;
}
// model/random.h
double rnd() {
    stub_state ^= stub_state << 13;
    stub_state ^= stub_state >> 7;
    stub_state ^= stub_state << 17;
    return (stub_state >> 11) * (1.0 / 9007199254740992.0);
}
double rndgauss() {
    double a = rnd(), b = rnd();
    return std::sqrt(-2 * std::log(1 - a)) * std::cos(6.283185307179586 * b);
}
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
// prepare/insdel.h
void insdel(double n) {
    int k = static_cast<int>(std::floor(n + 0.5));
    if (k == N) return;
    N = k < 1 ? 1 : k > NMAX ? NMAX : k;
}
vector shift;
void cfgcenter() {
    shift = {L, L};
    if (bc == BC_BOX) return;
    const double kappa = 6.283185307179586 / L;
    double sx = 0, cx = 0, sy = 0, cy = 0;
    for (int i = 0; i < N; i++) {
        sx += std::sin(kappa * r[i].x);
        cx += std::cos(kappa * r[i].x);
        sy += std::sin(kappa * r[i].y);
        cy += std::cos(kappa * r[i].y);
    }
    shift.x = std::atan2(sx, cx) / kappa + L + Lh;
    if (bc == BC_PERIODIC) shift.y = std::atan2(sy, cy) / kappa + L + Lh;
}
// prepare/colors.h
void y_split() {}
// prepare/initcfg.h
cfg_t lastcfg = CFG_NONE;

}  // namespace partikum
