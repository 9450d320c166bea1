// ui/: the FLTK window: the view, panels, result graphs, menus, dialogs. A
// front end over the core; no physics here, and the only folder with FLTK headers.
//
// The simulation view: the timer that drives the program and the picture of
// the configuration.
//
// The program runs the simulation on a thread of its own (ui/simloop.h):
// each frame's picture comes as a record, which the view paints into its
// off-screen picture when it comes (paint_frame) and shows at every draw
// with the walls, pins and banner of that same frame.
//
// Without that thread (the panels' tests, and the window until its first
// configuration exists) the view's timer is the clock: every tick asks for
// redraws and flushes them at once; the main window draws its children in
// creation order, so the panels show the previous frame's values and this
// view, the last child, draws last. Its draw() is then the frame: the seam
// advances the simulation by one stride (app/app.h), then the view paints.
#pragma once

#include <FL/Fl_Box.H>

#include "app/app.h"
#include "ui/picture.h"
#include "ui/simloop.h"

namespace partikum {

class Simulate : public Fl_Box {
public:
    // Standard geometry: Simulate(0, 24, 712, 712). Registers the timer with
    // the seam's timer period (app::timer_period), so the speed slider must
    // have set it before (the panel does, app::speed_from_slider).
    Simulate(int x, int y, int w, int h);
    ~Simulate() override;

    // The FLTK timeout; `view` is the Simulate widget (idle once the
    // simulation has its own thread).
    static void timer_callback(void* view);

    // A frame of the simulation thread: its picture into the off-screen
    // image when the frame painted one (the caller asks for the redraw).
    void paint_frame(const frame_picture_s& f);
    // Debug mode: a "paint:" line on standard error every 100 records.
    void report_threaded_timing(long frames);

    // The mouse on the configuration: the left button drags a disk (hands.h),
    // the right button pins or frees the disk under it.
    int handle(int event) override;

    // While held, ticks and redraws neither advance nor paint the simulation
    // (the view is only cleared). main holds the view until the first
    // configuration exists and the window is laid out for it.
    void hold(bool on) { held = on; }

protected:
    // The frame, then the painting. Any redraw advances the simulation.
    void draw() override;

private:
    bool held = false;
    DiskPicture picture;  // the configuration, kept from frame to frame
    frame_picture_s own;  // the last frame without the thread
    const frame_picture_s& shown() const;  // the frame the view shows
    void paint(const frame_picture_s& f);         // into the picture: fading, disks
    void paint_walls(const frame_picture_s& f);   // over the picture: the walls (every draw)
    void paint_pins(const frame_picture_s& f);    // over the picture: rings round pinned and held disks
    void paint_banner(const frame_picture_s& f);  // error banner over the information panel
    // The box coordinates of the mouse (false outside the drawn box).
    bool mouse_in_box(double& bx, double& by) const;
};

// Side of the drawn box in pixels, min(w, h) - 14 of the view (698 for the
// standard window); kept from the previous painted frame for the fading.
extern int boxsize;

// Disk drawing: circle[0], circle[1] live in the core (prepare/colors.h),
// since the command "circle" sets them.

}  // namespace partikum
