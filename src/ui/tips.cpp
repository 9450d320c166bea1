// Tooltips beside the control panel (see tips.h).
#include "ui/tips.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Window.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace partikum {

namespace {

int edge = 0;                       // left edge of the control panel
Fl_Widget* tip_widget = nullptr;    // the control whose tip is due or shown
bool recent = false;                // a tip was hidden a moment ago: the next one comes at once

// The tip: a borderless window of its own, as the toolkit's.
class TipWindow : public Fl_Menu_Window {
public:
    TipWindow() : Fl_Menu_Window(1, 1) {
        set_override();
        end();
    }
    void text(const char* t) { text_ = t; }
    // The size of the text as the toolkit lays a tooltip out.
    void measure(int& w, int& h) const {
        fl_font(Fl_Tooltip::font(), Fl_Tooltip::size());
        w = Fl_Tooltip::wrap_width();
        h = 0;
        fl_measure(text_, w, h, 0);
        w += 2 * Fl_Tooltip::margin_width();
        h += 2 * Fl_Tooltip::margin_height();
    }
    void draw() override {
        draw_box(FL_BORDER_BOX, 0, 0, w(), h(), Fl_Tooltip::color());
        fl_color(Fl_Tooltip::textcolor());
        fl_font(Fl_Tooltip::font(), Fl_Tooltip::size());
        const int mw = Fl_Tooltip::margin_width(), mh = Fl_Tooltip::margin_height();
        fl_draw(text_, mw, mh, w() - 2 * mw, h() - 2 * mh, Fl_Align(FL_ALIGN_LEFT | FL_ALIGN_WRAP | FL_ALIGN_INSIDE));
    }

private:
    const char* text_ = "";
};

TipWindow* tip = nullptr;

void forget_recent(void*) { recent = false; }

void hide_tip() {
    if (tip && tip->shown() && tip->visible()) {
        tip->hide();
        recent = true;  // moving on to a neighbour shows its tip at once, as the toolkit does
        Fl::remove_timeout(forget_recent);
        Fl::add_timeout(0.5, forget_recent);
    }
}

void show_tip(void*) {
    if (!tip_widget || !tip_widget->tooltip() || !Fl_Tooltip::enabled()) return;
    Fl_Window* win = tip_widget->window();
    if (!win || !win->shown()) return;
    if (!tip) {
        Fl_Group* current = Fl_Group::current();
        Fl_Group::current(nullptr);  // a window of its own, not a child of the current one
        tip = new TipWindow;
        Fl_Group::current(current);
    }
    tip->text(tip_widget->tooltip());
    int w, h;
    tip->measure(w, h);
    // beside the panel, over the view; within the window where it fits
    int X = edge - 4 - w, Y = tip_widget->y();
    for (Fl_Widget* p = tip_widget->window(); p && p->window(); p = p->window()) Y += p->y();
    X = std::max(X, 0);
    Y = std::max(0, std::min(Y, win->h() - h));
    tip->resize(win->x_root() + X, win->y_root() + Y, w, h);
    tip->show();
    tip->redraw();
}

// The toolkit's hooks: the widget under the mouse (null: none).
void tip_enter(Fl_Widget* w) {
    while (w && !w->tooltip() && w->parent()) w = w->parent();  // a group's tip covers its children
    if (w && !w->tooltip()) w = nullptr;
    if (w == tip_widget) return;
    Fl::remove_timeout(show_tip);
    hide_tip();
    tip_widget = w;
    if (w) Fl::add_timeout(recent ? 0.0 : Fl_Tooltip::delay(), show_tip);
}

void tip_exit(Fl_Widget* w) {
    if (w && w != tip_widget) return;
    Fl::remove_timeout(show_tip);
    hide_tip();
    tip_widget = nullptr;
}

}  // namespace

void place_tips_left_of(int panel_left) {
    edge = panel_left;
    Fl_Tooltip::enter = tip_enter;
    Fl_Tooltip::exit = tip_exit;
}

}  // namespace partikum
