// Configuration files (.sim): one state of the simulation as plain text.
//
// Line 1: N bc walls T L wall dt d method P dV tau qtau g a b c, then the
// fixed comment "# N bc walls T L wall dt d method P dV tau qtau g a b c".
// Line 2: a column header. Then one line "x y vx vy" per particle, five
// decimals. Parameters are written with six significant digits (%g). The
// force-field type, colours, measurements and thermostat variables are not
// stored.
#pragma once

#include <cstddef>

#include "model/state.h"

namespace partikum {

// Writes the current configuration to `name`, through a temporary renamed
// over the old file (an interruption or a full disk keeps the old file).
// Returns 0 on success; 1 when the file could not be written (no message:
// the callers decide whether the user must be told); 2, with an alert and
// the old file kept, when the file could not be loaded again (a number of
// the state that is not finite, a velocity beyond the loader's bound, two
// particles at one place at the file's five decimals) or the name itself
// refuses to be written (a write-protected file, a pipe nobody reads: see
// model/outfile.h). Positions more than a box side outside the box (a box
// side just set by a command, before a frame folded them) are written
// folded into the box, as that frame would.
int savesim(const char* name);

// Reads a configuration. Every problem is reported through fe_alert and
// leaves the state exactly as it was: nothing is taken from a file unless the
// header is usable and every particle line reads. On success the controls
// show the loaded values (put_data). Returns 0 on success.
int loadsim(const char* name);

// Positions pos (and velocities vel; null: each particle keeps its own, a
// new one stands still) of n particles from a front end, with the checks a
// load makes of its particle lines: 1 ... NMAX particles, finite positions
// within one box side of the box, velocities up to the load's bound, no two
// particles at exactly the same place. A new count becomes N with the box
// kept. Returns 0, or 1 with the reason in why (nothing is changed then).
int take_particles(int n, const vector* pos, const vector* vel, char* why, size_t size);

// The extension of `name`: its last '.' that is not followed later by '/' or
// '\\' (the dot included), or null if there is none.
const char* getext(const char* name);

// The File menu's "Save configuration as...": asks for a path (a pending
// question, model/question.h; ".sim" appended unless it ends in exactly
// ".sim"), asks before overwriting an existing file, saves, and alerts when
// the file cannot be written.
void cb_save();
// The File menu's "Load configuration...": asks for a path and loads it.
void cb_load();

// In debug mode, the state that led to a failure is kept in "debug.sim" in
// the working directory (overwritten each time; a state with a number that
// is none is not kept, which standard error says). Does nothing when debug == 0.
void debug_snapshot();

}  // namespace partikum
