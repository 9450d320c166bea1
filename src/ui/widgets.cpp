// FLTK widgets behind the core's Control interface.
#include "ui/widgets.h"

namespace partikum {

void show_widget(Fl_Widget* w, bool on) {
    if (on && !w->visible()) w->show();
    if (!on && w->visible()) w->hide();
}

void Choice::value(double v) {
    const int i = static_cast<int>(v);
    if (i >= 0 && i < size() - 1) Fl_Choice::value(i);  // size() counts the terminating item
}

const char* Input::text() const {
    const char* s = Fl_Input::value();
    return s ? s : "";
}

void Input::text(const char* s) { Fl_Input::value(s ? s : ""); }

}  // namespace partikum
