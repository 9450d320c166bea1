// Back to the state of a freshly started program, without a window:
// every layer's program-wide variables to their static defaults, plain
// controls with the panel's initial values and the headless front end.
// Tests call this in SetUp; the headless runner at start.
#pragma once

namespace partikum {

void reset_state();

// One per layer, each defined in that layer's own *_state.cpp.
void reset_engine_state();
void reset_prepare_state();
void reset_measure_state();
void reset_io_state();

}  // namespace partikum
