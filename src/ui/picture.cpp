// The picture of the configuration: prepared disks, painted colour by colour.
#include "ui/picture.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cmath>

namespace partikum {

struct DiskPicture::offscreen_s {
    Fl_Offscreen image;
    int w, h;
};

DiskPicture::~DiskPicture() {
    if (off_) fl_delete_offscreen(off_->image);
    delete off_;
}

void DiskPicture::draw_into(int w, int h, const std::function<void()>& paint) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (off_ && (off_->w != w || off_->h != h)) {  // the view has a new size: a new picture
        fl_delete_offscreen(off_->image);
        delete off_;
        off_ = nullptr;
    }
    const bool fresh = !off_;
    if (fresh) off_ = new offscreen_s{fl_create_offscreen(w, h), w, h};
    // begin and end in one scope (FLTK 1.3 makes them macros with locals)
    fl_begin_offscreen(off_->image);
    if (fresh) {
        fl_color(FL_WHITE);
        fl_rectf(0, 0, w, h);
    }
    paint();
    fl_end_offscreen();
}

bool DiskPicture::show(int X, int Y) {
    if (!off_) return false;
    fl_copy_offscreen(X, Y, off_->w, off_->h, off_->image, 0, 0);
    return true;
}

void DiskPicture::begin(int X, int Y, int w, int h) {
    X_ = X;
    Y_ = Y;
    w_ = std::max(w, 1);
    h_ = std::max(h, 1);
    fl_push_clip(X_, Y_, w_, h_);
    for (bucket_s& b : buckets_) b.p.clear();
    colour(FL_BLACK);
}

void DiskPicture::box(int x0, int y0, int side, bool periodic_x, bool periodic_y) {
    x0_ = x0;
    y0_ = y0;
    side_ = std::max(side, 1);
    px_ = periodic_x;
    py_ = periodic_y;
}

void DiskPicture::clear() {
    fl_color(FL_WHITE);
    fl_rectf(X_, Y_, w_, h_);
}

void DiskPicture::begin_fade() { fl_color(FL_WHITE); }

void DiskPicture::fade(int x, int y) { fl_point(X_ + x, Y_ + y); }

// A frame paints few distinct colours (the neighbour palette, the rainbow
// of Art): each keeps its bucket from frame to frame.
void DiskPicture::colour(Fl_Color c) {
    if (current_ < buckets_.size() && buckets_[current_].c == c) return;
    for (current_ = 0; current_ < buckets_.size(); current_++)
        if (buckets_[current_].c == c) return;
    buckets_.push_back({c, {}});
}

void DiskPicture::point(int x, int y) { buckets_[current_].p.push_back({x, y, false}); }

void DiskPicture::disk(int cx, int cy, double R, int Ri, bool outline, bool smooth) {
    prepare(R, Ri, outline, smooth && !outline && Ri >= SMOOTH_MIN);
    buckets_[current_].p.push_back({cx, cy, true});
}

// Pixel (i, j) of the disk has its centre at (i + 1/2, j + 1/2) from the
// disk's centre; row j holds the k pixels on each side whose centres lie
// within R: i + 1/2 <= sqrt(R^2 - (j + 1/2)^2), so k = floor(sqrt(...) + 1/2).
// Rows of the same run are merged into one rectangle (a disk of 11 pixels
// across becomes 5).
void DiskPicture::prepare(double R, int Ri, bool outline, bool smooth) {
    if (R == R_ && Ri == Ri_ && outline == outline_ && smooth == smooth_) return;
    R_ = R;
    Ri_ = Ri;
    outline_ = outline;
    smooth_ = smooth;
    rects_.clear();
    for (std::vector<rect_s>& f : fringe_) f.clear();
    auto half = [](double rr, double dy) {
        const double q = rr - dy * dy;
        return q > 0 ? static_cast<int>(std::sqrt(q) + 0.5) : 0;
    };
    const double inner = std::max(R - 1, 0.0);
    auto add_to = [](std::vector<rect_s>& rects, int j, int from, int to) {
        for (rect_s& r : rects)  // the same run one row up: the rectangle grows
            if (r.x == from && r.w == to - from && r.y + r.h == j) {
                r.h++;
                return;
            }
        rects.push_back({from, j, to - from, 1});
    };
    auto add = [&](int j, int from, int to) { add_to(rects_, j, from, to); };
    if (smooth) {
        // By the share of each pixel the disk covers (4 x 4 samples): three
        // quarters and more in its colour, less in two lighter shades, under
        // an eighth not at all. Without the shades the rows' steps make a
        // disk of a dozen pixels look octagonal.
        for (int j = -Ri - 1; j <= Ri; j++) {
            int run_from = 0, run_level = -2;
            for (int i = -Ri - 1; i <= Ri + 1; i++) {
                int level = -2;  // -1: the disk's colour, 0 and 1: the shades
                if (i <= Ri) {
                    int n = 0;
                    for (int sy = 0; sy < 4; sy++)
                        for (int sx = 0; sx < 4; sx++) {
                            const double px = i + (sx + 0.5) / 4, py = j + (sy + 0.5) / 4;
                            n += px * px + py * py <= R * R;
                        }
                    level = n >= 12 ? -1 : n >= 6 ? 1 : n >= 2 ? 0 : -2;
                }
                if (level != run_level) {  // a run of one shade ends
                    if (run_level == -1) add(j, run_from, i);
                    if (run_level >= 0) add_to(fringe_[run_level], j, run_from, i);
                    run_from = i;
                    run_level = level;
                }
            }
        }
        return;
    }
    for (int j = -Ri; j < Ri; j++) {
        const int k = std::min(half(R * R, j + 0.5), Ri);
        if (k == 0) continue;
        const int kin = outline ? half(inner * inner, j + 0.5) : 0;  // pixels inside the rim
        if (kin == 0) {
            add(j, -k, k);
        } else {
            add(j, -k, -kin);
            add(j, kin, k);
        }
    }
}

// One rectangle of view pixels. A periodic direction folds what lies
// outside the box back into it (a disk is never wider than the box here);
// the clip of the view cuts the rest.
void DiskPicture::fill(int x, int y, int w, int h) {
    auto pieces = [](int a, int n, int lo, int side, bool periodic, int out[4]) {
        int m = 0;
        if (periodic && a < lo) {
            const int left = std::min(lo - a, n);
            out[m++] = a + side;
            out[m++] = left;
            a += left;
            n -= left;
        }
        if (periodic && n > 0 && a + n > lo + side) {
            const int right = std::min(a + n - (lo + side), n);
            out[m++] = std::max(a, lo + side) - side;
            out[m++] = right;
            n -= right;
        }
        if (n > 0) {
            out[m++] = a;
            out[m++] = n;
        }
        return m / 2;
    };
    int xs[4], ys[4];
    const int nx = pieces(x, w, x0_, side_, px_, xs), ny = pieces(y, h, y0_, side_, py_, ys);
    for (int i = 0; i < nx; i++)
        for (int j = 0; j < ny; j++) fl_rectf(X_ + xs[2 * i], Y_ + ys[2 * j], xs[2 * i + 1], ys[2 * j + 1]);
}

namespace {
// The colour c mixed with white: share a of c.
Fl_Color toward_white(Fl_Color c, double a) {
    unsigned char r, g, b;
    Fl::get_color(c, r, g, b);
    auto mix = [a](unsigned char v) { return static_cast<unsigned char>(255 - a * (255 - v) + 0.5); };
    return fl_rgb_color(mix(r), mix(g), mix(b));
}
}  // namespace

void DiskPicture::end() {
    static const double shade[2] = {0.25, 0.6};  // the colour's share in the rim's two shades
    for (const bucket_s& b : buckets_) {
        if (b.p.empty()) continue;
        // the rims first, lightest first: where disks touch, the disks' own
        // colour lies over a neighbour's rim, never the rim over a disk
        if (smooth_)
            for (int level = 0; level < 2; level++) {
                fl_color(toward_white(b.c, shade[level]));
                for (const particle_s& p : b.p)
                    if (p.disk)
                        for (const rect_s& r : fringe_[level]) fill(p.x + r.x, p.y + r.y, r.w, r.h);
            }
        fl_color(b.c);
        for (const particle_s& p : b.p) {
            if (!p.disk) {
                fl_point(X_ + p.x, Y_ + p.y);
                continue;
            }
            for (const rect_s& r : rects_) fill(p.x + r.x, p.y + r.y, r.w, r.h);
        }
    }
    fl_pop_clip();
}

}  // namespace partikum
