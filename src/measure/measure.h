// measure/: turns configurations into numbers: the measurement pass, block
// statistics, profiles, MSD, protocol and CSV files. Above engine and model only.
//
// Sampling of the configuration once per frame and the block sums.
//
// Reduced units (sigma = epsilon = m = k = 1), "volume" is area, V = N/L2rho(L).
// The pressure tensor is the virial form
//     Pxx = (Kxx + sum_pairs f(rr) dx^2 + wall virial) / L^2,
// f = -(1/r) du/dr, Kxx the kinetic term (MD: qx sum vx^2; MC_NVT/NPT: Nf T/2).
// The wall pressure is the total wall force divided by the wall length L.
//
// Per frame (cycle/frame.cpp): measurement_pass() on the configuration
// before the last step, cycle_sums() after every step, frame_sums() after the
// stride. Every `block` frames evaluate_block() (measure/graphs.h) turns the
// sums into block averages.
#pragma once

namespace partikum {

struct archive_s;  // model/archive.h

// Block sums, one term per frame unless noted:
//  0 Pxx, 1 Pyy, 2 Epot, 3 Ekin (as left by the last step), 4 Tk/stride per
//  step, 5 V, 6 H, 7 conserved quantity, 8 P(left wall) x=0, 9 P(right wall)
//  x=L, 10 P(top wall) y=0, 11 P(bottom wall) y=L, 12 accepted/(N stride) per
//  sweep, 13 Vaccepted/stride per sweep, 14 unused, 15 |mean velocity|.
constexpr int NSUM = 16;
extern double sum[NSUM];
extern int iblock;  // frames accumulated in the current block
extern int block;   // frames per block, 1 ... 100

// Frame-level variance sums of a recording, slots (Epot, Ekin or demon
// energy, V, H); values are shifted by the first sample (sum0) for accuracy.
extern int measureVar;
extern double sum0[4], sums[4], sumq[4];

// The pair kernel of the measurement pass (addPonly or addPRDF, profiles.h).
extern void (*addP)(double dx, double dy);

// Samples the current configuration: potential energy, virial pressure
// tensor, wall pressures, kinetic terms for MC, the histogram of the shown
// distribution; adds to the block sums. Precondition: walls and pair
// functions set (setwalls, setss), nimg current.
void measurement_pass();

// After every step of a frame: the kinetic temperature and, after an MC
// sweep, the acceptance ratios.
void cycle_sums(bool mcsweep);

// After the last step of a frame: total energy, enthalpy, conserved
// quantity, block counter and, while recording, the variance sums.
void frame_sums();

// Whether the record button's recording is running (files.on, protocol.h).
bool recording();

// Empties the block in progress: iblock = 0, every block sum and the
// histogram of the shown distribution cleared (end of an evaluated block,
// start of a recording).
void clear_block();

// This layer's program-wide variables back to their static defaults
// (measure_state.cpp; the whole program: io/reset.h).
void reset_measure_state();

// The sums of the block in progress and of the recording, for a checkpoint.
void measure_archive(archive_s& a);

}  // namespace partikum
