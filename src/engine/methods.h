// Method selection, the MC and MD resets, degrees of freedom, the automatic
// time step, Maxwell-Boltzmann velocities and the recovery from a failed MD run.
//
// A failed MD run (exploding forces, a particle through a wall) is replaced by
// Monte Carlo for mcstart sweeps; mauto remembers the failed method and the
// simulation cycle returns to it through MDreset(mauto), the same mechanism
// that starts most prepared systems (MC equilibration, then MD).
#pragma once

#include "model/state.h"

class Fl_Widget;  // only named: the Method menu calls these with FLTK's signature

namespace partikum {

struct archive_s;  // model/archive.h

// Starts MC method m: bag := T; a pending return to MD after a failure that
// is still on screen (wasMDerror) is cancelled.
void MCreset(method_e m);
// Starts MD method m with Maxwell-Boltzmann velocities at T and fresh
// extended variables (Nose-Hoover, MTK).
void MDreset(method_e m);
// En.Nf, En.qx, En.qy for the current method, N and bc. Monte Carlo counts the
// 2N coordinates of the disks; MD subtracts the momentum components it
// conserves (qx, qy = N/(N-1) correct the kinetic pressure for them).
void degrees_of_freedom();
// Whether MD method m conserves momentum (drift removal, Nf reduced).
bool conserves_momentum(int m);
// dtadj := dtfixed if set, else the automatic step from T, tau and the method.
void dtadjset();
// v_i := s*(g1, g2), two fresh standard normal deviates (x first).
void randomv(int i, double s);
// Recovery from a failed MD run: Monte Carlo for a while, then back.
void MDerror();

// What a failing run leaves for a developer in debug mode. The engine writes
// no file itself: the start-up installs the writer of the configuration
// (io/simfile.h, debug_snapshot); null keeps nothing.
extern void (*failure_snapshot)();
// Calls failure_snapshot when debug != 0 and one is installed.
void keep_failure();

// A departure of the run from what was asked: the method failed and the
// recovery went on with another. Every front end can learn of each one: the
// runner prints it on standard error, the window shows its banner, the
// Python module turns it into a warning, and a protocol saved from a
// recording during which one happened says so.
struct recovery_s {
    double t = 0;        // simulation time of the failure
    int failed = 0;      // the method that failed (method_e)
    int now = 0;         // the method the run goes on with
    char what[160] = ""; // what went wrong and what was done, one line
};
// Records a recovery (the time and methods from the state, `failed` given,
// the text formatted) and calls recovery_hook with it.
void note_recovery(int failed, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// How many recoveries since the start (reset_engine_state), and the last one.
int recovery_count();
const recovery_s& last_recovery();
// Called with each recovery as it is recorded; null tells nobody. The
// start-up installs the line on standard error (io/), a front end may
// replace it.
extern void (*recovery_hook)(const recovery_s&);

// The Method-menu callbacks.
void cb_AUTO(Fl_Widget*, void*);
void cb_MC_C(Fl_Widget*, void*);
void cb_MC(Fl_Widget*, void*);
void cb_MC_NPT(Fl_Widget*, void*);
void cb_MD(Fl_Widget*, void*);
void cb_MD_B(Fl_Widget*, void*);
void cb_MD_NH(Fl_Widget*, void*);
void cb_MD_A(Fl_Widget*, void*);
void cb_MD_M(Fl_Widget*, void*);
void cb_MD_L(Fl_Widget*, void*);
void cb_MD_BUSSI(Fl_Widget*, void*);
void cb_MD_MDNPT(Fl_Widget*, void*);
void cb_MD_MTK(Fl_Widget*, void*);
void cb_VICSEK(Fl_Widget*, void*);

// The callback of the Method-menu entry with value m (0 = automatic start),
// null outside 0..13: what --method=K of the headless runner calls.
typedef void (*methodcb)(Fl_Widget*, void*);
methodcb method_callback(int m);

// This layer's program-wide variables back to their static defaults
// (engine_state.cpp; the whole program: io/reset.h).
void reset_engine_state();
// The record of recoveries back to none (part of reset_engine_state).
void reset_recoveries();

// The record of recoveries, for a checkpoint (a protocol names those of its recording).
void recoveries_archive(archive_s& a);

}  // namespace partikum
