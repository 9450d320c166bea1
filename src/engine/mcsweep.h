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
// MC_NPT adds one trial of ln L, uniform in +-dV (so ln V = 2 ln L is
// uniform too), accepted with
//     min(1, (V'/V)^(N+1) exp(-(P (V' - V) + dU)/T)),   V = L^2 the box area:
// (V'/V)^N is the Jacobian of scaling the N positions with the box, the one
// more V'/V turns the uniform trial in ln V into the measure dV of the NPT
// ensemble. The ideal gas then has <N/V> = P/T exactly (with the power N,
// <N/V> = P/T N/(N-1)).
//
// While "set MC moves" (setd) is on, d and dV adapt so that the acceptance
// ratio tends to acc. Precondition: the force field (u) and walls are set.
#pragma once

namespace partikum {

// One sweep of the current MC method (MC_CREUTZ, MC_NVT or MC_NPT).
void MCsweep();

// The pair energy change of a displacement is summed over the partners near
// the old and the new place through the cell grid of engine/mccells.h
// whenever the box holds 3 or more cells per side and the cutoff is below
// half the box; otherwise, and as the reference, by the plain loop over all
// particles (with images in small boxes). Both give the same sum up to
// rounding (other order).
// Builds the cell grid from r; false when the plain loop must serve.
bool MCgrid_build();
// Pair energy change of moving particle i from r[i] to (x1, y1): plain loop,
// and through the grid of the last MCgrid_build().
double MCpairdU_direct(int i, double x1, double y1);
double MCpairdU_cells(int i, double x1, double y1);

}  // namespace partikum
