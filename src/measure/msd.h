// Mean-square displacement since the start of a recording.
//
// Positions are followed in box units; in periodic directions the wrapped
// position is unwrapped against the previous evaluation, which needs every
// particle to move less than half a box per block (more than 0.45 switches
// the measurement off with errmessage 3). MSD_x = (L^2/N) sum (s - s0)^2.
#pragma once

#include "model/state.h"

namespace partikum {

extern int MSDskip;  // 1 after the displacement could not be followed

// Adds the two components of the mean-square displacement to *msd (pass 0, 0).
void MSD(vector* msd);
// Start of a recording: MSDskip = 0, r0 = rpbc = r / L.
void msd_start();

}  // namespace partikum
