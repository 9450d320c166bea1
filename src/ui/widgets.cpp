// FLTK widgets behind the core's Control interface.
#include "ui/widgets.h"

#include <FL/Fl.H>

namespace partikum {

void show_widget(Fl_Widget* w, bool on) {
    if (on && !w->visible()) w->show();
    if (!on && w->visible()) w->hide();
}

namespace {
void redraw_widget(void* w) { static_cast<Fl_Widget*>(w)->redraw(); }
}  // namespace

// The core changes a choice also inside a draw of the window (the one-shot
// colour modes turn to Keep while the view paints, after the choice has
// been drawn), where the redraw that FLTK asks for is cleared with the
// window's damage when that draw ends: the choice is asked to redraw once
// more from the event loop, after the draw.
void Choice::value(double v) {
    const int i = static_cast<int>(v);
    if (i < 0 || i >= size() - 1) return;  // size() counts the terminating item
    if (Fl_Choice::value(i)) Fl::add_timeout(0.0, redraw_widget, this);
}

Choice::~Choice() { Fl::remove_timeout(redraw_widget, this); }

const char* Input::text() const {
    const char* s = Fl_Input::value();
    return s ? s : "";
}

void Input::text(const char* s) { Fl_Input::value(s ? s : ""); }

}  // namespace partikum
