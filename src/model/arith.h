// The arithmetic of the simulation: the processor's own or the reproducible one.
//
// By default the pair loops take the fastest path the processor has (AVX2
// with fused multiply-adds where there is one) and the transcendental
// functions come from the system's mathematics library: the last bits of a
// result then depend on the machine, and trajectories part after some
// hundred MD steps. The reproducible setting (`arith` = ARITH_REPRODUCIBLE:
// command arith=1, partikum-batch --reproducible, Tinker menu) gives the same
// bits on every machine and build: the pair loops in one fixed order of
// operations without fused multiply-adds (vector loops reproduce it lane by
// lane) and the functions below from model/rmath.h.
//
// Every computation whose result enters the simulation calls these x*
// functions instead of std::exp etc.; drawing and timing may use std::.
// Switched on before a configuration is built, a run is reproducible from
// its start; switched on later, from then on.
#pragma once

#include <cmath>
#include <cstddef>

#include "model/rmath.h"

namespace partikum {

enum arith_e { ARITH_NATIVE = 0, ARITH_REPRODUCIBLE = 1 };
extern int arith;

inline bool reproducible() { return arith == ARITH_REPRODUCIBLE; }

inline double xexp(double x) { return reproducible() ? rmath::exp(x) : std::exp(x); }
inline double xlog(double x) { return reproducible() ? rmath::log(x) : std::log(x); }
inline double xlog10(double x) { return reproducible() ? rmath::log10(x) : std::log10(x); }
inline double xpow(double x, double y) { return reproducible() ? rmath::pow(x, y) : std::pow(x, y); }
inline double xsin(double x) { return reproducible() ? rmath::sin(x) : std::sin(x); }
inline double xcos(double x) { return reproducible() ? rmath::cos(x) : std::cos(x); }
inline double xatan2(double y, double x) { return reproducible() ? rmath::atan2(y, x) : std::atan2(y, x); }
inline double xcbrt(double x) { return reproducible() ? rmath::cbrt(x) : std::cbrt(x); }

}  // namespace partikum
