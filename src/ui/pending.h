// TEMPORARY: declarations of core code that other layers have not landed yet.
// Each block names the header it will come from; the matching definitions
// are in ui/pending_stubs.cpp. Delete a block (and switch the include) as
// soon as that header exists on main. Only .cpp files of src/ui include this.
#pragma once

#include "model/state.h"

namespace partikum {

// ---- engine/frame.h (measure helper) ----
struct speed_s {
    double fps = 60;
    double delay = 1e-05;
    double timer = 0;
    double timeout = 0.2;
    int stride = 0;
    int maxspeed = 0;
};
extern speed_s speed;
void slider2speed(double x);
double mytime();

// ---- measure/measure.h (measure helper) ----
constexpr int NSUM = 16;
extern double sum[NSUM];
extern int iblock;
extern int block;
bool recording();

// ---- measure/graphs.h (measure helper) ----
enum show_e {
    showQuantities, showEnergy, showTemperature, showPressure, showVolume, showMomentum,
    showIntMotion, showRDF, showYprofile, showRprofile, showCprofile, NSHOW
};
extern int Show, lastShow;
extern const char* const Showinfo[NSHOW];
constexpr int NGRAPH = 429;

// What one evaluated block gives the result panel to draw.
struct blockview_s {
    int ib;                 // frames in the block
    double sum[NSUM];       // the block sums as they were (not divided)
    double Pxx, Pyy, Pvir, V, rho, H, p, Tav;  // block averages
    double Z;               // compressibility factor of the V line
    int n;                  // blocks recorded ("Epot" count), 0 when not recording
    const char* label;      // convergence-graph label, null = not available
    // convergence graph (Show 1 ... 6), valid when ring_ready
    bool ring_ready;        // itot <= 428 after this block
    double ring[NGRAPH];    // oldest first; <= -8e99 = empty
    double vmin, vmax;      // vertical range with memory
    double stdev;           // of the filled values
    // distribution graphs (Show 7 ... 10): bar values and the graph's top
    double bars[NGRAPH];    // in units of the top: bar k reaches bars[k]/top
    double top;
};
// Evaluates the finished block (nothing when iblock < block: returns null),
// records it while recording, stores the graph value, normalises and smooths
// the histogram of the shown distribution and clears the block.
const blockview_s* evaluate_block();

// ---- prepare/colors.h (prepare helper) ----
extern int nbrcol[8];
extern int shownbrs;

// ---- model/potentials.h (model helper) ----
const char* FFinfo(int flag);

// ---- model/walls.h (model helper) ----
void cb_invertwalls();

// ---- io/command.h (model helper) ----
extern char printcmd[64];
void cb_cmd();

}  // namespace partikum
