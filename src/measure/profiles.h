// Radial distribution function and density profiles.
//
// One histogram per frame, chosen by Show:
//   RDF: pair distances, bin width 0.02; g_k = count / (ideal-gas count of
//        the annulus) = hist_k 2 (50 L/N)^2 / (pi (2k+1) ib);
//   vertical profile: heights relative to the centre of the particles
//        (circular mean in periodic y), 429 bins over one box length;
//        rho_k = hist_k 429 / (L^2 ib);
//   radial profiles: distance from the droplet centre (circular mean) or
//        from the middle of the empty region (cavity), 429 bins over Lh;
//        rho_k = hist_k (429/Lh)^2 / (pi (2k+1) ib).
// Bin 429 collects values just beyond the range (only smoothing uses it).
#pragma once

#include <cmath>
#include <cstdio>

#include "model/state.h"

namespace partikum {

constexpr int NBINS = 429;
extern unsigned hist[NBINS + 1];
extern double rhosum[NBINS];  // sum over recorded blocks of the normalised block profile

// The energy and virial terms of one pair (d = (dx, dy), rr = |d|^2) of the
// measurement pass, with the force and energy functions ff, uu (f and u, or
// the same values computed inline).
template <class F, class U>
inline void pairterms(double dx, double dy, double rr, const F& ff, const U& uu) {
    const double F_ = ff(rr);
    En.Pxx += F_ * dx * dx;  // virial of the pair
    En.Pyy += F_ * dy * dy;
    En.Epot += uu(rr);
}
inline void pairterms(double dx, double dy, double rr) { pairterms(dx, dy, rr, f, u); }

// The RDF histogram: bin width 0.02, so pairs up to RDFMAX = 8.6 are counted.
constexpr double RDFMAX = (NBINS + 1) / 50.0;
inline void rdfcount(double rr) {
    const double k = 50 * std::sqrt(rr);
    if (k < NBINS + 1) hist[static_cast<int>(k)]++;
}

// Speed distribution (molecular dynamics): the speeds |v| of the half-step
// velocities, bin width spd_dv chosen from the set temperature so that the
// 429 bins reach far into the Maxwell-Boltzmann tail (beyond 4.3 sqrt(T)):
// 0.01 up to T = 1.2, 0.02 up to T = 5, 0.04 above.
// P_k = hist_k / (N ib spd_dv), a probability density normalised to 1.
extern double spd_dv;
double speed_binwidth(double temperature);
void speed_fill();

// Pair kernels of the direct loop of the measurement pass: virial and
// energy; addPRDF also counts the pair in the RDF histogram.
void addPonly(double dx, double dy);
void addPRDF(double dx, double dy);

// Result of cfgcenter(): per direction, half a box away from the circular
// mean of the coordinates, plus L (so it is positive); L in a non-periodic
// direction.
extern vector shift;

// Computes shift from the positions (circular mean in periodic directions).
void cfgcenter();

// Fills hist from the particle positions for the vertical or radial
// profiles (nothing for other Show values).
void profile_fill();

// Normalised value of bin k of the current block (ib = iblock frames) for Show.
double block_profile(int k, int ib);

// Tag of the exported table for Show 7 ... 10 and 12 ("RDF", "VDP", "DRDP",
// "CRDP", "SPD"), null otherwise.
const char* profile_tag();

// The recorded table of nb blocks for Show 7 ... 10: bin position x (r or
// y), the average value (rhosum / nb) and the cumulative count (the number
// of particles within r of one, or below y, counting half of bin k) in
// NBINS entries each. False (nothing written) for other Show values or nb <= 0.
bool profile_table(int nb, double* x, double* value, double* cumul);

// Writes the recorded table (rhosum / nb) with its cumulative column: the
// text form with heading and KEY column <tag><num> into the protocol, or the
// CSV form (header line "#r,RDF,cumul", tab -> sep) into its own file. Comma
// mode replaces "." by "," and uses ";" as separator, in the header too.
void write_profile_table(std::FILE* out, bool csv, int nb, int num);

}  // namespace partikum
