// The program's own transcendental functions, for the reproducible arithmetic.
//
// The mathematics library of each system rounds the last bit of exp, log,
// sin ... in its own way, so two machines part after a few hundred MD steps.
// These functions are built from the operations that IEEE 754 defines
// exactly (+ - * / and sqrt, conversions, and scaling by powers of two),
// always in the same order, so every processor and every compiler that keeps
// that order (no fused multiply-add: this file and its users are compiled
// with -ffp-contract=off) gives the same bits. The hard steps run in
// double-double arithmetic (a value as the unevaluated sum of two doubles),
// so that each result is within a little more than half a unit in the last
// place of the exact value over the ranges the program uses
// (tests/model/test_rmath.cpp measures it against a high-precision reference).
//
// Special values follow C99 (NaN in, NaN out; exp(-inf) = 0, log(0) = -inf,
// pow's table of zeros and infinities). Results in the subnormal range are
// rounded twice and may be one unit of the subnormal off; sin and cos of
// arguments beyond about 1e6 lose accuracy (still the same bits everywhere).
#pragma once

namespace partikum {
namespace rmath {

double exp(double x);
double log(double x);
double log10(double x);
double pow(double x, double y);
double sin(double x);
double cos(double x);
double atan2(double y, double x);
double cbrt(double x);

}  // namespace rmath
}  // namespace partikum
