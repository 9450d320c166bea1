// Particle colours.
//
// Every particle is drawn in its own colour molcol[i]. A colour is an int the
// view hands to its toolkit unchanged: either an index of the colour map
// (COL_FOREGROUND = 0, COL_BLACK = 56, COL_WHITE = 255) or an RGB colour packed
// as R*2^24 + G*2^16 + B*2^8 (rgbcolor). The colour-mode choice ("color mode:")
// selects how the colours are assigned; apply_colormode() does it and is
// called by the view before it paints the particles.
#pragma once

#include "model/state.h"

namespace partikum {

enum { COL_FOREGROUND = 0, COL_BLACK = 56, COL_WHITE = 255 };

// An RGB colour packed the way the view expects it (components 0..255).
constexpr int rgbcolor(int red, int green, int blue) {
    return static_cast<int>((static_cast<unsigned>(red) << 24) | (static_cast<unsigned>(green) << 16) |
                            (static_cast<unsigned>(blue) << 8));
}
// The red, green and blue bytes of a packed RGB colour (for a front end that
// draws RGB only; colour-map indices must be mapped by the caller).
inline int colorred(int c) { return static_cast<int>((static_cast<unsigned>(c) >> 24) & 255u); }
inline int colorgreen(int c) { return static_cast<int>((static_cast<unsigned>(c) >> 16) & 255u); }
inline int colorblue(int c) { return static_cast<int>((static_cast<unsigned>(c) >> 8) & 255u); }
// True for a colour-map index, false for a packed RGB colour.
inline bool colorisindex(int c) { return (static_cast<unsigned>(c) & 0xffffff00u) == 0; }

// The colour-blind-safe colours of the prepared systems and colour modes.
constexpr int COL_ORANGE = rgbcolor(230, 159, 0);
constexpr int COL_VERMILION = rgbcolor(213, 94, 0);
constexpr int COL_BLUE = rgbcolor(0, 114, 178);

// Items of the colour-mode choice.
enum colormode_e { CM_BLACK, CM_ONE, CM_YSPLIT, CM_NEIGHBORS, CM_RANDOM, CM_ART, CM_KEEP };

// Colour by number of neighbours: 0 orange, 1 sky blue, 2 bluish green,
// 3 reddish purple, 4 blue, 5 vermilion, 6 black (foreground), 7+ yellow.
extern const int nbrcol[8];

// 1 while the colours are assigned by neighbours (the result panel then shows
// the colour legend), else 0.
extern int shownbrs;

// The colour mode "Speed" (Show menu): while `speedmode` is 1 and the
// colour-mode choice stands at Keep, every frame colours the disks by speed;
// choosing another colour mode ends it. showspeeds is 1 while the colours
// are assigned by speed (the result panel then shows the colour scale from
// 0 to speedscale).
extern int speedmode;
extern int showspeeds;
extern double speedscale;

// The menu entry: the Speed mode on (and the choice at Keep).
void start_speedcolors();

// The colour of a speed v on the continuous scale of the Speed mode: dark
// blue at 0 through green to yellow at speedscale and beyond (a perceptually
// even, colour-blind-safe map).
int speedcolor(double v);

// The neighbour count of each particle from the last neighbors() that went
// through the linked cells (ss.nbr fits in half the box).
extern int nbrcount[NCAP];

// Trace length of the view (default 64, command "trace" clamps it to 4..2048);
// also the period, in steps or sweeps, of the Art colours.
extern double trace;

// Disc drawing of the view: circle[0] the chosen method (0 filled pie,
// 1 outline circle, 2 column spans; default 2; command "circle"), circle[1]
// the method of the current frame.
extern int circle[2];

void molblack();       // every particle black
void randomcolors();   // every particle a uniformly random RGB colour
void y_split();        // upper and lower half (at the median height) in blue and vermilion
void neighbors();      // colour by the number of neighbours closer than ss.nbr
void art();            // rainbow colours that cycle with the simulated time
void speedcolors();    // colour by speed |v|, scale 0 ... 3 sqrt(T) (Monte Carlo: all at 0)

// The assignment of the selected colour mode, done by the view before every
// painted frame (not with draw mode "Nothing"). One-shot modes switch the
// choice to "Keep" afterwards; "Neighbors" and "Art" stay and are recomputed.
void apply_colormode();

}  // namespace partikum
