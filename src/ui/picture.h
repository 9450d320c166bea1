// The picture of the configuration, painted with few and cheap requests.
//
// Three thousand disks drawn one by one as filled arcs, each in its own
// colour, cost the X server more than the simulation that moves them costs
// the program. Here a disk is a prepared image: its rows of pixels merged
// into a few rectangles (made once per radius, remade only when the view's
// scale changes). The disks of a frame are collected by colour and each
// colour is painted in one go, so the window system gets one colour change
// per colour and a stream of filled rectangles, which it fills at memory
// speed. Everything is drawn into an off-screen image of the picture's own,
// which lives from frame to frame, so traces and lines build up in it as on
// a screen; every draw of the view copies it to the window. The window's
// own buffer is no place for them: an expose (a menu that closes over the
// view) or a redraw of the whole window paints the window's background
// there, and the accumulated picture would be lost.
//
// Coordinates are pixels of the view, (0, 0) its top left corner. Across a
// periodic side of the drawn box a disk that sticks out reappears opposite;
// elsewhere it is clipped to the view.
#pragma once

#include <FL/Enumerations.H>

#include <cstddef>
#include <functional>
#include <vector>

namespace partikum {

class DiskPicture {
public:
    DiskPicture() = default;
    DiskPicture(const DiskPicture&) = delete;
    DiskPicture& operator=(const DiskPicture&) = delete;
    ~DiskPicture();

    // Runs `paint` with all drawing going into the off-screen image of
    // w x h pixels (made, all white, when there is none of that size yet;
    // a window must be current). Coordinates are then those of the image.
    void draw_into(int w, int h, const std::function<void()>& paint);
    // Copies the image to the current window with its top left corner at
    // (X, Y); false (nothing drawn) while there is no image yet.
    bool show(int X, int Y);

    // A frame's painting starts here: the view's place in the window (all
    // painting is clipped to it), the drawn box (left, top, side, in view
    // pixels) and which of its directions are periodic.
    void begin(int X, int Y, int w, int h);
    void box(int x0, int y0, int side, bool periodic_x, bool periodic_y);

    void clear();                 // the view all white, at once
    void begin_fade();            // white, once before the fade points
    void fade(int x, int y);      // one white pixel, at once
    void colour(Fl_Color c);      // colour of the particles that follow
    void point(int x, int y);     // one pixel of a particle
    // The disk of radius R around the pixel corner (cx, cy): the pixels
    // (cx + i, cy + j), -Ri <= i, j < Ri, whose centres lie within R of it;
    // outline: only those within one pixel of the rim. smooth (a filled disk
    // of Ri >= SMOOTH_MIN on white): the pixels just outside that it covers
    // in part are drawn in lighter shades of its colour, so that it looks
    // round. Every disk of a frame has the same R, Ri, outline and smooth.
    void disk(int cx, int cy, double R, int Ri, bool outline, bool smooth);
    static constexpr int SMOOTH_MIN = 3;

    // Paints the particles, colour by colour, and ends the frame's painting.
    void end();

private:
    struct rect_s {
        int x, y, w, h;  // relative to the disk's centre pixel corner
    };
    struct particle_s {
        int x, y;
        bool disk;  // else a point
    };
    struct bucket_s {
        Fl_Color c;
        std::vector<particle_s> p;
    };
    void prepare(double R, int Ri, bool outline, bool smooth);
    void fill(int x, int y, int w, int h);  // view pixels, wrapped across periodic sides

    struct offscreen_s;
    offscreen_s* off_ = nullptr;  // the image, once made
    int X_ = 0, Y_ = 0, w_ = 1, h_ = 1;
    int x0_ = 0, y0_ = 0, side_ = 1;
    bool px_ = false, py_ = false;
    std::vector<bucket_s> buckets_;  // the frame's particles by colour
    std::size_t current_ = 0;             // the bucket of the present colour
    // the prepared disk
    double R_ = -1;
    int Ri_ = -1;
    bool outline_ = false, smooth_ = false;
    std::vector<rect_s> rects_;      // the disk in its colour
    std::vector<rect_s> fringe_[2];  // its rim in two lighter shades (smooth)
};

}  // namespace partikum
