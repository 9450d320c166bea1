// Every default of the program, written once. The static state and its reset
// (model/state.cpp, model/speed.h), the controls of the window and of the
// headless runner (model/controls.cpp, ui/panels.cpp), the program options
// (io/options.h) and the block length (measure/measure.cpp) read them here.
// The cutoff of a force field comes with its setup (setss callers); the time
// step that MD runs with follows the automatic rule of dtadjset().
#pragma once

namespace partikum {
namespace defaults {

constexpr int N = 300;          // particles
constexpr double L = 20;        // box side (the density slider follows it)
constexpr double T = 3;         // temperature
constexpr double P = 1;         // pressure of the NPT methods
constexpr double tau = 1;       // thermostat time constant
constexpr double qtau = 5;      // barostat: tauP = qtau tau
constexpr double dt = 0.02;     // MD time step until the rule sets it
constexpr double d = 0.5;       // MC trial displacement, in units of L/2
constexpr double dV = 0.1;      // NPT MC trial of ln L
constexpr double acc = 0.3;     // acceptance ratio the MC moves adapt to
constexpr double walldens = 2.356194490192345;  // wall number density 3 pi / 4
constexpr double speed = 3.5;   // speed slider: 3 sweeps or steps per frame
constexpr int block = 10;       // frames per measurement block
constexpr double block_slider = 1;  // the block slider, log10(block)
constexpr double fps = 60;      // frames per second
constexpr double timeout = 0.2;     // fraction of a frame period used at maximum speed
constexpr double delay = 1e-05;     // microseconds added to the sleep of a stopped frame

}  // namespace defaults
}  // namespace partikum
