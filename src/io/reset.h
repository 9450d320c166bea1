// Back to the state of a freshly started program, without a window:
// every layer's program-wide variables to their static defaults, plain
// controls with the panel's initial values and the headless front end.
// Tests call this in SetUp; the headless runner at start.
#pragma once

namespace partikum {

void reset_state();

// This layer's part (io_state.cpp); each layer below has its own, declared
// in its main header and defined in its *_state.cpp.
void reset_io_state();

}  // namespace partikum
