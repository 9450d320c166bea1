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
#include "ui/simloop.h"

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

bool picture_due() {
    return (app::running() || app::held() >= 0) &&
           static_cast<int>(app::control_value("drawmode")) != DRAW_NOTHING && paint_due();
}

Simulate::Simulate(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {
    box(FL_FLAT_BOX);
    color(FL_WHITE);
    Fl::add_timeout(app::timer_period(), timer_callback, this);
}

Simulate::~Simulate() { Fl::remove_timeout(timer_callback, this); }

void Simulate::timer_callback(void* view) {
    Simulate* sim = static_cast<Simulate*>(view);
    // The simulation has a thread of its own: it keeps its pace itself.
    if (simulation_threaded()) return;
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
    const double L = shown().L;
    if (!(L > 0) || boxsize <= 0) return false;
    const double scale = boxsize / L;
    bx = (Fl::event_x() - (x() + 7)) / scale;
    by = (Fl::event_y() - (y() + 7)) / scale;
    return bx >= 0 && bx <= L && by >= 0 && by <= L;
}

int Simulate::handle(int event) {
    double bx = 0, by = 0;
    const double L = shown().L;
    switch (event) {
        case FL_PUSH: {
            if (!mouse_in_box(bx, by)) return Fl_Box::handle(event);
            // a disk is hit within its radius, or within 4 pixels of its centre when drawn small
            const double reach = std::max(0.5, 4 * L / std::max(boxsize, 1));
            if (Fl::event_button() == FL_RIGHT_MOUSE || Fl::event_button() == FL_LEFT_MOUSE)
                act_hand_push(bx, by, reach, Fl::event_button() == FL_RIGHT_MOUSE);
            return 1;
        }
        case FL_DRAG:
            if (L > 0 && boxsize > 0) {
                const double scale = boxsize / L;
                act_hand_move((Fl::event_x() - (x() + 7)) / scale, (Fl::event_y() - (y() + 7)) / scale);
            }
            return 1;
        case FL_RELEASE:
            act_hand_release();
            return 1;
        default: return Fl_Box::handle(event);
    }
}

namespace {

// The radius of the drawn disks in pixels for the molecule size: R exact,
// Ri the integer radius of the prepared disk (0: a single pixel).
void disk_radius(int molsize, double scale, double& R, int& Ri) {
    switch (molsize) {
        case SIZE_REAL: R = scale * 0.5; Ri = static_cast<int>(R + 0.99); break;  // diameter sigma
        case SIZE_SMALL: R = scale * 0.25; Ri = static_cast<int>(R + 0.99); break;
        case SIZE_DOT: R = 1; Ri = 1; break;
        default: R = 1; Ri = 0; break;
    }
}

}  // namespace

void take_picture(frame_picture_s& p, bool painted, int box) {
    p.painted = painted;
    p.drawmode = static_cast<int>(app::control_value("drawmode"));
    p.molsize = static_cast<int>(app::control_value("molsize"));
    p.max_speed = app::max_speed();
    p.boxsize = box;
    p.fades.clear();
    if (painted) {
        app::colour_action();
        // Traces: white points at random places slowly erase old trails; the
        // count uses the box of the previous frame (7613 points for 698
        // pixels). They come from the simulation's random numbers, in the
        // order of the frames.
        if (p.drawmode == DRAW_TRACES) {
            const double npoints = static_cast<double>(box) * box / app::view().trace;
            const int x0 = 7, y0 = 7;
            for (int k = 0; k < npoints; k++) {
                const int py = static_cast<int>(box * app::random01() + y0);
                const int px = static_cast<int>(box * app::random01() + x0);
                p.fades.push_back(px);
                p.fades.push_back(py);
            }
        }
    }
    const app::view_s v = app::view();
    p.n = v.n;
    p.r.assign(v.r, v.r + v.n);
    p.colour.assign(v.colour, v.colour + v.n);
    p.pinned.assign(v.pinned, v.pinned + v.n);
    p.npinned = v.npinned;
    p.L = v.L;
    p.bc = v.bc;
    for (int k = 0; k < 4; k++) p.wall[k] = v.wall[k];
    p.errmessage = v.errmessage;
    p.disk_style = v.disk_style;
    p.held = app::held();
    p.running = app::running();
}

const frame_picture_s& Simulate::shown() const {
    if (simulation_threaded()) {
        if (const frame_record_s* f = shown_record()) return f->picture;
        static const frame_picture_s none;
        return none;
    }
    return own;
}

// Rings round the pinned disks and the disk in the hand, drawn over the
// picture at every draw (also while the run is paused, when the picture
// itself stays). A ring of 3 pixels in the colour of its state, lined inside
// and outside with white: it stands out on black disks and on a dark crowd.
void Simulate::paint_pins(const frame_picture_s& v) {
    if (v.npinned == 0 || !(v.L > 0) || boxsize <= 0) return;
    const double scale = boxsize / v.L;
    double R;
    int Ri;
    disk_radius(v.molsize, scale, R, Ri);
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

void Simulate::paint_frame(const frame_picture_s& f) {
    // a window that is gone (Quit) has nothing to paint into
    if (!f.painted || !window() || !window()->shown()) return;
    const bool timed = app::debug_level() != 0;
    const double t0 = timed ? app::now() : 0;
    window()->make_current();
    picture.draw_into(w(), h(), [&] { paint(f); });
    if (timed) {
        timing.painting += app::now() - t0;
        timing.painted++;
    }
}

void Simulate::draw() {
    if (held) {
        Fl_Box::draw();
        return;
    }
    if (simulation_threaded()) {
        // The simulation thread ran the frame; its picture was painted when
        // it came (paint_frame): the picture, then what lies over it.
        const frame_picture_s& f = shown();
        if (!picture.show(x(), y())) Fl_Box::draw();
        paint_walls(f);
        paint_pins(f);
        paint_banner(f);
        return;
    }
    const bool timed = app::debug_level() != 0;
    const double t0 = timed ? app::now() : 0;
    app::frame();  // control values in, one stride of steps, range check and wrap
    const double t1 = timed ? app::now() : 0;
    // A paused run keeps its picture, except for a disk the hand drags:
    // that move is the user's own and must be seen.
    take_picture(own, picture_due(), boxsize);
    app::banner_shown();
    if (own.painted) picture.draw_into(w(), h(), [this] { paint(own); });
    // The picture, new or kept, then what lies over it: at every draw, so
    // that an expose or a menu never leaves the view blank.
    if (!picture.show(x(), y())) Fl_Box::draw();
    paint_walls(own);
    paint_pins(own);
    paint_banner(own);
    if (timed) {
        const double t2 = app::now();
        timing.simulation += t1 - t0;
        timing.painting += t2 - t1;
        report_timing(t2, own.painted);
    }
}

void Simulate::report_threaded_timing(long frames) {
    if (app::debug_level() == 0) return;
    const double now = app::now();
    if (timing.last > 0) timing.ticks += now - timing.last;
    timing.last = now;
    if (++timing.n < 100) return;
    std::fprintf(stderr,
                 "paint: %d pictures in %.3f s (%ld frames simulated so far on their own thread),"
                 " painting %.3f ms each (%.1f %% of the window's time)\n",
                 timing.painted, timing.ticks, frames, timing.painted ? 1000 * timing.painting / timing.painted : 0.0,
                 timing.ticks > 0 ? 100 * timing.painting / timing.ticks : 0.0);
    timing = tick_timing_s{0, 0, 0, now, 0, 0};
}

// Into the off-screen picture (its coordinates are those of the view).
void Simulate::paint(const frame_picture_s& v) {
    const int mode = v.drawmode;
    const int x0 = 7, y0 = 7;  // top left corner of the drawn box in the view
    picture.begin(0, 0, w(), h());

    // 1. Movie starts a white picture; Traces and Lines keep the old one.
    if (mode == DRAW_MOVIE) picture.clear();

    // 2. Traces: the fading points of the frame erase old trails.
    if (mode == DRAW_TRACES) {
        picture.begin_fade();
        for (size_t k = 0; k + 1 < v.fades.size(); k += 2) picture.fade(v.fades[k], v.fades[k + 1]);
    }

    // 3. The box is always drawn at the same size: density and N rescale the disks.
    boxsize = std::min(w(), h()) - 14;
    const double scale = boxsize / v.L;  // pixels per unit length
    double R;
    int Ri;
    disk_radius(v.molsize, scale, R, Ri);

    // 4. The disks, each in its colour. Across periodic
    // sides the part outside the box reappears opposite, in every disk mode
    // and at every speed.
    picture.box(x0, y0, boxsize, v.bc != BC_BOX, v.bc == BC_PERIODIC);
    const bool outline = v.disk_style == DISK_CIRCLE;
    // A smooth rim on white; at maximum speed the frames go to the
    // simulation (the rim's shades double the painting of 3000 disks).
    const bool smooth = mode == DRAW_MOVIE && !v.max_speed;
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
void Simulate::paint_walls(const frame_picture_s& v) {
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

void Simulate::paint_banner(const frame_picture_s& v) {
    fl_line_style(0);
    const int e = v.errmessage;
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
