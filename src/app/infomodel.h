// The information panel as a model: spans of text with their place, size,
// colour and highlight, computed once for every front end.
//
// Four lines: the method (or a short failure notice) with N and the force
// field; the method's parameters (and the energy the hand put in); the box
// size with density and wall strength (and, while recording, the heat
// capacity); gravity, stride*block and the measured frame timing. A value
// that has just changed is highlighted for ten models, so the user sees what
// a slider or a command did. Each call of info_model() is one showing of the
// panel: the highlight countdowns and the timing window advance with it.
#pragma once

#include <string>
#include <vector>

namespace partikum::app {

// Colour roles of the panels' text and marks; the colour itself comes with
// every span and mark (an int of prepare/colors.h: a colour-map index or RGB).
enum role_e {
    ROLE_TEXT,          // black
    ROLE_CHANGED,       // vermilion: a value that has just changed, or changes all the time
    ROLE_NOTICE,        // vermilion: a failure notice, a quantity that is not available
    ROLE_METHOD,        // the method label: blue-green (NVT), green (NVE), purple (NPT)
    ROLE_HAND,          // bluish green: the energy the hand put in
    ROLE_HEATCAP,       // dark green: the heat capacity of the recording
    ROLE_VALUES,        // blue: the block averages of the result panel
    ROLE_LABEL,         // black: axis labels, ticks, scales
    ROLE_TITLE,         // white on the graph: its title and reference legend
    ROLE_GRAPH,         // dark green: the plate of a distribution graph
    ROLE_FRAME,         // green: the frame and grid of the convergence graph
    ROLE_BAR,           // light yellow: bars and the convergence history
    ROLE_BAR_OVER,      // yellow: a bar above the graph's top
    ROLE_GRID,          // bluish green: a grid column of a distribution
    ROLE_GRID_BAR,      // dark yellow: the bar of a grid column
    ROLE_REFERENCE,     // vermilion: a reference curve (Maxwell-Boltzmann)
    ROLE_LEGEND,        // a colour of a legend (neighbour counts, the speed scale)
    NROLES
};

// The colour of a role as 0xRRGGBB (for front ends without the colour map);
// a span or mark carries the exact colour, this is its plain RGB.
unsigned colour_rgb(int colour);

struct info_span_s {
    int row;           // 0 ... 3
    int x, y;          // left end of the baseline, relative to the panel's corner
    int size;          // font size (Helvetica)
    int colour;        // prepare/colors.h colour
    int role;          // role_e
    bool highlight;    // a value that has just changed
    std::string text;  // UTF-8
};

struct info_model_s {
    int w = 0, h = 0;  // the panel's size it was laid out for
    std::vector<info_span_s> spans;  // in drawing order
};

// The model for a panel of w x h pixels (the window's is 480 x 92).
const info_model_s& info_model(int w, int h);

// Back to the state of a freshly started program (countdowns, notice, timing).
void reset_info_state();

}  // namespace partikum::app
