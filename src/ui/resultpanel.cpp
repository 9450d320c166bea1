// Drawing of the result panel (see resultpanel.h). The numbers come from the
// block evaluation of the measurement layer; this file only lays them out.
#include "ui/resultpanel.h"

#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "measure/graphs.h"
#include "measure/measure.h"
#include "model/frontend.h"
#include "model/state.h"
#include "prepare/colors.h"

namespace partikum {

namespace {

constexpr int GW = NRING;  // graph width: one column per block or bin

Fl_Color blue() { return fl_rgb_color(0, 114, 178); }
Fl_Color vermilion() { return fl_rgb_color(213, 94, 0); }

// Everything one picture needs: the evaluated block, the convergence history
// as it stood then, and the state the block was evaluated in, so that a
// redraw between blocks repeats the same picture.
struct picture_s {
    bool valid = false;
    blockresult_s b;
    bool ring_ready;      // the convergence graph is not restarting
    double ring[NRING];   // its values, oldest first (<= -8e99: empty)
    double vmin, vmax;    // its vertical range
    double stdev;         // of its values
    int bc, Show, shownbrs, rec;
    int showspeeds;       // the Speed colour mode: its scale is shown
    double speedscale;
    double dt, dtfixed, nbr;
} pic;

// Range of the convergence graph of the previous block: the graph widens at
// once and narrows by 10 % of the difference per block.
double lmin = 0, lmax = 0;

// Steps 3 and 4 of the convergence graph: statistics of the filled slots
// and the vertical range with its memory.
void convergence_range() {
    pic.ring_ready = itot <= 428;
    if (!pic.ring_ready) return;
    for (int i = 0; i < NRING; i++) pic.ring[i] = etot[(itot + i) % NRING];
    double e0 = 0;  // first filled slot in slot order: shift for accuracy
    for (double v : etot)
        if (v > -8e99) {
            e0 = v;
            break;
        }
    int n = 0;
    double s1 = 0, s2 = 0, vmin = 1e99, vmax = -1e99;
    for (double v : etot) {
        if (!(v > -8e99)) continue;
        n++;
        s1 += v - e0;
        s2 += (v - e0) * (v - e0);
        vmin = std::fmin(vmin, v);
        vmax = std::fmax(vmax, v);
    }
    if (justreset) {
        justreset = 0;
    } else {
        if (lmin < vmin) vmin = 0.1 * vmin + 0.9 * lmin;
        if (lmax > vmax) vmax = 0.1 * vmax + 0.9 * lmax;
    }
    lmin = vmin;
    lmax = vmax;
    pic.vmin = vmin;
    pic.vmax = vmax;
    // rounding may leave a tiny negative variance for nearly constant values
    pic.stdev = n > 1 ? std::sqrt(std::fmax(0.0, (s2 - s1 * s1 / n) / (n - 1))) : 0;
}

void take_picture() {
    pic.valid = true;
    pic.b = lastblock;
    pic.bc = bc;
    pic.Show = Show;
    pic.shownbrs = shownbrs;
    pic.showspeeds = showspeeds;
    pic.speedscale = speedscale;
    pic.rec = recording();
    pic.dt = dt;
    pic.dtfixed = dtfixed;
    pic.nbr = ss.nbr;
    if (Show >= showEnergy && Show <= showIntMotion && lastblock.graphlabel) convergence_range();
}

// Deletes n characters at p (inside a NUL-terminated string).
void erase(char* p, size_t n) { std::memmove(p, p + n, std::strlen(p + n) + 1); }

// Deletes the k-th character (from 0) of the first occurrence of `pat`.
void erase_in_first(char* s, const char* pat, size_t k) {
    if (char* p = std::strstr(s, pat)) erase(p + k, 1);
}

bool fits(const char* s) { return fe_width(s, 16) < 466; }

void text(const char* s, int x, int y) { fl_draw(s, x, y); }

// A text rotated by 90 degrees (reading upwards), starting at (x, y).
void vtext(const char* s, int x, int y) { fl_draw(90, s, x, y); }

// ---- text lines ------------------------------------------------------------

// The trailing mark of a quantity whose corrected error is much larger than
// its block error (blocks correlated: the quoted error would be too small).
const char* mark(unsigned bit) { return pic.b.marks & bit ? "*" : ""; }

void draw_text(int x, int y) {
    const blockresult_s& b = pic.b;
    char buf[64];
    const int m = b.method;
    const bool npt = isNPT(m);
    fl_font(FL_HELVETICA, 16);
    fl_color(blue());

    const char* arrow = pic.dtfixed == 0 ? "->" : "=";  // automatic or fixed time step
    if (m == MC_NPT)
        std::snprintf(buf, sizeof buf, "Tbag=%5.3f%s  acc.r.=%.4f (V %.4f)  \xcf\x81=N/<V>=%.4f",
                      b.Tbag, mark(MARK_T), b.acc, b.accV, b.rho);
    else if (isMC(m))
        std::snprintf(buf, sizeof buf, "Tbag=%5.3f%s  acc.r.=%5.3f", b.Tbag, mark(MARK_T), b.acc);
    else if (npt)
        std::snprintf(buf, sizeof buf, "Tkin=%5.3f%s  dt%s%5.4f  \xcf\x81=N/<V>=%.4f", b.T, mark(MARK_T), arrow,
                      pic.dt, b.rho);
    else
        std::snprintf(buf, sizeof buf, "Tkin=%5.3f%s  dt%s%5.4f", b.T, mark(MARK_T), arrow, pic.dt);
    shorten(buf);
    text(buf, x + 6, y + 18);

    if (pic.rec) {  // blocks recorded so far
        std::snprintf(buf, sizeof buf, "n=%d", b.n);
        text(buf, x + 475 - static_cast<int>(fl_width(buf)), y + 18);
    }

    int base = y + 38;
    auto line = [&](bool shortened) {
        if (shortened) shorten(buf);
        text(buf, x + 6, base);
        base += 20;
    };
    const double gamma = b.gamma / 2;  // surface tension: L (Pyy - Pxx) / 2
    if (pic.Show != showYprofile) {
        std::snprintf(buf, sizeof buf, "V=%.4g%s  Pvir=%.4g%s  Z=%.4g%s", b.V, mark(MARK_V), b.Pvir, mark(MARK_PVIR),
                      b.Zshown, mark(MARK_Z));
        line(true);
    }
    if (pic.Show == showQuantities) {
        if (pic.bc == BC_BOX) {
            std::snprintf(buf, sizeof buf, "P(left wall)=%.4g%s", b.Pleft, mark(MARK_PLEFT));
            line(false);
            std::snprintf(buf, sizeof buf, "P(right wall)=%g%s", b.Pright, mark(MARK_PRIGHT));
            line(false);
        }
        if (pic.bc == BC_BOX || pic.bc == BC_SLIT) {
            std::snprintf(buf, sizeof buf, "P(top wall)=%.4g%s", b.Ptop, mark(MARK_PTOP));
            line(false);
            std::snprintf(buf, sizeof buf, "P(bottom wall)=%g%s", b.Pbottom, mark(MARK_PBOTTOM));
            line(false);
        }
        std::snprintf(buf, sizeof buf, "Pxx=%6.3g%s  Pyy=%.3g%s  \xce\xb3=%.3g%s", b.Pxx, mark(MARK_PXX), b.Pyy,
                      mark(MARK_PYY), gamma, mark(MARK_GAMMA));
        line(true);
    }
    if (pic.Show == showYprofile) {
        std::snprintf(buf, sizeof buf, "Pxx=%.3g%s  Pyy=%.3g%s  \xce\xb3=%.3f%s", b.Pxx, mark(MARK_PXX), b.Pyy,
                      mark(MARK_PYY), gamma, mark(MARK_GAMMA));
        line(true);
    }
    const int E = base;  // baseline of the energy line
    if (std::fabs(b.mom) > 1e-9)
        std::snprintf(buf, sizeof buf, "Etot=%g%s  Epot=%g%s  p=%.4f", b.Etot, mark(MARK_ETOT), b.Epot,
                      mark(MARK_EPOT), b.mom);
    else
        std::snprintf(buf, sizeof buf, "Etot=%g%s  Epot=%g%s", b.Etot, mark(MARK_ETOT), b.Epot, mark(MARK_EPOT));
    line(false);

    if (pic.showspeeds && !pic.shownbrs) {
        // colour scale of the Speed mode: 0 ... speedscale
        fl_color(FL_BLACK);
        text("speed:", x + 6, E + 24);
        for (int k = 0; k < 224; k++) {
            fl_color(static_cast<Fl_Color>(speedcolor(pic.speedscale * k / 223.0)));
            fl_line(x + 92 + k, E + 8, x + 92 + k, E + 28);
        }
        fl_color(FL_BLACK);
        text("0", x + 80, E + 24);
        std::snprintf(buf, sizeof buf, "%.3g", pic.speedscale);
        text(buf, x + 322, E + 24);
    } else if (!pic.shownbrs) {
        if (m == MC_NPT) {
            std::snprintf(buf, sizeof buf, "H=%g%s acc.r.(V)=%.2f", b.H, mark(MARK_H), b.accV);
            line(true);
        } else if (npt) {
            std::snprintf(buf, sizeof buf, "H=%g%s", b.H, mark(MARK_H));
            line(true);
        }
    } else {
        // colour code of the neighbour colouring: 0 ... 6 and 7 or more
        fl_color(FL_BLACK);
        text("neighbors:", x + 6, E + 24);
        for (int k = 0; k < 8; k++) {
            fl_color(static_cast<Fl_Color>(nbrcol[k]));
            fl_pie(x + 92 + 28 * k, E + 6, 24, 24, 0, 360);
        }
        fl_color(FL_WHITE);
        for (int k = 0; k < 7; k++) {
            const char digit[2] = {static_cast<char>('0' + k), 0};
            text(digit, x + 99 + 28 * k, E + 24);
        }
        fl_color(FL_BLACK);
        text("7+", x + 290, E + 24);
    }
}

// ---- convergence graph -----------------------------------------------------

void draw_convergence(int x, int y) {
    const char* label = pic.b.graphlabel;
    const int gx = x + 41, gy = y + 106;
    const char* name = Showinfo[pic.Show];
    char buf[64];
    if (!label) {
        fl_color(vermilion());
        text(name, x + 21, y + 126);
        text("is not available", x + 21, y + 146);
        return;
    }
    if (!pic.ring_ready) return;  // restart under way

    const double vmin = pic.vmin, vmax = pic.vmax, R = vmax - vmin;
    fl_color(FL_BLACK);
    std::snprintf(buf, sizeof buf, "%.6g", vmax);
    text(buf, x + 11, y + 101);
    std::snprintf(buf, sizeof buf, "%.6g", vmin);
    text(buf, x + 11, y + 226);
    std::snprintf(buf, sizeof buf, R < 1e-9 ? "max-min=%.2g" : R >= 0.01 ? "max-min=%.4g" : "max-min=%.3g", R);
    text(buf, x + 141, y + 226);
    vtext(label, x + 23, y + 159 + static_cast<int>(fl_width(label) / 2));

    if (!(vmax > vmin)) {
        fl_color(vermilion());
        text(name, gx, y + 146);
        text("nothing to show \xe2\x80\x93 zero range", gx, y + 166);
        return;
    }
    std::snprintf(buf, sizeof buf, "stdev=%.3g", pic.stdev);
    text(buf, x + 141, y + 101);

    fl_color(0, 120, 0);
    fl_line_style(FL_SOLID);
    fl_rect(gx, gy, GW, 102);
    if (!std::isfinite(R)) {  // a blown-up run: nothing sensible to scale
        fl_line_style(0);
        return;
    }

    // grid: lines at whole multiples of a power-of-two step, and halfway
    // between in a shade that fades as the range approaches the next power
    const double s = 102 / R;
    const double l2 = std::log2(R);
    const double ex = std::floor(l2);
    const double step = std::pow(2.0, ex - 1.5);
    const int G = static_cast<int>(220 - 100 * (l2 - ex));
    const double v0 = std::floor(vmin / step) * step;
    for (int k = 0; k < 64; k++) {
        const double v = v0 + k * step / 2;
        if (!(v <= vmax)) break;
        if (v < vmin) continue;
        if (k % 2 == 0)
            fl_color(0, 220, 0);
        else
            fl_color(0, static_cast<unsigned char>(G), 0);
        const int py = gy + static_cast<int>(102.5 - (v - vmin) * s);
        fl_line(gx, py, x + 470, py);
    }

    // history as a filled area, oldest block at the left
    fl_color(255, 240, 128);
    for (int i = 0; i < GW; i++) {
        const double v = pic.ring[i];
        if (!(v > -8e99)) continue;  // empty slot
        fl_line(gx + i, gy + static_cast<int>(102.5 - (v - vmin) * s), gx + i, y + 208);
    }
    fl_line_style(0);
}

// ---- distribution graphs ---------------------------------------------------

// One bar of a distribution graph: from the value's height down to the
// bottom; a value above the top fills the column in the overflow colour.
void bar(int x, int y, int k, int h, Fl_Color c, Fl_Color over) {
    const int gx = x + 41, gy = y + 106;
    if (h < 0) {
        fl_color(over);
        fl_line(gx + k, gy, gx + k, y + 206);
    } else {
        fl_color(c);
        fl_line(gx + k, gy + h, gx + k, y + 206);
    }
}

int height(double v) { return static_cast<int>(100.5 - 100 * v); }  // v in units of the top

// Bars of the distribution, with full-height marks in the grid columns;
// `own` decides whether a grid column shows its own bar, `gridh` its height.
template <class Own, class GridH>
void draw_bars(int x, int y, const int* grid, int ngrid, Own own, GridH gridh) {
    const blockresult_s& b = pic.b;
    const double top = b.top > 0 ? b.top : 1;
    bool isgrid[GW] = {};
    for (int i = 0; i < ngrid; i++) isgrid[grid[i]] = true;
    const Fl_Color yellow = fl_rgb_color(255, 240, 128), over = fl_rgb_color(255, 200, 0);
    for (int k = 1; k < GW; k++)
        if (!isgrid[k]) bar(x, y, k, height(b.bar[k] / top), yellow, over);
    const int gx = x + 41, gy = y + 106;
    for (int i = 0; i < ngrid; i++) {
        const int k = grid[i];
        fl_color(0, 158, 115);
        fl_line(gx + k, gy, gx + k, y + 206);
        const int h = gridh(b.bar[k] / top);
        if (own(h)) bar(x, y, k, h, FL_DARK_YELLOW, fl_rgb_color(200, 180, 0));
    }
}

void graph_frame(int x, int y) {
    fl_color(FL_DARK_GREEN);
    fl_rectf(x + 41, y + 106, GW, 100);
}

// The graph's title, drawn after its data on a plate of the background
// colour, so that high bars never hide it.
void graph_title(int x, int y, const char* title, int tx) {
    int tw = 0, th = 0;
    fl_measure(title, tw, th, 0);
    fl_color(FL_DARK_GREEN);
    fl_rectf(tx - 4, y + 110, std::min(tw + 8, x + 41 + GW - (tx - 4)), 21);
    fl_color(FL_WHITE);
    text(title, tx, y + 126);
}

void draw_rdf(int x, int y) {
    char buf[8];
    fl_color(FL_BLACK);
    vtext("g(r)", x + 18, y + 176);
    for (int i = 0; i <= 8; i++) {
        std::snprintf(buf, sizeof buf, "%d", i);
        text(buf, x + 36 + 50 * i, y + 221);
    }
    if (pic.shownbrs)
        text("neighbor limit", x + 113, y + 236);
    else
        text("rmin", x + 95, y + 236);
    text("r", x + 261, y + 231);
    text("0", x + 28, y + 213);
    text("max", x + 4, y + 115);

    graph_frame(x, y);
    int grid[17];
    int ng = 0;
    grid[ng++] = 0;
    for (int i = 1; i <= 8; i++) {  // r = 1 ... 8 at bin width 0.02
        grid[ng++] = 50 * i - 1;
        grid[ng++] = 50 * i;
    }
    draw_bars(x, y, grid, ng, [](int h) { return h < 100; }, height);
    graph_title(x, y, "RDF", x + 46);

    // the neighbour distance (or the usual first minimum r = 1.19)
    const int m = pic.shownbrs ? static_cast<int>(pic.nbr * 50 + 0.5) : 59;
    if (m >= 0 && m < GW) {
        const int gx = x + 41, gy = y + 106;
        const double top = pic.b.top > 0 ? pic.b.top : 1;
        fl_color(0, 158, 115);
        fl_line(gx + m, gy, gx + m, y + 206);
        fl_color(FL_DARK_YELLOW);
        fl_line(gx + m, gy + height(pic.b.bar[m] / top), gx + m, y + 223);
    }
}

void draw_yprofile(int x, int y) {
    char buf[16];
    fl_color(FL_BLACK);
    vtext("\xcf\x81(y)", x + 18, y + 181);
    text("0", x + 28, y + 213);
    text("0", x + 38, y + 221);
    text("L/2", x + 245, y + 221);
    text("L", x + 464, y + 221);
    text("y", x + 357, y + 231);
    std::snprintf(buf, sizeof buf, "%3.1f", pic.b.top);
    text(buf, x + 13, y + 114);

    graph_frame(x, y);
    const int grid[] = {0, 213, 214, 427, 428};  // y = 0, L/2, L
    draw_bars(x, y, grid, 5, [](int) { return true; }, height);
    graph_title(x, y, "Vertical density profile", x + 46);
}

void draw_rprofile(int x, int y, bool cavity) {
    fl_color(FL_BLACK);
    vtext("\xcf\x81(r)", x + 18, y + 181);
    text("0", x + 28, y + 214);
    text("1", x + 28, y + 114);
    text("0", x + 38, y + 221);
    text("L/4", x + 245, y + 221);
    text("L/2", x + 455, y + 221);
    text("r", x + 357, y + 231);

    graph_frame(x, y);
    const int grid[] = {0, 213, 214, 427, 428};  // r = 0, L/4, L/2
    draw_bars(x, y, grid, 5, [](int) { return true; },
              [](double v) { return static_cast<int>(101 - 100 * v); });
    if (cavity)
        graph_title(x, y, "Cavity radial density profile", x + 46);
    else
        graph_title(x, y, "Droplet radial density profile", x + 236);
}

// The speed histogram as bars and the 2D Maxwell-Boltzmann density at the
// kinetic temperature of the block as a curve over them.
void draw_speed(int x, int y) {
    const blockresult_s& b = pic.b;
    char buf[48];
    fl_color(FL_BLACK);
    vtext("P(v)", x + 18, y + 176);
    text("0", x + 28, y + 213);
    const int step = b.dv > 0.03 ? 4 : b.dv > 0.015 ? 2 : 1;  // speed between labels
    int grid[12];
    int ng = 0;
    for (int i = 0; ng < 12; i++) {
        const int k = static_cast<int>(i * step / b.dv + 0.5);
        if (k >= GW) break;
        grid[ng++] = k;
        std::snprintf(buf, sizeof buf, "%d", i * step);
        text(buf, x + 38 + k, y + 221);
    }
    text("v", x + 357, y + 231);
    std::snprintf(buf, sizeof buf, "%.3g", b.top);
    text(buf, x + 4, y + 115);
    graph_frame(x, y);
    draw_bars(x, y, grid, ng, [](int) { return true; }, height);
    graph_title(x, y, "Speed distribution", x + 236);
    const int gx = x + 41;
    const double top = b.top > 0 ? b.top : 1;
    fl_color(vermilion());
    fl_line_style(FL_SOLID, 2);
    for (int k = 1; k < GW; k++)
        fl_line(gx + k - 1, y + 106 + height(b.curve[k - 1] / top), gx + k, y + 106 + height(b.curve[k] / top));
    fl_line_style(0);
    std::snprintf(buf, sizeof buf, "Maxwell\xe2\x80\x93" "Boltzmann T=%.3f", b.Tcurve);
    fl_color(FL_WHITE);
    text(buf, x + 236, y + 146);
}

// The speed distribution needs velocities: none under Monte Carlo.
void draw_speed_unavailable(int x, int y) {
    fl_color(vermilion());
    text(Showinfo[showSpeed], x + 21, y + 126);
    text("is not available (Monte Carlo has no velocities)", x + 21, y + 146);
}

}  // namespace

void shorten(char* s) {
    for (int pass = 0; pass < 8; pass++) {
        if (fits(s)) return;
        if (char* p = std::strstr(s, "N/<V>=")) erase(p, 6);
        if (char* p = std::strstr(s, "acc.r.")) erase(p + 1, 2);
        if (fits(s)) return;
        erase_in_first(s, "Tbag", 2);
        erase_in_first(s, "  ", 1);
        erase_in_first(s, "e-0", 2);
        erase_in_first(s, "e+0", 2);
        erase_in_first(s, "=-0.", 2);
        erase_in_first(s, "=0.", 1);
    }
}

ResultPanel::ResultPanel(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {
    box(FL_UP_BOX);
    color(FL_WHITE);
}

void ResultPanel::draw() {
    if (evaluate_block()) take_picture();
    // Between blocks the last picture is drawn again, so that an expose of
    // the window (or a widget shown or hidden beside the panel) does not
    // leave the panel blank.
    Fl_Box::draw();
    if (!pic.valid) return;
    const int x = this->x(), y = this->y();
    fl_push_clip(x, y, w(), h());
    draw_text(x, y);
    fl_color(blue());
    if (h() >= 181) {
        if (pic.Show >= showEnergy && pic.Show <= showIntMotion)
            draw_convergence(x, y);
        else if (pic.Show == showRDF && pic.b.nbars == NRING)
            draw_rdf(x, y);
        else if (pic.Show == showYprofile && pic.b.nbars == NRING)
            draw_yprofile(x, y);
        else if ((pic.Show == showRprofile || pic.Show == showCprofile) && pic.b.nbars == NRING)
            draw_rprofile(x, y, pic.Show == showCprofile);
        else if (pic.Show == showSpeed && pic.b.nbars == NRING)
            draw_speed(x, y);
        else if (pic.Show == showSpeed)
            draw_speed_unavailable(x, y);
    }
    fl_pop_clip();
}

}  // namespace partikum
