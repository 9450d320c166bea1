// The information panel's content (see infomodel.h).
#include "app/infomodel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "measure/heatcap.h"
#include "measure/measure.h"
#include "measure/protocol.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "model/potentials.h"
#include "model/speed.h"
#include "model/state.h"
#include "prepare/colors.h"
#include "prepare/hands.h"

namespace partikum::app {

namespace {

const double PI = 3.14159265358979323846;
constexpr int DARK_GREEN = 60;  // of the colour map

// Highlight countdowns, one per group of watched values.
enum { HL_N, HL_NPT, HL_CREUTZ, HL_OTHER, HL_L, HL_SPEED, NHL };

// What the panel remembers between showings.
struct infostate_s {
    char info[32] = "";               // text at the top right
    const char* shortmsg = nullptr;   // failure notice being shown
    double notice_t0 = 0;             // when the notice appeared
    double t1 = 0;                    // latest notice check
    double window_t0 = 0;             // start of the timing window
    int n = 0;                        // showings in the timing window
    double tav = 0;                   // ms per showing beyond the timer period, last window
    int ncell = 0;                    // cells per side sampled at the end of the last window
    struct {
        double T, P, tau, d, L, gravity;
        int N, stride, block;
    } last = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    int lastc[NHL] = {0, 0, 0, 0, 0, 0};
    bool seen = false;                // the values of the first showing taken as they are
    heatcap_s heat;                   // renewed twice a second (it runs over every frame)
    double heat_when = -1;
} st;

info_model_s model;

// A watched value changed: highlighted for this showing and the next nine.
bool highlight(bool changed, int& countdown) {
    if (changed) countdown = 10;
    if (countdown != 0) {
        countdown--;
        return true;
    }
    return false;
}

// A value someone changed. A parameter kept in its slider as a logarithm
// comes back from it with its last digit changed: no change of anybody's.
bool moved(double now, double before) {
    return std::fabs(now - before) > 1e-9 * std::max(std::fabs(now), std::fabs(before));
}

int width(const char* s, int size) { return static_cast<int>(fe_width(s, size)); }

void span(int row, int x, int y, int size, int colour, int role, bool hl, const char* text) {
    model.spans.push_back(info_span_s{row, x, y, size, colour, role, hl, text});
}

// A line that highlights when its values changed.
void watched(int row, int x, int y, int size, bool hl, const char* text) {
    span(row, x, y, size, hl ? COL_VERMILION : COL_BLACK, hl ? ROLE_CHANGED : ROLE_TEXT, hl, text);
}

// The method label or the failure notice, right-aligned on line 1.
void method_label(int w) {
    int colour;
    if (method == MC_CREUTZ || method == MD_NVE) colour = rgbcolor(0, 127, 0);
    else if (isNPT(method)) colour = rgbcolor(150, 0, 160);
    else colour = rgbcolor(0, 100, 150);
    const int m = method >= 0 && method < NMETHODS ? method : 0;
    if (mauto == 0) std::snprintf(st.info, sizeof st.info, "%s", methodinfo[m]);
    else if (method == MC_NVT) std::snprintf(st.info, sizeof st.info, "%s", methodinfo[AUTO]);
    else std::snprintf(st.info, sizeof st.info, "[%s]", methodinfo[m]);

    if (lasterrmessage != 0 && !st.shortmsg) st.notice_t0 = mytime();
    switch (lasterrmessage) {
        case 1: st.shortmsg = "MD failed: switching to MC"; break;
        case 2: st.shortmsg = "NPT failed: switching to MC"; break;
        case 3: st.shortmsg = "MSD undefined: can't follow"; break;
        default: break;
    }
    int role = ROLE_METHOD;
    if (save_waiting()) {  // a save answer waits while another run writes into the folder
        std::snprintf(st.info, sizeof st.info, "%s", "saving: folder busy, waiting");
        colour = COL_VERMILION;
        role = ROLE_NOTICE;
    } else if (st.shortmsg) {
        std::snprintf(st.info, sizeof st.info, "%s", st.shortmsg);
        colour = COL_VERMILION;
        role = ROLE_NOTICE;
    }
    if (lasterrmessage != 0 || st.shortmsg) {
        st.t1 = mytime();
        if (st.t1 - st.notice_t0 > 4) {  // still shown now; the label returns next time
            lasterrmessage = 0;
            st.shortmsg = nullptr;
        }
    }
    // right-aligned 5 pixels inside the panel (2 for a bracketed label), so
    // that a narrower window (-g 1150x700 scales the panel) keeps it whole
    const int edge = w - (st.info[0] == '[' ? 2 : 5);
    span(0, edge - width(st.info, 20), 20, 20, colour, role, false, st.info);
}

}  // namespace

unsigned colour_rgb(int c) {
    if (!colorisindex(c))
        return static_cast<unsigned>(colorred(c)) << 16 | static_cast<unsigned>(colorgreen(c)) << 8 |
               static_cast<unsigned>(colorblue(c));
    // the colour map's cube (index 56 + g + 8 (r + 5 b)), the grey ramp
    // below it is not used by the panels; 0 is the foreground (black)
    if (c >= 56) {
        const int k = c - 56, g = k % 8, r = (k / 8) % 5, b = k / 40;
        return static_cast<unsigned>(r * 255 / 4) << 16 | static_cast<unsigned>(g * 255 / 7) << 8 |
               static_cast<unsigned>(b * 255 / 4);
    }
    return 0;
}

const info_model_s& info_model(int w, int h) {
    char buf[64];
    model.w = w;
    model.h = h;
    model.spans.clear();

    // The first showing shows the start-up values: nothing the user changed.
    if (!st.seen) {
        st.last = {T, P, tau, d, L, gravity, N, speed.stride, block};
        st.seen = true;
    }
    method_label(w);
    const int edge = w - (st.info[0] == '[' ? 2 : 5);

    // line 1: N and the force field
    std::snprintf(buf, sizeof buf, "N=%d %s", N, FFinfo(0));
    watched(0, 6, 20, 20, highlight(N != st.last.N, st.lastc[HL_N]), buf);

    // line 2: the parameters of the method
    // Only what the user changed is highlighted: under "set MC moves" the
    // move size d follows the acceptance ratio by itself at every frame.
    const bool dT = moved(T, st.last.T), dP = moved(P, st.last.P), dtau = moved(tau, st.last.tau);
    const bool dd = moved(d, st.last.d) && !(setd && setd->value() != 0);
    bool hl = false;
    switch (method) {
        case MC_CREUTZ:
            // the energy of the microcanonical fluid: the potential energy and
            // the kinetic energy Nf Tbag/2 of the demon's temperature (the
            // sweeps' demon energies), averaged over the current block
            hl = highlight(dd, st.lastc[HL_CREUTZ]);
            std::snprintf(buf, sizeof buf, "E=%.3f  d*Lh=%5.3f",
                          iblock > 0 ? (sum[2] + sum[3]) / iblock : En.Epot + En.Ekin, d * Lh);
            break;
        case MC_NVT:
            hl = highlight(dT || dd, st.lastc[HL_NPT]);
            std::snprintf(buf, sizeof buf, "T=%6.4f d*Lh=%5.3f", T, d * Lh);
            break;
        case MC_NPT:
            hl = highlight(dT || dd || dP, st.lastc[HL_NPT]);
            std::snprintf(buf, sizeof buf, "T=%6.4f d=%.3f dV=%.3f P=%g", T, d, dV, P);
            break;
        case MD_NVE:
            // average total energy of the current block; before the first
            // frame of a block there is nothing to average yet
            std::snprintf(buf, sizeof buf, "Epot+Ekin=%.3f", iblock > 0 ? (sum[3] + sum[2]) / iblock : 0.0);
            break;
        case MD_NPT_BERENDSEN:
        case MD_NPT_MTK:
            hl = highlight(dT || dtau || dP, st.lastc[HL_NPT]);
            std::snprintf(buf, sizeof buf, "T=%6.4f P=%5.3f \xcf\x84=%5.3f q\xcf\x84=%g", T, P, tau, qtau);
            break;
        default:
            hl = highlight(dT || dtau, st.lastc[HL_OTHER]);
            std::snprintf(buf, sizeof buf, "T=%6.4f  \xcf\x84=%5.3f", T, tau);
            break;
    }
    watched(1, 6, 44, 16, hl, buf);
    // The energy the hand put in with the current or last drag, at the right
    // end of line 2 (under NVE the total energy changes by it: no fault of
    // the integrator).
    if (dragwork != 0 || hand_held() >= 0) {
        std::snprintf(buf, sizeof buf, "hand: \xce\x94" "E=%+.3g", dragwork);
        span(1, edge - width(buf, 16), 44, 16, rgbcolor(0, 158, 115), ROLE_HAND, false, buf);
    }
    st.last.T = T;
    st.last.P = P;
    st.last.tau = tau;
    st.last.d = d;

    // line 3: the box
    if (isNPT(method)) {
        if (bc == BC_PERIODIC) std::snprintf(buf, sizeof buf, "L=%6.3f", L);
        else std::snprintf(buf, sizeof buf, "L=%6.3f wall=%.3g", L, walldens / PI);
        span(2, 6, 64, 16, COL_VERMILION, ROLE_CHANGED, false, buf);  // L changes all the time
    } else {
        if (bc == BC_PERIODIC) std::snprintf(buf, sizeof buf, "L=%-.4g \xcf\x81=%.4g", L, L2rho(L));
        else std::snprintf(buf, sizeof buf, "L=%-.4g \xcf\x81=%.4g wall=%.3g", L, L2rho(L), walldens / PI);
        watched(2, 6, 64, 16, highlight(moved(L, st.last.L), st.lastc[HL_L]), buf);
    }
    // While recording: the heat capacity per particle from the fluctuations
    // so far, after the box line (its value settles as the recording grows);
    // a value only once it has converged, else the notice, drawn smaller
    // where it would run past the panel.
    const int after = 6 + width(buf, 16) + 12;
    if (!recording() || measureVar < 2) {
        st.heat_when = -1;
    } else {
        const double now = mytime();
        if (st.heat_when < 0 || now - st.heat_when > 0.5) {
            st.heat = heat_capacity();
            st.heat_when = now;
        }
        heatcap_brief(buf, sizeof buf, st.heat);
        int size = 16;
        while (size > 11 && width(buf, size) > w - 4 - after) size--;
        if (buf[0]) span(2, after, 64, size, DARK_GREEN, ROLE_HEATCAP, false, buf);
    }
    st.last.L = L;
    st.last.N = N;

    // line 4: gravity, speed and the timing of the previous window
    const bool h4 = highlight(moved(gravity, st.last.gravity) || speed.stride != st.last.stride || block != st.last.block,
                              st.lastc[HL_SPEED]);
    std::snprintf(buf, sizeof buf,
                  st.tav < 10 ? "g=%5.3f  stride*block=%d*%d  %.3f%+.3f ms  ncell=%d"
                              : "g=%5.3f  stride*block=%d*%d  %.3f%+.4g ms  ncell=%d",
                  gravity, speed.stride, block, speed.timer * 1000, st.tav, st.ncell);
    if (h > 84) watched(3, 6, 84 + (h - 92) / 2, 16, h4, buf);
    st.last.gravity = gravity;
    st.last.stride = speed.stride;
    st.last.block = block;

    // timing window: average time per showing beyond the timer period, in
    // ms, renewed every 2 s of wall time
    const double now = mytime();
    if (st.n == 0) {
        st.window_t0 = now;  // the first window begins at the first showing
        st.n = 1;
    } else if (now - st.window_t0 > 2) {
        st.tav = ((now - st.window_t0) / st.n - speed.timer) * 1000;
        st.window_t0 = now;
        st.ncell = ss.ncell;
        st.n = 1;
    } else {
        st.n++;
    }
    return model;
}

void reset_info_state() { st = infostate_s(); }

}  // namespace partikum::app
