// TEMPORARY stand-ins for functions of other layers that have not landed yet
// (see pending_stubs.h for the owning headers). Just enough behaviour for the
// preparation code and its tests; delete each piece when the real one lands.
#include "prepare/pending_stubs.h"

#include <cmath>
#include <cstdint>

namespace partikum {

// --- model/random.h: a plain 64-bit generator, deterministic per seed.
namespace {
std::uint64_t stub_state = 88172645463325252ull;
int stub_phase = 0;
double stub_gauss2 = 0;
std::uint32_t stub_word() {
    stub_state ^= stub_state << 13;
    stub_state ^= stub_state >> 7;
    stub_state ^= stub_state << 17;
    return static_cast<std::uint32_t>(stub_state >> 32);
}
}  // namespace
int rndinit(int, int seed) {
    stub_state = 88172645463325252ull ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) * 2654435761ull);
    if (stub_state == 0) stub_state = 1;
    stub_phase = 0;
    return -1;
}
unsigned irnd(unsigned n) {
    return static_cast<unsigned>((static_cast<std::uint64_t>(stub_word()) * n) >> 32);
}
double rnd() {
    const double w1 = stub_word();
    const double w2 = stub_word();
    return (w1 * 0x1p-32 + w2) * 0x1p-32;
}
double rndgauss() {
    if (stub_phase++ & 1) return stub_gauss2;
    const double phi = M_PI * (2 * rnd() - 1);
    const double rho = std::sqrt(-2 * std::log(1 - rnd()));
    stub_gauss2 = rho * std::sin(phi);
    return rho * std::cos(phi);
}

// --- model/potentials.h
void setss(int ff, double c) {
    ss.ff = ff;
    ss.c = c;
}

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
