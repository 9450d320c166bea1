// Painting of the result panel: the seam's picture model (app/resultmodel.h)
// replayed operation by operation.
#include "ui/resultpanel.h"

#include <FL/fl_draw.H>

#include "app/app.h"
#include "app/resultmodel.h"
#include "ui/simloop.h"

namespace partikum {

ResultPanel::ResultPanel(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {
    box(FL_UP_BOX);
    color(FL_WHITE);
}

void ResultPanel::draw() {
    bool fresh = false;
    const app::result_model_s& m = shown_result_model(w(), h(), &fresh);
    // Between blocks the tick's own request (FL_DAMAGE_USER1 alone) leaves
    // the last picture, which the double-buffered window still holds; any
    // other damage (a widget shown or hidden beside the panel, a redraw of
    // the window) draws it again, so that the panel is never left blank.
    if (!fresh && damage() == FL_DAMAGE_USER1) return;
    Fl_Box::draw();
    if (!m.valid) return;
    const int X = x(), Y = y();
    fl_push_clip(X, Y, w(), h());
    fl_font(FL_HELVETICA, 16);
    int width = 0;
    for (const app::result_op_s& o : m.ops) {
        fl_color(static_cast<Fl_Color>(o.colour));
        if (o.width != width) {
            width = o.width;
            fl_line_style(FL_SOLID, width);
        }
        switch (o.kind) {
            case app::OP_TEXT: fl_draw(o.text.c_str(), X + o.x, Y + o.y); break;
            case app::OP_VTEXT: fl_draw(90, o.text.c_str(), X + o.x, Y + o.y); break;
            case app::OP_LINE: fl_line(X + o.x, Y + o.y, X + o.a, Y + o.b); break;
            case app::OP_RECT: fl_rect(X + o.x, Y + o.y, o.a, o.b); break;
            case app::OP_FILL: fl_rectf(X + o.x, Y + o.y, o.a, o.b); break;
            case app::OP_DISK: fl_pie(X + o.x, Y + o.y, o.a, o.b, 0, 360); break;
            default: break;
        }
    }
    fl_line_style(0);
    fl_pop_clip();
}

}  // namespace partikum
