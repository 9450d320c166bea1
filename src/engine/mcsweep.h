// Monte Carlo sweep: Metropolis NVT, Metropolis NPT, Creutz NVE.
//
// Every particle in index order gets one trial displacement, uniform in a disc
// of radius d*Lh. The acceptance test is written in demon form for all three
// methods: the move is accepted when the demon energy exceeds the energy
// change dU. Metropolis draws a fresh demon -T ln(xi) (exponential, mean T) for
// every trial, so the test is xi < exp(-dU/T); Creutz keeps one demon `bag`
// whose energy plus the potential energy is conserved. The mean demon energy
// after a sweep estimates the temperature (Tk).
//
// MC_NPT adds one trial of ln L, uniform in +-dV, with the acceptance
// (V'/V)^N exp(-(P dV_area + dU)/T) (V the full box area L^2).
//
// While "set MC moves" (setd) is on, d and dV adapt so that the acceptance
// ratio tends to acc. Precondition: the force field (u) and walls are set.
#pragma once

namespace partikum {

// One sweep of the current MC method (MC_CREUTZ, MC_NVT or MC_NPT).
void MCsweep();

// Pair energy change of moving particle i from (x0, y0) to (x1, y1) by the
// plain loop over all j != i (nearest images, or all images within nimg
// boxes when the cutoff reaches beyond half the box). The sweep uses it for
// small systems and as the reference of the cell grid (engine/mccells.h).
double MCpairdU(int i, double x0, double y0, double x1, double y1);

}  // namespace partikum
