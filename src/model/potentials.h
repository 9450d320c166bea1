// Pair potentials and the force-field setup.
//
// Every pair function takes rr, the squared distance, and returns either the
// pair energy (u*) or f(rr) = -(1/r) du/dr (f*), so that the force on i from
// j is f(rr) (r_i - r_j) and the pair virial is f(rr) rr. All of them return
// exactly 0 for rr > ss.cq. Reduced units sigma = epsilon = 1.
//
// The 8-4 Lennard-Jones potential of two dimensions: u(r) = 4 (r^-8 - r^-4),
// minimum -1 at r = 2^(1/4).
#pragma once

#include "model/state.h"

namespace partikum {

// The 8-4 core and its smooth cutoff, written once for every arithmetic the
// pair loops use: T is double, or two or four lanes of the compiler's vector
// extension (engine/pairs.h), each lane computed as the scalar. ir2 = 1/rr.
//   energy 4 (r^-8 - r^-4), force f = (32 r^-10 - 16 r^-6) = -(1/r) du/dr;
//   spline from r0 to c with x = rr - c^2: energy A x^2, force B x (B = -4A).
// The results come back through a reference and everything is inlined, so
// that no 256-bit value is passed by value between code compiled for AVX2 and
// code compiled without it.
template <class T>
__attribute__((always_inline)) inline void lj84_energy(const T& ir2, T& u) {
    const T ir4 = ir2 * ir2;
    u = 4 * (ir4 * ir4 - ir4);  // 4 (r^-8 - r^-4)
}
template <class T>
__attribute__((always_inline)) inline void lj84_force(const T& ir2, T& f) {
    f = (32 * ir2 * ir2 - 16) * ir2 * ir2 * ir2;  // (32/rr^2 - 16)/rr^3
}
// The same force with r^-6 formed first, for the Verlet-list loops, which are
// bound by the latency of the chain of dependent products: equal to
// lj84_force to rounding (32 ir2 ir2 - 16 is the same number in both).
template <class T>
__attribute__((always_inline)) inline void lj84_force6(const T& ir2, T& f) {
    const T ir4 = ir2 * ir2;
    f = (32 * ir4 - 16) * (ir4 * ir2);
}
template <class T, class C>
__attribute__((always_inline)) inline void ljspline_energy(const C& A, const T& x, T& u) {
    u = A * x * x;  // zero with zero slope at c
}
template <class T, class C>
__attribute__((always_inline)) inline void ljspline_force(const C& B, const T& x, T& f) {
    f = B * x;
}

// Lennard-Jones 8-4, uncut.
double uLJfull(double rr);
double fLJfull(double rr);
// Lennard-Jones with the smooth cutoff: the spline A (rr - c^2)^2 from r0 to c.
double uLJ(double rr);
double fLJ(double rr);
// The repulsive part, shifted up by 1 and cut at the minimum 2^(1/4).
double uWCALJ(double rr);
double fWCALJ(double rr);
// Penetrable disks A (rr - c^2)^2 (a = 0: ideal gas, a < 0: attractive).
double uPD(double rr);
double fPD(double rr);
// Double well A (1 - s)(a^2 - s)(b^2 - s)(c^2/s - 1)^2 with s = rr.
double uDW(double rr);
double fDW(double rr);

// Partners per particle (pi c^2 rho) beyond which a cutoff makes the run
// slow (about 30 times the default c = 4 of a liquid).
constexpr double PAIRS_SLOW = 1000;
// Says on standard error, once for each such cutoff, that the cutoff of ss
// makes the run slow, with the number of partners per particle. setss calls it.
void cutoff_cost_note();

// The minimum cutoff of the smoothed Lennard-Jones potential.
constexpr double CMIN_LJ = 2.232;
// The smallest cutoff of the double well. Its wells lie between r = 1 and c;
// the normalisation 1/int_1^{c^2} P^2 ds grows as (c^2 - 1)^-9 towards c = 1
// (infinite there: every energy inf), and below about c = 1.02 the closed
// form of the integral is lost to rounding (it even turns negative). At
// c = 1.2 it is exact to 1e-8 and the well depth about 800.
constexpr double CMIN_DW = 1.2;

// Sets force field ff (ff_e) with cutoff c: fills ss, points u, f, ufull,
// ffull, writes the cutoff slider and ends with calculateB2(). An LJ cutoff
// whose smoothing cannot be found falls back to 2.232 with an alert; an
// unknown force field is fatal ("Wrong force field.").
void setss(int ff, double c);

// Counts the calls of setss. Everything built from the force field or its
// cutoff (the Verlet list, the MC cell grid) remembers the count it was built
// at and is rebuilt when it differs, so that every path that changes the
// force field (menu, commands, loading a file, start-up, a prepared system)
// refreshes all of it by calling setss and nothing else.
extern unsigned long ssgen;

// Text describing the current force field (flag != 0: long form), in a
// static buffer of 64 bytes.
const char* FFinfo(int flag);

}  // namespace partikum
