// Drawing of the information panel (see infopanel.h).
#include "ui/infopanel.h"

#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cycle/frame.h"
#include "measure/heatcap.h"
#include "measure/measure.h"
#include "model/controls.h"
#include "model/potentials.h"
#include "model/state.h"
#include "prepare/hands.h"

namespace partikum {

namespace {

const double PI = 3.14159265358979323846;

Fl_Color vermilion() { return fl_rgb_color(213, 94, 0); }

// Highlight countdowns, one per group of watched values.
enum { HL_N, HL_NPT, HL_CREUTZ, HL_OTHER, HL_L, HL_SPEED, NHL };

// What the panel remembers between draws.
struct infostate_s {
    char info[32] = "";               // text at the top right
    const char* shortmsg = nullptr;   // failure notice being shown
    double notice_t0 = 0;             // when the notice appeared
    double t1 = 0;                    // latest notice check
    double window_t0 = 0;             // start of the timing window
    int n = 0;                        // draws in the timing window
    double tav = 0;                   // ms per draw beyond the timer period, last window
    int ncell = 0;                    // cells per side sampled at the end of the last window
    struct {
        double T, P, tau, d, L, gravity;
        int N, stride, block;
    } last = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    int lastc[NHL] = {0, 0, 0, 0, 0, 0};
    bool seen = false;  // the values of the first draw taken as they are
} st;

// A watched value changed: show it for this draw and the next nine.
// Returns whether the line is drawn highlighted now.
bool highlight(bool changed, int& countdown) {
    if (changed) countdown = 10;
    if (countdown != 0) {
        countdown--;
        return true;
    }
    return false;
}

// A value the user changed. A parameter kept in its slider as a logarithm
// comes back from it with its last digit changed: no change of anybody's.
bool moved(double now, double before) {
    return std::fabs(now - before) > 1e-9 * std::max(std::fabs(now), std::fabs(before));
}

void line_color(bool hl) { fl_color(hl ? vermilion() : FL_BLACK); }

// The method label or the failure notice, in the method's colour.
void method_label() {
    if (method == MC_CREUTZ || method == MD_NVE)
        fl_color(0, 127, 0);
    else if (isNPT(method))
        fl_color(150, 0, 160);
    else
        fl_color(0, 100, 150);
    const int m = method >= 0 && method < NMETHODS ? method : 0;
    if (mauto == 0)
        std::snprintf(st.info, sizeof st.info, "%s", methodinfo[m]);
    else if (method == MC_NVT)
        std::snprintf(st.info, sizeof st.info, "%s", methodinfo[AUTO]);
    else
        std::snprintf(st.info, sizeof st.info, "[%s]", methodinfo[m]);

    if (lasterrmessage != 0 && !st.shortmsg) st.notice_t0 = mytime();
    switch (lasterrmessage) {
        case 1: st.shortmsg = "MD failed: switching to MC"; break;
        case 2: st.shortmsg = "NPT failed: switching to MC"; break;
        case 3: st.shortmsg = "MSD undefined: can't follow"; break;
        default: break;
    }
    if (st.shortmsg) {
        std::snprintf(st.info, sizeof st.info, "%s", st.shortmsg);
        fl_color(vermilion());
    }
    if (lasterrmessage != 0 || st.shortmsg) {
        st.t1 = mytime();
        if (st.t1 - st.notice_t0 > 4) {  // still drawn now; the label returns next time
            lasterrmessage = 0;
            st.shortmsg = nullptr;
        }
    }
}

// The energy the hand put in with the current or last drag, at the right
// end of line 2 (under NVE the total energy changes by it: no fault of the
// integrator).
void hand_text(int edge, int y) {
    if (dragwork == 0 && hand_held() < 0) return;
    char buf[64];
    std::snprintf(buf, sizeof buf, "hand: \xce\x94" "E=%+.3g", dragwork);
    fl_color(fl_rgb_color(0, 158, 115));
    fl_draw(buf, edge - static_cast<int>(fl_width(buf)), y);
}

// While recording: the heat capacity per particle from the fluctuations so
// far, after the box line and before `right` (a notice too wide at 16
// points is drawn smaller); a value only once it has converged.
void heat_capacity_text(int x, int y, int right) {
    static heatcap_s h;
    static double when = -1;  // wall time of h: renewed twice a second (it runs over every frame)
    if (!recording() || measureVar < 2) {
        when = -1;
        return;
    }
    const double now = mytime();
    if (when < 0 || now - when > 0.5) {
        h = heat_capacity();
        when = now;
    }
    char buf[64];
    heatcap_brief(buf, sizeof buf, h);
    if (!buf[0]) return;
    for (int size = 15; size >= 11 && fl_width(buf) > right - x; size--) fl_font(FL_HELVETICA, size);
    fl_color(FL_DARK_GREEN);
    fl_draw(buf, x, y);
    fl_font(FL_HELVETICA, 16);
}

}  // namespace

void InfoPanel::take_values() { st.seen = false; }

InfoPanel::InfoPanel(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {
    box(FL_UP_BOX);
    color(FL_WHITE);
}

void InfoPanel::draw() {
    char buf[64];
    const int x = this->x(), y = this->y(), h = this->h();
    Fl_Box::draw();
    // long values (a large timing excess, ncell) must not run past the panel
    fl_push_clip(x, y, w(), h);
    fl_font(FL_HELVETICA, 20);

    // The first draw shows the start-up values: nothing the user changed.
    if (!st.seen) {
        st.last = {T, P, tau, d, L, gravity, N, speed.stride, block};
        st.seen = true;
    }
    method_label();
    // right-aligned 5 pixels inside the panel (2 for a bracketed label), so
    // that a narrower window (-g 1150x700 scales the panel) keeps it whole
    const int edge = x + w() - (st.info[0] == '[' ? 2 : 5);
    fl_draw(st.info, edge - static_cast<int>(fl_width(st.info)), y + 20);
    fl_color(FL_BLACK);

    // line 1: N and the force field
    line_color(highlight(N != st.last.N, st.lastc[HL_N]));
    std::snprintf(buf, sizeof buf, "N=%d %s", N, FFinfo(0));
    fl_draw(buf, x + 6, y + 20);
    fl_color(FL_BLACK);
    fl_font(FL_HELVETICA, 16);

    // line 2: the parameters of the method
    // Only what the user changed is highlighted: under "set MC moves" the
    // move size d follows the acceptance ratio by itself at every frame.
    const bool dT = moved(T, st.last.T), dP = moved(P, st.last.P), dtau = moved(tau, st.last.tau);
    const bool dd = moved(d, st.last.d) && !(setd && setd->value() != 0);
    switch (method) {
        case MC_CREUTZ:
            // the energy of the microcanonical fluid: the potential energy and
            // the kinetic energy Nf Tbag/2 of the demon's temperature (the
            // sweeps' demon energies), averaged over the current block
            line_color(highlight(dd, st.lastc[HL_CREUTZ]));
            std::snprintf(buf, sizeof buf, "E=%.3f  d*Lh=%5.3f",
                          iblock > 0 ? (sum[2] + sum[3]) / iblock : En.Epot + En.Ekin, d * Lh);
            break;
        case MC_NVT:
            line_color(highlight(dT || dd, st.lastc[HL_NPT]));
            std::snprintf(buf, sizeof buf, "T=%6.4f d*Lh=%5.3f", T, d * Lh);
            break;
        case MC_NPT:
            line_color(highlight(dT || dd || dP, st.lastc[HL_NPT]));
            std::snprintf(buf, sizeof buf, "T=%6.4f d=%.3f dV=%.3f P=%g", T, d, dV, P);
            break;
        case MD_NVE:
            // average total energy of the current block; before the first
            // frame of a block there is nothing to average yet
            fl_color(FL_BLACK);
            std::snprintf(buf, sizeof buf, "Epot+Ekin=%.3f",
                          iblock > 0 ? (sum[3] + sum[2]) / iblock : 0.0);
            break;
        case MD_NPT_BERENDSEN:
        case MD_NPT_MTK:
            line_color(highlight(dT || dtau || dP, st.lastc[HL_NPT]));
            std::snprintf(buf, sizeof buf, "T=%6.4f P=%5.3f \xcf\x84=%5.3f q\xcf\x84=%g", T, P, tau, qtau);
            break;
        default:
            line_color(highlight(dT || dtau, st.lastc[HL_OTHER]));
            std::snprintf(buf, sizeof buf, "T=%6.4f  \xcf\x84=%5.3f", T, tau);
            break;
    }
    fl_draw(buf, x + 6, y + 44);
    hand_text(edge, y + 44);
    fl_color(FL_BLACK);
    st.last.T = T;
    st.last.P = P;
    st.last.tau = tau;
    st.last.d = d;

    // line 3: the box
    if (isNPT(method)) {
        fl_color(vermilion());  // L changes all the time
        if (bc == BC_PERIODIC)
            std::snprintf(buf, sizeof buf, "L=%6.3f", L);
        else
            std::snprintf(buf, sizeof buf, "L=%6.3f wall=%.3g", L, walldens / PI);
    } else {
        line_color(highlight(moved(L, st.last.L), st.lastc[HL_L]));
        if (bc == BC_PERIODIC)
            std::snprintf(buf, sizeof buf, "L=%-.4g \xcf\x81=%.4g", L, L2rho(L));
        else
            std::snprintf(buf, sizeof buf, "L=%-.4g \xcf\x81=%.4g wall=%.3g", L, L2rho(L), walldens / PI);
    }
    fl_draw(buf, x + 6, y + 64);
    heat_capacity_text(x + 6 + static_cast<int>(fl_width(buf)) + 12, y + 64, x + w() - 4);
    fl_color(FL_BLACK);
    st.last.L = L;
    st.last.N = N;

    // line 4: gravity, speed and the timing of the previous window
    line_color(highlight(moved(gravity, st.last.gravity) || speed.stride != st.last.stride ||
                             block != st.last.block,
                         st.lastc[HL_SPEED]));
    std::snprintf(buf, sizeof buf,
                  st.tav < 10 ? "g=%5.3f  stride*block=%d*%d  %.3f%+.3f ms  ncell=%d"
                              : "g=%5.3f  stride*block=%d*%d  %.3f%+.4g ms  ncell=%d",
                  gravity, speed.stride, block, speed.timer * 1000, st.tav, st.ncell);
    if (h > 84) fl_draw(buf, x + 6, y + 84 + (h - 92) / 2);
    st.last.gravity = gravity;
    st.last.stride = speed.stride;
    st.last.block = block;

    // timing window: average time per draw beyond the timer period, in ms,
    // renewed every 2 s of wall time
    const double now = mytime();
    if (st.n == 0) {
        st.window_t0 = now;  // the first window begins at the first draw
        st.n = 1;
    } else if (now - st.window_t0 > 2) {
        st.tav = ((now - st.window_t0) / st.n - speed.timer) * 1000;
        st.window_t0 = now;
        st.ncell = ss.ncell;
        st.n = 1;
    } else {
        st.n++;
    }
    fl_color(FL_BLACK);
    fl_pop_clip();
}

}  // namespace partikum
