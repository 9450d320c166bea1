// The timer tick, the frame and the painting of the configuration.
#include "ui/simulate.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/app.h"
#include "ui/fltk_frontend.h"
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

// Debug mode: where the time of a tick goes, summed over 100 ticks and
// reported on standard error as "paint:" lines (bench/gui_frame.sh reads them).
struct tick_timing_s {
    double simulation = 0, painting = 0, ticks = 0, last = 0;  // seconds
    int n = 0, painted = 0;
} timing;

void report_timing(double now, bool painted) {
    if (timing.last > 0) timing.ticks += now - timing.last;
    timing.last = now;
    timing.painted += painted;
    if (++timing.n < 100) return;
    const double ms = 1000.0 / timing.n;
    std::fprintf(stderr,
                 "paint: tick %.3f ms = simulation %.3f + painting %.3f + rest %.3f (painting %.1f %%;"
                 " %d of %d frames painted, %.3f ms each)\n",
                 timing.ticks * ms, timing.simulation * ms, timing.painting * ms,
                 (timing.ticks - timing.simulation - timing.painting) * ms,
                 timing.ticks > 0 ? 100 * timing.painting / timing.ticks : 0.0, timing.painted, timing.n,
                 timing.painted ? 1000 * timing.painting / timing.painted : 0.0);
    timing = tick_timing_s{0, 0, 0, now, 0, 0};
}

// At maximum speed frames come faster than a screen shows them: the picture
// is painted at most speed.fps times a second (a tenth of a period early is
// close enough), and the frames in between only simulate, the last picture
// staying as with draw mode Nothing.
double lastpaint = 0;
bool paint_due() {
    if (!app::max_speed()) return true;
    const double now = app::now();
    if (now - lastpaint < 0.9 / app::frame_rate() && now >= lastpaint) return false;
    lastpaint = now;
    return true;
}

}  // namespace

Simulate::Simulate(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {
    box(FL_FLAT_BOX);
    color(FL_WHITE);
    Fl::add_timeout(app::timer_period(), timer_callback, this);
}

Simulate::~Simulate() { Fl::remove_timeout(timer_callback, this); }

void Simulate::timer_callback(void* view) {
    Simulate* sim = static_cast<Simulate*>(view);
    // While held, and while a question's box is open (its event loop runs
    // this timer too), nothing moves.
    if (sim->held || question_shown()) {
        Fl::repeat_timeout(app::timer_period(), timer_callback, view);
        return;
    }
    // A save that waits for another run's writing: tried again each tick.
    retry_waiting_save();
    if (app::quit_requested()) return;  // the save let Quit go on: the windows are closed
    // Visibility of the controls and the start or stop of a recording.
    app::tick_begin();
    // The end-of-recording question: in the window's own box, outside the
    // core's tick; the frame below runs only once it is answered.
    show_questions();
    // Everything that shows this frame; the view is drawn last by the window
    // (it is its last child), so the panels show the previous frame.
    sim->redraw();
    if (panel) panel->request_redraws();  // information, result and expert panels
    // The menu bar is not redrawn every tick: the picture of the view is
    // clipped to the view and can no longer paint over the menu titles.
    // Its entries follow the method (greyed ones show when a menu opens).
    update_menu_state();
    // The frame runs here, inside Simulate::draw. A one-shot colour mode
    // turns its choice to Keep there, after the choice has been drawn in
    // this flush: the choice redraws itself in the next (ui/widgets.h).
    Fl::flush();
    // The core stopped (the dump of a negative -D written, or a fatal
    // condition already shown): the windows close and Fl::run returns.
    if (app::stopped()) {
        while (Fl::first_window()) Fl::first_window()->hide();
        return;
    }
    // Debug line; after a banner the next tick waits 2 s so that it can be read.
    // repeat_timeout counts from the due time of this tick: a long frame
    // shortens the next wait and the frame rate holds.
    const app::tick_s t = app::tick_end();
    if (t.quit) after_action();
    Fl::repeat_timeout(t.next, timer_callback, view);
}

bool Simulate::mouse_in_box(double& bx, double& by) const {
    const double L = app::view().L;
    if (!(L > 0) || boxsize <= 0) return false;
    const double scale = boxsize / L;
    bx = (Fl::event_x() - (x() + 7)) / scale;
    by = (Fl::event_y() - (y() + 7)) / scale;
    return bx >= 0 && bx <= L && by >= 0 && by <= L;
}

int Simulate::handle(int event) {
    double bx = 0, by = 0;
    const double L = app::view().L;
    switch (event) {
        case FL_PUSH: {
            if (!mouse_in_box(bx, by)) return Fl_Box::handle(event);
            // a disk is hit within its radius, or within 4 pixels of its centre when drawn small
            const double reach = std::max(0.5, 4 * L / std::max(boxsize, 1));
            const int i = app::disk_at(bx, by, reach);
            if (i < 0) return 1;
            if (Fl::event_button() == FL_RIGHT_MOUSE) app::toggle_pin(i);
            else if (Fl::event_button() == FL_LEFT_MOUSE) app::grab(i);
            return 1;
        }
        case FL_DRAG:
            if (app::held() < 0) return 1;
            if (L > 0 && boxsize > 0) {
                const double scale = boxsize / L;
                app::move_hand((Fl::event_x() - (x() + 7)) / scale, (Fl::event_y() - (y() + 7)) / scale);
            }
            return 1;
        case FL_RELEASE:
            app::release();
            return 1;
        default: return Fl_Box::handle(event);
    }
}

namespace {

// The radius of the drawn disks in pixels for the molecule size: R exact,
// Ri the integer radius of the prepared disk (0: a single pixel).
void disk_radius(double scale, double& R, int& Ri) {
    switch (static_cast<int>(app::control_value("molsize"))) {
        case SIZE_REAL: R = scale * 0.5; Ri = static_cast<int>(R + 0.99); break;  // diameter sigma
        case SIZE_SMALL: R = scale * 0.25; Ri = static_cast<int>(R + 0.99); break;
        case SIZE_DOT: R = 1; Ri = 1; break;
        default: R = 1; Ri = 0; break;
    }
}

}  // namespace

// Rings round the pinned disks and the disk in the hand, drawn over the
// picture at every draw (also while the run is paused, when the picture
// itself stays). A ring of 3 pixels in the colour of its state, lined inside
// and outside with white: it stands out on black disks and on a dark crowd.
void Simulate::paint_pins() {
    const app::view_s v = app::view();
    if (v.npinned == 0 || !(v.L > 0) || boxsize <= 0) return;
    const double scale = boxsize / v.L;
    double R;
    int Ri;
    disk_radius(scale, R, Ri);
    const int x0 = x() + 7, y0 = y() + 7;
    const double ring = std::max(R, 2.0) + 3;  // clear of the disk's rim
    fl_push_clip(x(), y(), w(), h());
    for (int i = 0; i < v.n; i++) {
        if (!v.pinned[i]) continue;
        const double cx = v.r[i].x * scale + x0, cy = v.r[i].y * scale + y0;
        fl_color(FL_WHITE);
        fl_line_style(FL_SOLID, 5);
        fl_circle(cx, cy, ring);
        fl_color(v.pinned[i] & PIN_HELD ? ATTRACTIVE : REPULSIVE);  // green in the hand, vermilion pinned
        fl_line_style(FL_SOLID, 3);
        fl_circle(cx, cy, ring);
    }
    fl_line_style(0);
    fl_pop_clip();
}

void Simulate::draw() {
    if (held) {
        Fl_Box::draw();
        return;
    }
    const bool timed = app::debug_level() != 0;
    const double t0 = timed ? app::now() : 0;
    app::frame();  // control values in, one stride of steps, range check and wrap
    const double t1 = timed ? app::now() : 0;
    // A paused run keeps its picture, except for a disk the hand drags:
    // that move is the user's own and must be seen.
    const bool painted = (app::running() || app::held() >= 0) &&
                         static_cast<int>(app::control_value("drawmode")) != DRAW_NOTHING && paint_due();
    if (painted) picture.draw_into(w(), h(), [this] { paint(); });
    // The picture, new or kept, then what lies over it: at every draw, so
    // that an expose or a menu never leaves the view blank.
    if (!picture.show(x(), y())) Fl_Box::draw();
    paint_walls();
    paint_pins();
    paint_banner();
    if (timed) {
        const double t2 = app::now();
        timing.simulation += t1 - t0;
        timing.painting += t2 - t1;
        report_timing(t2, painted);
    }
}

// Into the off-screen picture (its coordinates are those of the view).
void Simulate::paint() {
    const int mode = static_cast<int>(app::control_value("drawmode"));
    const int x0 = 7, y0 = 7;  // top left corner of the drawn box in the view
    picture.begin(0, 0, w(), h());

    // 1. Movie starts a white picture; Traces and Lines keep the old one.
    if (mode == DRAW_MOVIE) picture.clear();
    app::colour_action();
    const app::view_s v = app::view();

    // 2. Traces: white points at random places slowly erase old trails; the
    // count uses the box of the previous frame (7613 points for 698 pixels).
    if (mode == DRAW_TRACES) {
        const double npoints = static_cast<double>(boxsize) * boxsize / v.trace;
        picture.begin_fade();
        for (int k = 0; k < npoints; k++) {
            int py = static_cast<int>(boxsize * app::random01() + y0);
            int px = static_cast<int>(boxsize * app::random01() + x0);
            picture.fade(px, py);
        }
    }

    // 3. The box is always drawn at the same size: density and N rescale the disks.
    boxsize = std::min(w(), h()) - 14;
    const double scale = boxsize / v.L;  // pixels per unit length
    double R;
    int Ri;
    disk_radius(scale, R, Ri);

    // 4. The disks, each in its colour. Across periodic
    // sides the part outside the box reappears opposite, in every disk mode
    // and at every speed.
    picture.box(x0, y0, boxsize, v.bc != BC_BOX, v.bc == BC_PERIODIC);
    const bool outline = v.disk_style == DISK_CIRCLE;
    // A smooth rim on white; at maximum speed the frames go to the
    // simulation (the rim's shades double the painting of 3000 disks).
    const bool smooth = mode == DRAW_MOVIE && !app::max_speed();
    for (int i = 0; i < v.n; i++) {
        picture.colour(static_cast<Fl_Color>(v.colour[i]));
        const double px = v.r[i].x * scale + x0, py = v.r[i].y * scale + y0;
        const int cx = static_cast<int>(px + 0.5), cy = static_cast<int>(py + 0.5);
        if (Ri == 0) {
            picture.point(cx, cy);
        } else if (Ri == 1) {
            picture.point(cx + 1, cy);
            picture.point(cx - 1, cy);
            picture.point(cx, cy - 1);
            picture.point(cx, cy + 1);
            picture.point(cx, cy);
        } else {
            picture.disk(cx, cy, R, Ri, outline, smooth);
        }
    }
    picture.end();
}

// Walls over the picture: 7-pixel lines just outside the box, green when
// attractive, vermillion when repulsive, grey dashed where the side is
// periodic.
void Simulate::paint_walls() {
    const app::view_s v = app::view();
    const int X0 = x() + 7, Y0 = y() + 7;
    const int left = x() + 3, right = X0 + boxsize + 3, top = y() + 3, bottom = Y0 + boxsize + 3;
    auto wall_colour = [](int look) { return look == app::WALL_ATTRACTIVE ? ATTRACTIVE : REPULSIVE; };
    if (v.bc == BC_BOX) {
        fl_line_style(FL_SOLID, 7);
        fl_color(wall_colour(v.wall[0]));
        fl_line(left, Y0, left, boxsize + Y0);
        fl_color(wall_colour(v.wall[1]));
        fl_line(right, Y0, right, boxsize + Y0);
    } else {
        fl_line_style(FL_DASH, 7);
        fl_color(FL_BACKGROUND_COLOR);
        fl_line(left, Y0, left, boxsize + Y0);
        fl_line(right, Y0, right, boxsize + Y0);
    }
    if (v.bc == BC_PERIODIC) {
        fl_line_style(FL_DASH, 7);
        fl_color(FL_BACKGROUND_COLOR);
        fl_line(X0, top, boxsize + X0, top);
        fl_line(X0, bottom, boxsize + X0, bottom);
    } else {
        fl_line_style(FL_SOLID, 7);
        fl_color(wall_colour(v.wall[2]));
        fl_line(X0, top, boxsize + X0, top);
        fl_color(wall_colour(v.wall[3]));
        fl_line(X0, bottom, boxsize + X0, bottom);
    }
    fl_line_style(0);
    fl_color(FL_BLACK);
}

void Simulate::paint_banner() {
    fl_line_style(0);
    const int e = app::view().errmessage;
    app::banner_shown();
    if (e == 0) return;
    // Over the top of the information panel, which was drawn earlier in this
    // flush; its next repaint removes the banner.
    const int bx = x() + w() - 1, by = y();
    fl_color(BANNER);
    const int bw = window() ? std::min(480, window()->w() - bx) : 480;  // a narrower window: its edge
    fl_rectf(bx, by, bw, 72);
    fl_color(REPULSIVE);
    // The lines at 25 points, or smaller where one would run past the
    // banner (the second line of an MD failure does at 25).
    for (int k = 0; k < 2; k++) {
        const char* line = app::banner_line(e, k);
        int size = 25;
        fl_font(FL_HELVETICA, size);
        while (size > 12 && fl_width(line) > bw - 10) fl_font(FL_HELVETICA, --size);
        fl_draw(line, bx + 5, by + (k == 0 ? 28 : 58));
    }
    fl_font(FL_HELVETICA, 16);
    fl_color(FL_BLACK);
}

}  // namespace partikum
