// cycle/: the frame of the simulation cycle, tying engine, prepare and
// measure together for every front end. Above all of those.
//
// The simulation cycle without a window: the frame and the timer tick.
//
// There is no simulation thread. A front end (the FLTK view or the headless
// runner) calls, once per timer tick and in this order:
//
//     tick_before_flush();          // visibility, start/stop of a recording
//     ... the front end redraws: the result panel calls evaluate_block()
//         (measure/graphs.h) and draws its numbers, the view calls frame()
//         and then paints the configuration ...
//     double next = tick_after_flush();   // debug line, error pause
//     re-arm the timer after `next` seconds
//
// The headless runner does exactly the same without drawing (headless_tick()
// below), so the window and the runner run identical frames.
//
// frame() = get_data() + the stride of MC sweeps or MD steps with the
// measurement pass before the last one + the frame sums + the range check.
// Everything of the view's draw except painting.
#pragma once

#include "model/speed.h"

namespace partikum {

struct archive_s;  // model/archive.h

// Debug timing report on standard error (every `debug` calls); called after
// each MC sweep with "MC" and each MD step with "MD" when debug != 0.
void debugtimer(const char* MM);

// Control values into the state, in their fixed order: speed, block, T (with
// B2 on change), d, tau, gravity, Vicsek cutoff, the automatic MC->MD switch
// with the pending action of the prepared system, insdel, box rescaling to
// the density slider (or P for NPT), walls.
void get_data();

// One frame: nothing while a question is pending (model/question.h); else
// get_data(), then (if `run` is on) speed.stride sweeps or steps with the
// measurement pass before the last one and the frame sums (stopped, nothing:
// the pause is the next tick's longer period); finally the range check (MD
// failure on a walled side) and the wrap of every coordinate into the box.
// Everything of the view's draw except painting.
void frame();

// The part of the timer tick before the redraws: visibility of the controls
// (and the gravity snap), then, unless a question is pending, the recording
// switch that follows the record button (start: MSD references and t = 0;
// stop: showclearM posts the end-of-recording question, whose answer puts
// the button back on, saves or clears).
void tick_before_flush();

// The part of the tick after the redraws: the debug line, then the period of
// the next tick: 2.0 s after a frame that raised an error banner
// (errmessage is moved to lasterrmessage), while stopped speed.timer plus the
// delay and 5 ms, else speed.timer. The front end's timer waits that long;
// the core never sleeps.
double tick_after_flush();

// One whole tick without a window, in the window's order:
// tick_before_flush(), evaluate_block() (the result panel), frame() (the
// view), tick_after_flush(). Returns the period of the next tick; *evaluated
// (if given) is 1 when the tick evaluated a block (then measure/graphs.h's
// lastblock holds it), else 0.
double headless_tick(int* evaluated = nullptr);

// A run without a window, as the headless runner and the Python module make
// it: `equilibrate` ticks with the record button as it stands, then, when
// `record`, the record button goes on, so that the next tick starts the
// recording (which drops the block in progress: the first recorded block
// holds only frames after the start), then `frames` ticks more; at the end
// the block completed by the last frame is evaluated as the next tick would.
// After every evaluated block `on_block(user)` is called (if given), with
// measure/graphs.h's lastblock holding the block. With record and
// equilibrate = 0 the recording covers every frame of the run. A stop of the
// core (core_stopped(), model/frontend.h) ends the run after that tick.
void run_equilibrated(long equilibrate, long frames, bool record, void (*on_block)(void* user) = nullptr,
                      void* user = nullptr);

// Back to the static defaults (speed, the timing statics, lastT).
void reset_frame_state();

// The frame's own memory (the temperature of the last B2), for a checkpoint.
void frame_archive(archive_s& a);

}  // namespace partikum
