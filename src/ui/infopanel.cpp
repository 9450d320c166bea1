// Painting of the information panel: the seam's model (app/infomodel.h)
// drawn span by span.
#include "ui/infopanel.h"

#include <FL/fl_draw.H>

#include "app/infomodel.h"
#include "ui/simloop.h"

namespace partikum {

InfoPanel::InfoPanel(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {
    box(FL_UP_BOX);
    color(FL_WHITE);
}

void InfoPanel::draw() {
    Fl_Box::draw();
    const app::info_model_s& m = shown_info_model(w(), h());
    // long values (a large timing excess, ncell) must not run past the panel
    fl_push_clip(x(), y(), w(), h());
    for (const app::info_span_s& s : m.spans) {
        fl_font(FL_HELVETICA, s.size);
        fl_color(static_cast<Fl_Color>(s.colour));
        fl_draw(s.text.c_str(), x() + s.x, y() + s.y);
    }
    fl_font(FL_HELVETICA, 16);
    fl_color(FL_BLACK);
    fl_pop_clip();
}

}  // namespace partikum
