// The start-up of a simulation, shared by the window and the headless runner:
// the settings of the program options into the state, the random seed, the
// first configuration (a .sim file or a prepared system), the force field and
// the command list of -P.
#pragma once

#include "io/options.h"

namespace partikum {

// In this order: debug, frame rate and delays, N and the protocol name from
// the options; the random generator seeded; the start-up file loaded when its
// extension is exactly ".sim", else the prepared system built; a force field
// still unchosen becomes Lennard-Jones and setss(ff, 4); the -P commands one
// by one; setss once more with the force field and cutoff they left.
// The caller must have installed its controls (and set the speed) first.
void start_simulation(const startup_s& s);

}  // namespace partikum
