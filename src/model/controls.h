// The seam between the simulation core and the widgets.
//
// The core reads and writes its controls (sliders, light buttons, choices,
// the command input) only through this minimal interface. The window binds
// every entry to an FLTK widget that also implements Control; the headless
// runner and the tests use plain value-holding controls (ValueControl).
//
// Index maps (as on the control panel):
//   sliders: 0 T (ln T), 1 tau (ln tau), 2 d (ln(d)/7), 3 g, 4 c, 5 rho (ln rho),
//            6 P, 7 N (N^(1/3)), 8 simulation speed, 9 measurement block (log10 block)
//   buttons: 0 left wall, 1 top wall, 2 right wall, 3 bottom wall,
//            4 shift up, 5 shift down, 6 shift left, 7 shift right, 8 invert,
//            9 record, 10 CSV, 11 comma, 12 the cmd: input
//   Parms:   0 N+, 1 N-, 2 g=0
// Choices hold the index of their item: molsize (Real, Small, Dot, Pixel),
// drawmode (Movie, Traces, Lines, Nothing), colormode (Black, One, y-split,
// Neighbors, Random, Art, Keep), incl (Nothing, Convergence profile,
// Density profile, Both). Light buttons hold 0 or 1.
#pragma once

#include <string>

namespace partikum {

class Control {
public:
    virtual ~Control() = default;
    virtual double value() const = 0;
    virtual void value(double v) = 0;
    // Text of an input field; other controls have none.
    virtual const char* text() const { return ""; }
    virtual void text(const char*) {}
    virtual bool visible() const = 0;
    virtual void visible(bool on) = 0;
};

// A control that only remembers its value (headless runner, tests).
class ValueControl : public Control {
public:
    explicit ValueControl(double v = 0) : v_(v) {}
    double value() const override { return v_; }
    void value(double v) override { v_ = v; }
    const char* text() const override { return s_.c_str(); }
    void text(const char* s) override { s_ = s ? s : ""; }
    bool visible() const override { return vis_; }
    void visible(bool on) override { vis_ = on; }

private:
    double v_;
    std::string s_;
    bool vis_ = true;
};

enum { SL_T, SL_TAU, SL_D, SL_G, SL_C, SL_RHO, SL_P, SL_N, SL_SPEED, SL_BLOCK, NSLIDERS };
enum {
    BT_LEFT, BT_TOP, BT_RIGHT, BT_BOTTOM, BT_SHIFT_UP, BT_SHIFT_DOWN, BT_SHIFT_LEFT,
    BT_SHIFT_RIGHT, BT_INVERT, BT_RECORD, BT_CSV, BT_COMMA, BT_CMD, NBUTTONS
};
enum { PA_NPLUS, PA_NMINUS, PA_GZERO, NPARMS };

extern Control* sliders[NSLIDERS];
extern Control* buttons[NBUTTONS];
extern Control* Parms[NPARMS];
extern Control *molsize, *drawmode, *colormode, *incl, *run, *setd;

// The graph choice of the result panel (the Show menu). A prepared system
// chooses its graph; the block evaluation (measure/graphs.h) draws it.
enum show_e {
    showQuantities = 0,
    showEnergy = 1,
    showTemperature = 2,
    showPressure = 3,
    showVolume = 4,
    showMomentum = 5,
    showIntMotion = 6,
    showRDF = 7,
    showYprofile = 8,
    showRprofile = 9,
    showCprofile = 10,
    // 11 is the restart value of lastShow
    showSpeed = 12  // the speed distribution of molecular dynamics
};
// The distributions: histograms of the measurement pass, normalised per block.
inline bool is_distribution(int s) { return (s >= showRDF && s <= showCprofile) || s == showSpeed; }
extern int Show;                     // the graph choice, a show_e
extern int lastShow;                 // Show at the previous block; 11 forces a graph restart

// Installs plain value-holding controls with the panel's initial values
// (T, tau, c, g, N 0; d -0.5; rho ln L2rho(L); P = P; speed and block from
// model/defaults.h; CSV, run and "set MC moves" on; everything else 0). Does not call
// slider2speed: the caller does, as the button panel's constructor does.
void install_value_controls();

// Shows and hides the controls for the current method, bc and "set MC moves",
// then snaps a gravity slider within +-0.0017 to exactly 0 (timer tick, step 1).
void update_visibility();

// Copies the simulation state back into the controls (after a configuration
// was built or loaded). Under periodic boundaries gravity is set to 0 first.
void put_data();

}  // namespace partikum
