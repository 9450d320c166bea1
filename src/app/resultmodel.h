// The result panel as a picture model, computed once for every front end.
//
// After each block: a few lines of block averages, the neighbour legend or
// the speed colour scale, and one graph chosen by Show: the convergence
// graph of one quantity over the last 429 blocks (with its range, stdev and
// grid), or a distribution (RDF, vertical density profile, droplet or cavity
// radial profile, speed distribution with its Maxwell-Boltzmann reference;
// the vertical profile with the ideal gas's in the same field)
// with axis labels, ticks, bars and the title; or the notice that the
// quantity is not available. Between blocks the picture stays.
//
// The picture comes twice: as meaning (title, bars, curves, notice, for a
// plot of one's own) and as a display list in panel pixels (the window's
// panel is 480 x 250; the graph area starts at (41, 106) and is 429 pixels
// wide, one column per block or bin, 100 high, 102 for the convergence
// graph), which a painter replays in order. All text is Helvetica 16.
#pragma once

#include <string>
#include <vector>

#include "app/infomodel.h"  // role_e

namespace partikum::app {

enum op_kind_e {
    OP_TEXT = 0,    // text with its baseline's left end at (x, y)
    OP_VTEXT = 1,   // text rotated by 90 degrees (reading upwards) from (x, y)
    OP_LINE = 2,    // a line from (x, y) to (a, b)
    OP_RECT = 3,    // a rectangle's outline, corner (x, y), size a x b
    OP_FILL = 4,    // a filled rectangle
    OP_DISK = 5     // a filled circle in the box (x, y, a, b)
};

struct result_op_s {
    int kind;
    int x, y, a, b;
    int colour;        // prepare/colors.h colour
    int role;          // role_e
    int width;         // line width in pixels (0: the thinnest)
    std::string text;  // OP_TEXT, OP_VTEXT
};

struct result_model_s {
    bool valid = false;   // false until the first block
    int w = 0, h = 0;     // the panel's size it was laid out for
    std::vector<result_op_s> ops;
    // What the picture means:
    int show = 0;                    // the graph choice (show_e)
    std::vector<std::string> lines;  // the lines of block averages
    std::string title;               // of the graph; "" for none
    std::string ylabel, xlabel;
    // distributions: the labelled columns of the horizontal axis (bin index, label)
    struct tick_s {
        int column;
        std::string label;
    };
    std::vector<tick_s> xticks;
    std::string notice;              // "... is not available", "nothing to show - zero range"
    // convergence graph: the history, oldest first (no value: below -8e99)
    std::vector<double> history;
    double vmin = 0, vmax = 0, stdev = 0;
    // distributions: one bar per bin in units of `top`, the reference curve
    std::vector<double> bars;
    double top = 0;
    std::vector<double> reference;
    std::string reference_label;     // "Maxwell–Boltzmann T=...", "ideal gas T=..."
    double bin_width = 0;            // speed distribution: the speed per bin
};

// When a block was evaluated since the last call, the picture of that block
// is taken and laid out for a panel of w x h; otherwise the last picture
// stays (laid out again only for another size). Returns the model.
const result_model_s& result_model(int w, int h);

// Shortens a text line in place until it fits the panel (466 pixels in
// Helvetica 16): drops "N/<V>=", abbreviates "acc.r." and "Tbag", closes
// double blanks and leading zeros of exponents, in at most 8 passes.
void shorten(char* s);

// The reference of the vertical density profile: the exact density of an
// ideal gas (no pair forces) of n particles at temperature T in the field
// the disks feel, gravity g*y and the walls at y = 0 and y = L (none under
// periodic boundaries): the Boltzmann factor exp(-V(y)/T) normalised to n
// particles over the box, averaged over each of the 429 bins of the
// profile (bin k: L - (k + 1) L/429 < y <= L - k L/429), in particles per
// area. Under gravity it is the barometric law between the walls. Empty
// for T <= 0. Takes gravity, bc and the wall functions of the state.
std::vector<double> ideal_gas_profile(int n, double L, double T);

// Back to the state of a freshly started program.
void reset_result_state();

}  // namespace partikum::app
