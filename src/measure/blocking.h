// Blocking analysis: the standard error of the mean of a correlated series.
//
// Neighbouring values of a time series (block averages of a recording, or
// frame values) are correlated, so the naive error sqrt(var/(n-1)) is too
// small. Blocking (Flyvbjerg and Petersen, J. Chem. Phys. 91, 461 (1989))
// averages neighbouring pairs again and again: level k holds n_k = n/2^k
// values, each the mean of 2^k originals, and gives
//     e_k = sqrt(var_k / (n_k - 1)),  its own uncertainty  e_k / sqrt(2 (n_k - 1)).
// e_k grows with k until the averaged values are uncorrelated and then stays
// on a plateau: that plateau is the true standard error. The statistical
// inefficiency s = (e_plateau / e_0)^2 is the number of consecutive values
// that carry as much information as one independent value (s = 1: none of
// them correlated); the naive error is too small by sqrt(s).
//
// The plateau is the first level (of at least MINPLATEAU values) from which
// the next level rises by less than its own uncertainty (and the level after
// that by less than twice its own). Without such a
// level the largest estimate of a level with at least MINLEVEL values is
// returned as a lower bound and `plateau` is false: the series is too short
// for its correlation time.
#pragma once

namespace partikum {

struct blocking_s {
    bool valid = false;     // at least two values and a positive variance
    double mean = 0;
    double naive = 0;       // e_0, the error of uncorrelated values
    double corrected = 0;   // e at the plateau (or the lower bound)
    double s = 1;           // statistical inefficiency (corrected / naive)^2
    bool plateau = false;   // false: no plateau reached, corrected is a lower bound
    int level = 0;          // the level chosen (values averaged 2^level at a time)
};

constexpr int MINPLATEAU = 16;  // values at the plateau level (error of e <= 18 %)
constexpr int MINLEVEL = 8;     // values at any level that is compared

blocking_s blocking(const double* x, int n);

}  // namespace partikum
