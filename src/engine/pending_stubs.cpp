// TEMPORARY stand-ins for functions other layers own; each goes as soon as the
// owner's file lands (a duplicate-symbol link error says when).
#include "engine/pending_stubs.h"

#include <cmath>
#include <cstdint>
#include <random>

#include "model/controls.h"
#include "model/state.h"

namespace partikum {

// ---- model/random.h: any decent generator will do for the stand-in.
static std::mt19937_64 gen(12345);
static int phase = 0;
static double gauss2 = 0;

int rndinit(int, int seed) {
    gen.seed(static_cast<std::uint64_t>(seed ? seed : 1));
    phase = 0;
    return -1;
}
double rnd() { return static_cast<double>(gen() >> 11) * 0x1p-53; }
double rndcos() { return 2 * rnd() - 1; }
double rndgauss() {
    if (phase++ & 1) return gauss2;
    double phi = M_PI * rndcos();
    double rho = std::sqrt(-2 * std::log(1 - rnd()));
    gauss2 = rho * std::sin(phi);
    return rho * std::cos(phi);
}

// ---- model/potentials.h: the force fields the engine tests use.
static double uLJfull(double rr) { double r4 = 1 / (rr * rr); return 4 * (r4 * r4 - r4); }
static double fLJfull(double rr) { return (32 / (rr * rr) - 16) / (rr * rr * rr); }
static double uLJ(double rr) {
    if (rr > ss.cq) return 0;
    return rr < ss.r0q ? uLJfull(rr) : ss.A * (rr - ss.cq) * (rr - ss.cq);
}
static double fLJ(double rr) {
    if (rr > ss.cq) return 0;
    return rr < ss.r0q ? fLJfull(rr) : ss.B * (rr - ss.cq);
}
static double uWCALJ(double rr) { return rr > 1.414213562373095 ? 0 : uLJfull(rr) + 1; }
static double fWCALJ(double rr) { return rr > 1.414213562373095 ? 0 : fLJfull(rr); }
static double uPD(double rr) { return rr > ss.cq ? 0 : ss.A * (rr - ss.cq) * (rr - ss.cq); }
static double fPD(double rr) { return rr > ss.cq ? 0 : ss.B * (ss.cq - rr); }

void setss(int ff, double c) {
    ss.ff = ff;
    if (sliders[SL_C]) sliders[SL_C]->value(c);
    ss.c = c; ss.cq = c * c; ss.aq = ss.a * ss.a; ss.bq = ss.b * ss.b;
    if (ff == FF_WCALJ) {
        ss.cq = 1.414213562373095; ss.c = 1.189207115002721;
        u = ufull = uWCALJ; f = ffull = fWCALJ;
    } else if (ff == FF_PD) {
        ss.A = ss.a / ss.cq; ss.B = 4 * ss.a / ss.cq;
        u = ufull = uPD; f = ffull = fPD;
    } else {
        if (c < 2.232) c = 2.232;
        ss.c = c;
        double r0 = 0.7 * c, r0new = r0;
        ss.r0q = ss.cq = 1e99;
        u = uLJ; f = fLJ; ufull = uLJfull; ffull = fLJfull;
        for (int k = 0; k < 2001; k++) {
            double g = f(r0 * r0) * r0;
            double m = 4 * ufull(r0 * r0) / (r0 * g) + 1;
            r0new = c / std::sqrt(m);
            if (std::fabs(1 - r0new / r0) <= 1e-15) break;
            r0 = r0new;
        }
        ss.r0 = r0new; ss.r0q = r0new * r0new; ss.cq = c * c;
        ss.A = ufull(ss.r0q) / ((ss.cq - ss.r0q) * (ss.cq - ss.r0q));
        ss.B = -ffull(ss.r0q) / (ss.cq - ss.r0q);
    }
}

// ---- model/walls.h
static double uwalla(double x) { return x > 0 ? walldens * (5 / (24 * std::pow(x, 6)) - 1 / (x * x)) : -1e30 * x; }
static double fwalla(double x) { return walldens * (1.25 / std::pow(x, 7) - 2 / (x * x * x)); }
static double uwallr(double x) { return x > 0 ? walldens * 5 / (24 * std::pow(x, 6)) : -1e30 * x; }
static double fwallr(double x) { return 1.25 * walldens / std::pow(x, 7); }
void setwalls() {
    uwallx = walls & WALL_X0 ? uwalla : uwallr; fwallx = walls & WALL_X0 ? fwalla : fwallr;
    uwallxL = walls & WALL_XL ? uwalla : uwallr; fwallxL = walls & WALL_XL ? fwalla : fwallr;
    uwally = walls & WALL_Y0 ? uwalla : uwallr; fwally = walls & WALL_Y0 ? fwalla : fwallr;
    uwallyL = walls & WALL_YL ? uwalla : uwallr; fwallyL = walls & WALL_YL ? fwalla : fwallr;
}

// ---- engine/frame.h
void debugtimer(const char*) {}

// ---- io/simfile.h
int savesim(const char*) { return 0; }

}  // namespace partikum
