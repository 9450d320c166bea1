// The control panel: the right-hand 480 x 712 area of the main window.
//
// Panel(712, 24, 480, 712) builds, top to bottom, the information panel, the
// result panel and the button panel with the parameter sliders, the wall and
// shift buttons, the expert controls, the view choices, the run switch and
// the speed and block sliders. None of the panels is an FLTK group: every
// widget they create is a direct child of the window that is current when
// Panel is constructed, in creation order, so the window draws the panel
// backgrounds first and the widgets over them.
//
// Sliders, light buttons and choices have no callbacks; the frame reads them
// (get_data) and the timer tick shows and hides them (update_visibility).
// Push buttons and the cmd: field have small callbacks that only change
// control values or the configuration. Constructing the panel binds the
// core's control tables (sliders, buttons, Parms, molsize, ...) to these
// widgets.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

namespace partikum {

class InfoPanel;
class ResultPanel;
class ExpertPanel;

class ParameterPanel : public Fl_Box {
public:
    ParameterPanel(int x, int y, int w, int h, const char* l);
};

class WallPanel : public Fl_Box {
public:
    WallPanel(int x, int y, int w, int h, const char* l);
};

// The cmd: field, the include choice, record, CSV and comma; draws the
// print line of the last command.
class ExpertPanel : public Fl_Box {
public:
    ExpertPanel(int x, int y, int w, int h, const char* l);
    void draw() override;
};

class ButtonPanel : public Fl_Box {
public:
    ButtonPanel(int x, int y, int w, int h);
    ExpertPanel* expert;
};

class Panel : public Fl_Box {
public:
    Panel(int x, int y, int w, int h);
    InfoPanel* info;
    ResultPanel* result;
    ButtonPanel* buttonpanel;
    // The redraw requests of the timer tick for the panel: the information
    // and result panels always, the expert panel while a print line exists.
    void request_redraws();
};

extern Panel* panel;
extern Fl_Button *resetview, *resetgraph;

// Push-button callbacks.
void cb_plus(Fl_Widget*, void*);         // N+ : one particle more at the next frame
void cb_minus(Fl_Widget*, void*);        // N- : one particle fewer
void cb_gzero(Fl_Widget*, void*);        // g=0
void cb_shift_up(Fl_Widget*, void*);     // configuration up by L/13, periodically
void cb_shift_down(Fl_Widget*, void*);   // down by L/8
void cb_shift_left(Fl_Widget*, void*);   // left by L/13
void cb_shift_right(Fl_Widget*, void*);  // right by L/8
void cb_resetview(Fl_Widget*, void*);    // Movie, Black, Real
void cb_resetgraph(Fl_Widget*, void*);   // start the convergence graph anew

}  // namespace partikum
