// The result panel's picture (see resultmodel.h). The numbers come from the
// block evaluation of the measurement layer; this file lays them out.
#include "app/resultmodel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "measure/graphs.h"
#include "measure/measure.h"
#include "model/frontend.h"
#include "model/state.h"
#include "prepare/colors.h"

namespace partikum::app {

namespace {

constexpr int GW = NRING;  // graph width: one column per block or bin
constexpr int BLACK = COL_BLACK, WHITE = COL_WHITE, DARK_GREEN = 60, DARK_YELLOW = 76;
constexpr int BLUE = COL_BLUE, VERMILION = COL_VERMILION;
constexpr int YELLOW = rgbcolor(255, 240, 128), OVER = rgbcolor(255, 200, 0), GRID = rgbcolor(0, 158, 115);
constexpr int GRID_OVER = rgbcolor(200, 180, 0);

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
    std::vector<double> ideal;  // vertical profile: the ideal gas's (ideal_gas_profile)
} pic;

// Range of the convergence graph of the previous block: the graph widens at
// once and narrows by 10 % of the difference per block.
double lmin = 0, lmax = 0;

result_model_s model;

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
    pic.ideal.clear();
    if (Show == showYprofile && lastblock.nbars == NRING) pic.ideal = ideal_gas_profile(lastblock.N, lastblock.L, lastblock.T);
}

// Deletes n characters at p (inside a NUL-terminated string).
void erase(char* p, size_t n) { std::memmove(p, p + n, std::strlen(p + n) + 1); }

// Deletes the k-th character (from 0) of the first occurrence of `pat`.
void erase_in_first(char* s, const char* pat, size_t k) {
    if (char* p = std::strstr(s, pat)) erase(p + k, 1);
}

bool fits(const char* s) { return fe_width(s, 16) < 466; }
int width(const char* s) { return static_cast<int>(fe_width(s, 16)); }

// ---- the pen that writes the display list ----------------------------------

struct pen_s {
    int colour = BLACK, role = ROLE_TEXT, width = 0;
    void set(int c, int r) {
        colour = c;
        role = r;
    }
    void op(int kind, int x, int y, int a, int b, const char* text = nullptr) {
        model.ops.push_back(result_op_s{kind, x, y, a, b, colour, role, width, text ? text : ""});
    }
    void text(const char* s, int x, int y) { op(OP_TEXT, x, y, 0, 0, s); }
    void vtext(const char* s, int x, int y) { op(OP_VTEXT, x, y, 0, 0, s); }
    void line(int x0, int y0, int x1, int y1) { op(OP_LINE, x0, y0, x1, y1); }
} pen;

// ---- text lines ------------------------------------------------------------

// The trailing mark of a quantity whose corrected error is much larger than
// its block error (blocks correlated: the quoted error would be too small).
const char* mark(unsigned bit) { return pic.b.marks & bit ? "*" : ""; }

void layout_text() {
    const blockresult_s& b = pic.b;
    char buf[64];
    const int m = b.method;
    const bool npt = isNPT(m);
    pen.set(BLUE, ROLE_VALUES);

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
    pen.text(buf, 6, 18);
    model.lines.push_back(buf);

    if (pic.rec) {  // blocks recorded so far
        std::snprintf(buf, sizeof buf, "n=%d", b.n);
        pen.text(buf, 475 - width(buf), 18);
    }

    int base = 38;
    auto line = [&](bool shortened) {
        if (shortened) shorten(buf);
        pen.text(buf, 6, base);
        model.lines.push_back(buf);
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
        pen.set(BLACK, ROLE_LABEL);
        pen.text("speed:", 6, E + 24);
        for (int k = 0; k < 224; k++) {
            pen.set(speedcolor(pic.speedscale * k / 223.0), ROLE_LEGEND);
            pen.line(92 + k, E + 8, 92 + k, E + 28);
        }
        pen.set(BLACK, ROLE_LABEL);
        pen.text("0", 80, E + 24);
        std::snprintf(buf, sizeof buf, "%.3g", pic.speedscale);
        pen.text(buf, 322, E + 24);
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
        pen.set(BLACK, ROLE_LABEL);
        pen.text("neighbors:", 6, E + 24);
        for (int k = 0; k < 8; k++) {
            pen.set(nbrcol[k], ROLE_LEGEND);
            pen.op(OP_DISK, 92 + 28 * k, E + 6, 24, 24);
        }
        pen.set(WHITE, ROLE_TITLE);
        for (int k = 0; k < 7; k++) {
            const char digit[2] = {static_cast<char>('0' + k), 0};
            pen.text(digit, 99 + 28 * k, E + 24);
        }
        pen.set(BLACK, ROLE_LABEL);
        pen.text("7+", 290, E + 24);
    }
}

// ---- convergence graph -----------------------------------------------------

void notice(int x, int y, const char* name, const char* what) {
    pen.set(VERMILION, ROLE_NOTICE);
    pen.text(name, x, y);
    pen.text(what, x, y + 20);
    model.notice = std::string(name) + " " + what;
}

void layout_convergence() {
    const char* label = pic.b.graphlabel;
    const int gx = 41, gy = 106;
    const char* name = Showinfo[pic.Show];
    char buf[64];
    if (!label) {
        notice(21, 126, name, "is not available");
        return;
    }
    if (!pic.ring_ready) return;  // restart under way
    model.title = name;
    model.ylabel = label;
    model.history.assign(pic.ring, pic.ring + NRING);
    model.vmin = pic.vmin;
    model.vmax = pic.vmax;
    model.stdev = pic.stdev;

    const double vmin = pic.vmin, vmax = pic.vmax, R = vmax - vmin;
    pen.set(BLACK, ROLE_LABEL);
    std::snprintf(buf, sizeof buf, "%.6g", vmax);
    pen.text(buf, 11, 101);
    std::snprintf(buf, sizeof buf, "%.6g", vmin);
    pen.text(buf, 11, 226);
    std::snprintf(buf, sizeof buf, R < 1e-9 ? "max-min=%.2g" : R >= 0.01 ? "max-min=%.4g" : "max-min=%.3g", R);
    pen.text(buf, 141, 226);
    pen.vtext(label, 23, 159 + static_cast<int>(fe_width(label, 16) / 2));

    if (!(vmax > vmin)) {
        notice(gx, 146, name, "nothing to show \xe2\x80\x93 zero range");
        return;
    }
    std::snprintf(buf, sizeof buf, "stdev=%.3g", pic.stdev);
    pen.text(buf, 141, 101);

    pen.set(rgbcolor(0, 120, 0), ROLE_FRAME);
    pen.op(OP_RECT, gx, gy, GW, 102);
    if (!std::isfinite(R)) return;  // a blown-up run: nothing sensible to scale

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
        pen.set(k % 2 == 0 ? rgbcolor(0, 220, 0) : rgbcolor(0, static_cast<unsigned char>(G), 0), ROLE_FRAME);
        const int py = gy + static_cast<int>(102.5 - (v - vmin) * s);
        pen.line(gx, py, 470, py);
    }

    // history as a filled area, oldest block at the left
    pen.set(YELLOW, ROLE_BAR);
    for (int i = 0; i < GW; i++) {
        const double v = pic.ring[i];
        if (!(v > -8e99)) continue;  // empty slot
        pen.line(gx + i, gy + static_cast<int>(102.5 - (v - vmin) * s), gx + i, 208);
    }
}

// ---- distribution graphs ---------------------------------------------------

// One bar of a distribution graph: from the value's height down to the
// bottom; a value above the top fills the column in the overflow colour.
void bar(int k, int h, int c, int over, int role) {
    const int gx = 41, gy = 106;
    if (h < 0) {
        pen.set(over, role);
        pen.line(gx + k, gy, gx + k, 206);
    } else {
        pen.set(c, role);
        pen.line(gx + k, gy + h, gx + k, 206);
    }
}

int height(double v) { return static_cast<int>(100.5 - 100 * v); }  // v in units of the top

// Bars of the distribution, with full-height marks in the grid columns;
// `own` decides whether a grid column shows its own bar, `gridh` its height.
template <class Own, class GridH>
void layout_bars(const int* grid, int ngrid, Own own, GridH gridh) {
    const blockresult_s& b = pic.b;
    const double top = b.top > 0 ? b.top : 1;
    model.bars.assign(b.bar, b.bar + NRING);
    model.top = top;
    bool isgrid[GW] = {};
    for (int i = 0; i < ngrid; i++) isgrid[grid[i]] = true;
    for (int k = 1; k < GW; k++)
        if (!isgrid[k]) bar(k, height(b.bar[k] / top), YELLOW, OVER, ROLE_BAR);
    const int gx = 41, gy = 106;
    for (int i = 0; i < ngrid; i++) {
        const int k = grid[i];
        pen.set(GRID, ROLE_GRID);
        pen.line(gx + k, gy, gx + k, 206);
        const int h = gridh(b.bar[k] / top);
        if (own(h)) bar(k, h, DARK_YELLOW, GRID_OVER, ROLE_GRID_BAR);
    }
}

void graph_frame() {
    pen.set(DARK_GREEN, ROLE_GRAPH);
    pen.op(OP_FILL, 41, 106, GW, 100);
}

// The graph's title, laid out after its data on a plate of the background
// colour, so that high bars never hide it.
void graph_title(const char* title, int tx) {
    const int tw = static_cast<int>(std::ceil(fe_width(title, 16)));
    pen.set(DARK_GREEN, ROLE_GRAPH);
    pen.op(OP_FILL, tx - 4, 110, std::min(tw + 8, 41 + GW - (tx - 4)), 21);
    pen.set(WHITE, ROLE_TITLE);
    pen.text(title, tx, 126);
    model.title = title;
}

void layout_rdf() {
    char buf[8];
    pen.set(BLACK, ROLE_LABEL);
    pen.vtext("g(r)", 18, 176);
    model.ylabel = "g(r)";
    for (int i = 0; i <= 8; i++) {
        std::snprintf(buf, sizeof buf, "%d", i);
        pen.text(buf, 36 + 50 * i, 221);
        model.xticks.push_back({50 * i, buf});
    }
    model.xlabel = "r";
    if (pic.shownbrs) pen.text("neighbor limit", 113, 236);
    else pen.text("rmin", 95, 236);
    pen.text("r", 261, 231);
    pen.text("0", 28, 213);
    pen.text("max", 4, 115);

    graph_frame();
    int grid[17];
    int ng = 0;
    grid[ng++] = 0;
    for (int i = 1; i <= 8; i++) {  // r = 1 ... 8 at bin width 0.02
        grid[ng++] = 50 * i - 1;
        grid[ng++] = 50 * i;
    }
    layout_bars(grid, ng, [](int h) { return h < 100; }, height);
    graph_title("RDF", 46);

    // the neighbour distance (or the usual first minimum r = 1.19)
    const int m = pic.shownbrs ? static_cast<int>(pic.nbr * 50 + 0.5) : 59;
    if (m >= 0 && m < GW) {
        const int gx = 41, gy = 106;
        const double top = pic.b.top > 0 ? pic.b.top : 1;
        pen.set(GRID, ROLE_GRID);
        pen.line(gx + m, gy, gx + m, 206);
        pen.set(DARK_YELLOW, ROLE_GRID_BAR);
        pen.line(gx + m, gy + height(pic.b.bar[m] / top), gx + m, 223);
    }
}

void layout_yprofile() {
    char buf[48];
    pen.set(BLACK, ROLE_LABEL);
    pen.vtext("\xcf\x81(y)", 18, 181);
    model.ylabel = "\xcf\x81(y)";
    pen.text("0", 28, 213);
    pen.text("0", 38, 221);
    pen.text("L/2", 245, 221);
    pen.text("L", 464, 221);
    pen.text("y", 357, 231);
    model.xticks = {{0, "0"}, {214, "L/2"}, {428, "L"}};
    model.xlabel = "y";
    std::snprintf(buf, sizeof buf, "%3.1f", pic.b.top);
    pen.text(buf, 13, 114);

    graph_frame();
    const int grid[] = {0, 213, 214, 427, 428};  // y = 0, L/2, L
    layout_bars(grid, 5, [](int) { return true; }, height);
    graph_title("Vertical density profile", 46);
    if (pic.ideal.size() == static_cast<size_t>(GW)) {
        // the ideal gas in the same field, kept inside the graph (an
        // attractive wall gathers it far above the top)
        const double top = pic.b.top > 0 ? pic.b.top : 1;
        auto at = [&](int k) { return 106 + std::min(100, std::max(0, height(pic.ideal[k] / top))); };
        pen.set(VERMILION, ROLE_REFERENCE);
        pen.width = 2;
        for (int k = 1; k < GW; k++) pen.line(40 + k, at(k - 1), 41 + k, at(k));
        pen.width = 0;
        model.reference = pic.ideal;
        std::snprintf(buf, sizeof buf, "ideal gas T=%.3f", pic.b.T);
        model.reference_label = buf;
        pen.set(WHITE, ROLE_TITLE);
        pen.text(buf, 46, 146);
    }
}

void layout_rprofile(bool cavity) {
    pen.set(BLACK, ROLE_LABEL);
    pen.vtext("\xcf\x81(r)", 18, 181);
    model.ylabel = "\xcf\x81(r)";
    pen.text("0", 28, 214);
    pen.text("1", 28, 114);
    pen.text("0", 38, 221);
    pen.text("L/4", 245, 221);
    pen.text("L/2", 455, 221);
    pen.text("r", 357, 231);
    model.xticks = {{0, "0"}, {214, "L/4"}, {428, "L/2"}};
    model.xlabel = "r";

    graph_frame();
    const int grid[] = {0, 213, 214, 427, 428};  // r = 0, L/4, L/2
    layout_bars(grid, 5, [](int) { return true; }, [](double v) { return static_cast<int>(101 - 100 * v); });
    if (cavity) graph_title("Cavity radial density profile", 46);
    else graph_title("Droplet radial density profile", 236);
}

// The speed histogram as bars and the 2D Maxwell-Boltzmann density at the
// kinetic temperature of the block as a curve over them.
void layout_speed() {
    const blockresult_s& b = pic.b;
    char buf[48];
    pen.set(BLACK, ROLE_LABEL);
    pen.vtext("P(v)", 18, 176);
    model.ylabel = "P(v)";
    pen.text("0", 28, 213);
    const int step = b.dv > 0.03 ? 4 : b.dv > 0.015 ? 2 : 1;  // speed between labels
    int grid[12];
    int ng = 0;
    for (int i = 0; ng < 12; i++) {
        const int k = static_cast<int>(i * step / b.dv + 0.5);
        if (k >= GW) break;
        grid[ng++] = k;
        std::snprintf(buf, sizeof buf, "%d", i * step);
        pen.text(buf, 38 + k, 221);
        model.xticks.push_back({k, buf});
    }
    pen.text("v", 357, 231);
    model.xlabel = "v";
    std::snprintf(buf, sizeof buf, "%.3g", b.top);
    pen.text(buf, 4, 115);
    graph_frame();
    layout_bars(grid, ng, [](int) { return true; }, height);
    graph_title("Speed distribution", 236);
    const int gx = 41;
    const double top = b.top > 0 ? b.top : 1;
    pen.set(VERMILION, ROLE_REFERENCE);
    pen.width = 2;
    for (int k = 1; k < GW; k++)
        pen.line(gx + k - 1, 106 + height(b.curve[k - 1] / top), gx + k, 106 + height(b.curve[k] / top));
    pen.width = 0;
    model.reference.assign(b.curve, b.curve + NRING);
    model.bin_width = b.dv;
    std::snprintf(buf, sizeof buf, "Maxwell\xe2\x80\x93" "Boltzmann T=%.3f", b.Tcurve);
    model.reference_label = buf;
    pen.set(WHITE, ROLE_TITLE);
    pen.text(buf, 236, 146);
}

void layout(int w, int h) {
    model.ops.clear();
    model.lines.clear();
    model.title.clear();
    model.ylabel.clear();
    model.xlabel.clear();
    model.xticks.clear();
    model.notice.clear();
    model.history.clear();
    model.bars.clear();
    model.reference.clear();
    model.reference_label.clear();
    model.top = model.vmin = model.vmax = model.stdev = model.bin_width = 0;
    model.w = w;
    model.h = h;
    model.valid = pic.valid;
    model.show = pic.Show;
    if (!pic.valid) return;
    pen = pen_s();
    layout_text();
    pen.set(BLUE, ROLE_VALUES);
    if (h < 181) return;  // a low panel shows only the text
    if (pic.Show >= showEnergy && pic.Show <= showIntMotion)
        layout_convergence();
    else if (pic.Show == showRDF && pic.b.nbars == NRING)
        layout_rdf();
    else if (pic.Show == showYprofile && pic.b.nbars == NRING)
        layout_yprofile();
    else if ((pic.Show == showRprofile || pic.Show == showCprofile) && pic.b.nbars == NRING)
        layout_rprofile(pic.Show == showCprofile);
    else if (pic.Show == showSpeed && pic.b.nbars == NRING)
        layout_speed();
    else if (pic.Show == showSpeed)  // the speed distribution needs velocities
        notice(21, 126, Showinfo[showSpeed], "is not available (Monte Carlo has no velocities)");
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

namespace {
long pictured = 0;  // blocks_evaluated when the picture was taken
}  // namespace

const result_model_s& result_model(int w, int h) {
    const bool fresh = blocks_evaluated != pictured;
    pictured = blocks_evaluated;
    if (fresh) take_picture();
    if (fresh || w != model.w || h != model.h || model.valid != pic.valid) layout(w, h);
    return model;
}

std::vector<double> ideal_gas_profile(int n, double L, double T) {
    std::vector<double> rho;
    if (!(T > 0) || !(L > 0) || n <= 0) return rho;
    rho.assign(GW, n / (L * L));
    if (bc == BC_PERIODIC) return rho;  // no walls, no gravity: uniform
    // V(y) at SUB midpoints of every bin, shifted by its smallest value so
    // that exp(-(V - Vmin)/T) neither overflows nor loses the whole column
    constexpr int SUB = 16;
    const double h = L / GW;
    std::vector<double> V(static_cast<size_t>(GW) * SUB);
    double Vmin = 1e300;
    for (int k = 0; k < GW; k++)
        for (int j = 0; j < SUB; j++) {
            const double y = L - (k + (j + 0.5) / SUB) * h;
            const double v = gravity * y + uwally(y) + uwallyL(L - y);
            V[static_cast<size_t>(k) * SUB + j] = v;
            Vmin = std::fmin(Vmin, v);
        }
    double Z = 0;  // the sum of all Boltzmann factors: the bins share n
    for (int k = 0; k < GW; k++) {
        double w = 0;
        for (int j = 0; j < SUB; j++) w += std::exp(-(V[static_cast<size_t>(k) * SUB + j] - Vmin) / T);
        rho[k] = w;
        Z += w;
    }
    // n Z_k / Z particles in the bin's strip of L * h
    for (double& r : rho) r = Z > 0 ? n * r / (Z * L * h) : 0;
    return rho;
}

void reset_result_state() {
    pictured = 0;
    pic = picture_s();
    lmin = lmax = 0;
    model = result_model_s();
}

}  // namespace partikum::app
