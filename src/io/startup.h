// io/: files and start-up: .sim files, the command language, program options,
// the LAMMPS export, the whole-program reset. The top of the core, below the front ends.
//
// The start-up of a simulation, shared by the window and the headless runner.
#pragma once

#include <string>

#include "io/options.h"

namespace partikum {

// What the start could not honour, as the exit status of the headless
// runner (the window shows its alert and goes on).
enum start_status_e { START_OK = 0, START_BAD_FILE = 2, START_BAD_OPTION = 4 };

// The settings of the program options into the state: debug level, frame
// rate and delays, N (already clamped), the protocol name; then the random
// generator is seeded. The window does this before it builds its widgets
// (the speed slider's default needs the frame rate).
void apply_options(const startup_s& s);

// The first configuration and the force field: the start-up file is loaded
// when its extension is exactly ".sim", else (or when it cannot be loaded)
// the prepared system is built;
// a force field still unchosen becomes Lennard-Jones and setss(ff, c) with
// the cutoff of the file when one was read whole, else c = 4; the -P
// commands one by one; setss once more with the force field and cutoff they
// left. The controls must exist (put_data writes them).
// A file that cannot be loaded has been reported by loadsim; the prepared
// system of -I (the gas by default) is built instead and START_BAD_FILE
// returned. A refused -P command (its error on the print line) gives
// START_BAD_OPTION, the first such command in *refused when asked for.
int start_configuration(const startup_s& s, std::string* refused = nullptr);

// The whole start of a program without a window, on a state fresh from
// reset_state(): apply_options, the stride of the speed slider (as the
// button panel computes it when it is built), start_configuration. The
// headless runner and the Python module start exactly so. Returns what
// start_configuration returns.
int start_headless(const startup_s& s, std::string* refused = nullptr);

}  // namespace partikum
