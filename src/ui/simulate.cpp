// The timer tick, the frame and the painting of the configuration.
#include "ui/simulate.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>

#include "cycle/frame.h"
#include "model/controls.h"
#include "model/random.h"
#include "model/state.h"
#include "model/walls.h"
#include "prepare/colors.h"
#include "prepare/hands.h"
#include "ui/menu.h"
#include "ui/panels.h"

namespace partikum {

int boxsize = 698;

namespace {

// Colours of the view (colour-blind-safe palette).
const Fl_Color ATTRACTIVE = fl_rgb_color(0, 158, 115);    // green
const Fl_Color REPULSIVE = fl_rgb_color(213, 94, 0);      // vermillion, also banner text
const Fl_Color BANNER = fl_rgb_color(240, 228, 66);       // yellow

enum { SIZE_REAL, SIZE_SMALL, SIZE_DOT, SIZE_PIXEL };
enum { DRAW_MOVIE, DRAW_TRACES, DRAW_LINES, DRAW_NOTHING };
enum { DISK_PIE, DISK_CIRCLE, DISK_SPANS };

}  // namespace

Simulate::Simulate(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {
    box(FL_FLAT_BOX);
    color(FL_WHITE);
    Fl::add_timeout(speed.timer, timer_callback, this);
}

Simulate::~Simulate() { Fl::remove_timeout(timer_callback, this); }

void Simulate::timer_callback(void* view) {
    Simulate* sim = static_cast<Simulate*>(view);
    // Visibility of the controls and the start or stop of a recording.
    tick_before_flush();
    // Everything that shows this frame; the view is drawn last by the window
    // (it is its last child), so the panels show the previous frame.
    sim->redraw();
    if (panel) panel->request_redraws();  // information, result and expert panels
    update_menu_state();
    if (menu) menu->redraw();
    Fl::flush();  // the frame runs here, inside Simulate::draw
    // Debug line; after a banner the next tick waits 2 s so that it can be read.
    // repeat_timeout counts from the due time of this tick: a long frame
    // shortens the next wait and the frame rate holds.
    Fl::repeat_timeout(tick_after_flush(), timer_callback, view);
}

void Simulate::get_data() { partikum::get_data(); }

bool Simulate::mouse_in_box(double& bx, double& by) const {
    if (!(L > 0) || boxsize <= 0) return false;
    const double scale = boxsize / L;
    bx = (Fl::event_x() - (x() + 7)) / scale;
    by = (Fl::event_y() - (y() + 7)) / scale;
    return bx >= 0 && bx <= L && by >= 0 && by <= L;
}

int Simulate::handle(int event) {
    double bx = 0, by = 0;
    switch (event) {
        case FL_PUSH: {
            if (!mouse_in_box(bx, by)) return Fl_Box::handle(event);
            // a disk is hit within its radius, or within 4 pixels of its centre when drawn small
            const double reach = std::max(0.5, 4 * L / std::max(boxsize, 1));
            const int i = disk_at(bx, by, reach);
            if (i < 0) return 1;
            if (Fl::event_button() == FL_RIGHT_MOUSE) toggle_pin(i);
            else if (Fl::event_button() == FL_LEFT_MOUSE) hand_grab(i);
            return 1;
        }
        case FL_DRAG:
            if (hand_held() < 0) return 1;
            if (L > 0 && boxsize > 0) {
                const double scale = boxsize / L;
                hand_move((Fl::event_x() - (x() + 7)) / scale, (Fl::event_y() - (y() + 7)) / scale);
            }
            return 1;
        case FL_RELEASE:
            hand_release();
            return 1;
        default: return Fl_Box::handle(event);
    }
}

void Simulate::paint_pins(double scale, double R) {
    if (npinned == 0) return;
    const int x0 = x() + 7, y0 = y() + 7;
    const double ring = std::max(R, 2.0) + 2;
    fl_line_style(FL_SOLID, 2);
    for (int i = 0; i < N; i++) {
        if (!pinned[i]) continue;
        fl_color(pinned[i] & PIN_HELD ? ATTRACTIVE : REPULSIVE);  // green in the hand, vermilion pinned
        fl_circle(r[i].x * scale + x0, r[i].y * scale + y0, ring);
    }
    fl_line_style(0);
}

void Simulate::draw() {
    frame();  // control values in, one stride of steps, range check and wrap
    if (run->value() != 0 && static_cast<int>(drawmode->value()) != DRAW_NOTHING) paint();
    paint_banner();
}

void Simulate::paint() {
    const int mode = static_cast<int>(drawmode->value());
    const int x0 = x() + 7, y0 = y() + 7;  // top left corner of the drawn box

    // 1. Movie clears the view; Traces and Lines keep the old picture.
    if (mode == DRAW_MOVIE) Fl_Box::draw();
    apply_colormode();

    // 2. Traces: white points at random places slowly erase old trails; the
    // count uses the box of the previous frame (7613 points for 698 pixels).
    if (mode == DRAW_TRACES) {
        fl_color(FL_WHITE);
        const double npoints = static_cast<double>(boxsize) * boxsize / trace;
        for (int k = 0; k < npoints; k++) {
            int py = static_cast<int>(boxsize * rnd() + y0);
            int px = static_cast<int>(boxsize * rnd() + x0);
            fl_point(px, py);
        }
    }

    // 3. The box is always drawn at the same size: density and N rescale the disks.
    boxsize = std::min(w(), h()) - 14;
    const double scale = boxsize / L;  // pixels per unit length
    double R;
    int Ri;
    switch (static_cast<int>(molsize->value())) {
        case SIZE_REAL: R = scale * 0.5; Ri = static_cast<int>(R + 0.99); break;  // diameter sigma
        case SIZE_SMALL: R = scale * 0.25; Ri = static_cast<int>(R + 0.99); break;
        case SIZE_DOT: R = 1; Ri = 1; break;
        default: R = 1; Ri = 0; break;
    }

    // 4. Walls: 7-pixel lines just outside the box, green when attractive,
    // vermillion when repulsive, grey dashed where the side is periodic.
    const int left = x() + 3, right = x0 + boxsize + 3, top = y() + 3, bottom = y0 + boxsize + 3;
    auto wall_colour = [](pairfn uw) { return uw == uwalla ? ATTRACTIVE : REPULSIVE; };
    if (bc == BC_BOX) {
        fl_line_style(FL_SOLID, 7);
        fl_color(wall_colour(uwallx));
        fl_line(left, y0, left, boxsize + y0);
        fl_color(wall_colour(uwallxL));
        fl_line(right, y0, right, boxsize + y0);
    } else {
        fl_line_style(FL_DASH, 7);
        fl_color(FL_BACKGROUND_COLOR);
        fl_line(left, y0, left, boxsize + y0);
        fl_line(right, y0, right, boxsize + y0);
    }
    if (bc == BC_PERIODIC) {
        fl_line_style(FL_DASH, 7);
        fl_color(FL_BACKGROUND_COLOR);
        fl_line(x0, top, boxsize + x0, top);
        fl_line(x0, bottom, boxsize + x0, bottom);
    } else {
        fl_line_style(FL_SOLID, 7);
        fl_color(wall_colour(uwally));
        fl_line(x0, top, boxsize + x0, top);
        fl_color(wall_colour(uwallyL));
        fl_line(x0, bottom, boxsize + x0, bottom);
    }
    fl_line_style(0);
    fl_color(FL_BLACK);

    // 5. One colour call per frame when all particles share a colour.
    bool multicolour = false;
    for (int i = 1; i < N && !multicolour; i++) multicolour = molcol[i] != molcol[0];
    if (!multicolour) fl_color(static_cast<Fl_Color>(molcol[0]));

    // 6. Disk method: at maximum speed in large periodic boxes the cheaper pie
    // replaces the column spans (it draws no periodic images).
    circle[1] = circle[0];
    if (speed.maxspeed == 1 && circle[0] == DISK_SPANS) circle[1] = DISK_PIE;
    if (L <= 10 || bc == BC_BOX) circle[1] = circle[0];
    const int xwrap = x0 + boxsize, ybottom = y0 + boxsize;
    for (int i = 0; i < N; i++) {
        if (multicolour) fl_color(static_cast<Fl_Color>(molcol[i]));
        const double px = r[i].x * scale + x0, py = r[i].y * scale + y0;
        const int cx = static_cast<int>(px + 0.5), cy = static_cast<int>(py + 0.5);
        if (Ri == 0) {
            fl_point(cx, cy);
        } else if (Ri == 1) {
            fl_point(cx + 1, cy);
            fl_point(cx - 1, cy);
            fl_point(cx, cy - 1);
            fl_point(cx, cy + 1);
            fl_point(cx, cy);
        } else if (circle[1] == DISK_PIE) {
            fl_pie(cx - Ri, cy - Ri, 2 * Ri, 2 * Ri, 0, 360);
        } else if (circle[1] == DISK_CIRCLE) {
            fl_circle(px, py, R);
        } else {
            // A filled disk as one vertical line per pixel column; across
            // periodic sides the part outside the box reappears opposite.
            for (int c = static_cast<int>(px - R + 1); c <= px + R; c++) {
                const double hh = std::sqrt(std::max(0.0, R * R - (c - px) * (c - px)));
                const double ytop = py - hh + 1, ybot = py + hh;
                if (bc == BC_BOX) {
                    fl_line(c, static_cast<int>(ytop), c, static_cast<int>(ybot));
                    continue;
                }
                int cc = c >= x0 ? c : c + boxsize;
                if (bc == BC_SLIT) {
                    if (cc > xwrap) cc -= boxsize;
                    fl_line(cc, static_cast<int>(ytop), cc, static_cast<int>(ybot));
                    continue;
                }
                if (cc > xwrap - 1) cc -= boxsize;
                if (ytop < y0) {
                    fl_line(cc, static_cast<int>(boxsize + ytop), cc, ybottom - 1);
                    fl_line(cc, y0, cc, static_cast<int>(ybot));
                } else if (ybot >= ybottom) {
                    fl_line(cc, static_cast<int>(ytop), cc, ybottom - 1);
                    fl_line(cc, y0, cc, static_cast<int>(ybot - boxsize));
                } else {
                    fl_line(cc, static_cast<int>(ytop), cc, static_cast<int>(ybot));
                }
            }
        }
    }
    paint_pins(scale, R);
}

void Simulate::paint_banner() {
    fl_line_style(0);
    wasMDerror = 0;
    if (errmessage == 0) return;
    // Over the top of the information panel, which was drawn earlier in this
    // flush; its next repaint removes the banner.
    const int bx = x() + w() - 1, by = y();
    fl_color(BANNER);
    fl_rectf(bx, by, 480, 72);
    fl_font(FL_HELVETICA, 25);
    fl_color(REPULSIVE);
    const char *line1, *line2;
    switch (errmessage) {
        case 1:
            line1 = "Molecular Dynamics failed!";
            line2 = "Switching temporarily to Monte Carlo\u2026";
            wasMDerror++;
            break;
        case 3:
            line1 = "Cannot follow periodic b.c.!";
            line2 = "MSD turned off for now\u2026";
            break;
        default:
            line1 = "Too low density in NPT ensemble!";
            line2 = "Switching to Metropolis MC\u2026";
            break;
    }
    fl_draw(line1, bx + 5, by + 28);
    fl_draw(line2, bx + 5, by + 58);
    fl_font(FL_HELVETICA, 16);
    fl_color(FL_BLACK);
}

}  // namespace partikum
