// The picture of the configuration in the program's own memory.
#include "ui/picture.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace partikum {

void DiskPicture::size(int w, int h) {
    if (w == w_ && h == h_) return;
    w_ = std::max(w, 1);
    h_ = std::max(h, 1);
    rgb_.assign(static_cast<size_t>(3) * w_ * h_, 255);
}

void DiskPicture::box(int x0, int y0, int side, bool periodic_x, bool periodic_y) {
    x0_ = x0;
    y0_ = y0;
    side_ = std::max(side, 1);
    px_ = periodic_x;
    py_ = periodic_y;
}

void DiskPicture::clear() { std::fill(rgb_.begin(), rgb_.end(), 255); }

// A frame paints few distinct colours (the neighbour palette, the rainbow
// of Art) in any order: each keeps its run of pixels ready.
void DiskPicture::colour(Fl_Color c) {
    if (pattern_ && c == last_) return;
    last_ = c;
    for (palette_s& p : palette_)
        if (p.used && p.c == c) {
            pattern_ = p.run;
            return;
        }
    palette_s& p = palette_[next_];
    next_ = (next_ + 1) % PALETTE;
    p.used = true;
    p.c = c;
    unsigned char r, g, b;
    Fl::get_color(c, r, g, b);  // an index of the colour map or an RGB colour
    for (int k = 0; k < PATTERN; k++) {
        p.run[3 * k] = r;
        p.run[3 * k + 1] = g;
        p.run[3 * k + 2] = b;
    }
    pattern_ = p.run;
}

void DiskPicture::point(int x, int y) {
    if (x < 0 || x >= w_ || y < 0 || y >= h_) return;
    std::memcpy(&rgb_[3 * (static_cast<size_t>(y) * w_ + x)], pattern_, 3);
}

// Row y, pixels from ... to - 1. A periodic direction folds what lies
// outside the box back into it; otherwise the row is clipped to the view.
void DiskPicture::span(int y, int from, int to) {
    if (py_) {
        if (y < y0_) y += side_;
        else if (y >= y0_ + side_) y -= side_;
    }
    if (y < 0 || y >= h_) return;
    unsigned char* row = &rgb_[3 * static_cast<size_t>(y) * w_];
    auto fill = [&](int a, int b) {
        a = std::max(a, 0);
        b = std::min(b, w_);
        for (; a < b; a += PATTERN)  // whole runs of the colour at a time
            std::memcpy(row + 3 * a, pattern_, 3 * static_cast<size_t>(std::min(b - a, PATTERN)));
    };
    if (!px_) {
        fill(from, to);
        return;
    }
    const int left = x0_, right = x0_ + side_;
    if (from < left) {
        fill(from + side_, right);  // the part left of the box, at the right
        from = left;
    }
    if (to > right) {
        fill(left, to - side_);  // the part right of the box, at the left
        to = right;
    }
    fill(from, to);
}

// Pixel (i, j) of the disk has its centre at (i + 1/2, j + 1/2) from the
// disk's centre; row j holds the k pixels on each side whose centres lie
// within R: i + 1/2 <= sqrt(R^2 - (j + 1/2)^2), so k = floor(sqrt(...) + 1/2).
void DiskPicture::prepare(double R, int Ri, bool outline) {
    if (R == R_ && Ri == Ri_ && outline == outline_) return;
    R_ = R;
    Ri_ = Ri;
    outline_ = outline;
    runs_.clear();
    auto half = [](double rr, double dy) {
        const double q = rr - dy * dy;
        return q > 0 ? static_cast<int>(std::sqrt(q) + 0.5) : 0;
    };
    const double inner = std::max(R - 1, 0.0);
    for (int j = -Ri; j < Ri; j++) {
        const int k = std::min(half(R * R, j + 0.5), Ri);
        if (k == 0) continue;
        if (!outline) {
            runs_.push_back({j, -k, k});
            continue;
        }
        const int kin = half(inner * inner, j + 0.5);  // pixels inside the rim
        if (kin == 0) {
            runs_.push_back({j, -k, k});
        } else {
            runs_.push_back({j, -k, -kin});
            runs_.push_back({j, kin, k});
        }
    }
}

void DiskPicture::disk(int cx, int cy, double R, int Ri, bool outline) {
    prepare(R, Ri, outline);
    for (const run_s& run : runs_) span(cy + run.dy, cx + run.from, cx + run.to);
}

void DiskPicture::show(int X, int Y) const { fl_draw_image(rgb_.data(), X, Y, w_, h_, 3, 0); }

}  // namespace partikum
