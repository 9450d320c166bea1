// The picture of the configuration, painted in the program's own memory and
// sent to the window in one piece.
//
// Three thousand disks drawn one by one through the window system cost more
// than the simulation that moves them: every disk is a request the X server
// must rasterise. Here a disk is a prepared image (the pixel runs of one row
// after another, made once per radius and rebuilt only when the view's scale
// changes), copied in the disk's colour into an RGB picture of the view; one
// fl_draw_image per frame hands the whole picture over. The picture lives
// from frame to frame, so traces and lines build up in it as on a screen.
//
// Coordinates are pixels of the view, (0, 0) its top left corner. Across a
// periodic side of the drawn box a disk that sticks out reappears opposite;
// elsewhere it is clipped to the view.
#pragma once

#include <FL/Enumerations.H>

#include <vector>

namespace partikum {

class DiskPicture {
public:
    DiskPicture() { colour(FL_BLACK); }
    // The view's size; a new size starts a white picture.
    void size(int w, int h);
    // The drawn box (left, top, side in pixels) and which of its directions
    // are periodic.
    void box(int x0, int y0, int side, bool periodic_x, bool periodic_y);

    void clear();                          // all white
    void colour(Fl_Color c);               // colour of what is painted next
    void point(int x, int y);              // one pixel
    // The disk of radius R around the pixel corner (cx, cy): the pixels
    // (cx + i, cy + j), -Ri <= i, j < Ri, whose centres lie within R of it;
    // outline: only those within one pixel of the rim.
    void disk(int cx, int cy, double R, int Ri, bool outline);

    // The whole picture into the window at (X, Y).
    void show(int X, int Y) const;

private:
    struct run_s {
        int dy, from, to;  // one row of a disk: pixels from ... to - 1 of row dy
    };
    void prepare(double R, int Ri, bool outline);
    void span(int y, int from, int to);  // one row, wrapped or clipped

    int w_ = 0, h_ = 0;
    std::vector<unsigned char> rgb_;
    int x0_ = 0, y0_ = 0, side_ = 1;
    bool px_ = false, py_ = false;
    // the colours of recent disks, each as PATTERN pixels in a row
    static constexpr int PATTERN = 64, PALETTE = 16;
    struct palette_s {
        bool used = false;
        Fl_Color c = FL_BLACK;
        unsigned char run[3 * PATTERN];
    };
    palette_s palette_[PALETTE];
    int next_ = 0;                            // the slot a new colour takes
    const unsigned char* pattern_ = nullptr;  // the colour painted now
    Fl_Color last_ = FL_BLACK;
    // the prepared disk
    double R_ = -1;
    int Ri_ = -1;
    bool outline_ = false;
    std::vector<run_s> runs_;
};

}  // namespace partikum
