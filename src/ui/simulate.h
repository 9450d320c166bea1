// ui/: the FLTK window: the view, panels, result graphs, menus, dialogs. A
// front end over the core; no physics here, and the only folder with FLTK headers.
//
// The simulation view: the timer that drives the program and the picture of
// the configuration.
//
// There is no simulation thread. Every timer tick asks for redraws and
// flushes them at once; the main window draws its children in creation
// order, so the panels show the previous frame's values and this view, the
// last child, draws last. Its draw() is the frame: the seam advances the
// simulation by one stride (app/app.h), then the view paints what it shows.
#pragma once

#include <FL/Fl_Box.H>

#include "app/app.h"
#include "ui/picture.h"

namespace partikum {

class Simulate : public Fl_Box {
public:
    // Standard geometry: Simulate(0, 24, 712, 712). Registers the timer with
    // the seam's timer period (app::timer_period), so the speed slider must
    // have set it before (the panel does, app::speed_from_slider).
    Simulate(int x, int y, int w, int h);
    ~Simulate() override;

    // The FLTK timeout; `view` is the Simulate widget.
    static void timer_callback(void* view);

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
    void paint();        // into the picture: colour-mode action, fading, disks
    void paint_walls();  // over the picture: the walls (every draw)
    void paint_pins();   // over the picture: rings round pinned and held disks (every draw)
    void paint_banner(); // error banner over the information panel
    // The box coordinates of the mouse (false outside the drawn box).
    bool mouse_in_box(double& bx, double& by) const;
};

// Side of the drawn box in pixels, min(w, h) - 14 of the view (698 for the
// standard window); kept from the previous painted frame for the fading.
extern int boxsize;

// Disk drawing: circle[0], circle[1] live in the core (prepare/colors.h),
// since the command "circle" sets them.

}  // namespace partikum
