// TEMPORARY stand-ins for core code of other layers that is not on main yet
// (see ui/pending.h for the header each comes from). They are weak, so the
// real definitions in the core library win as soon as they exist; delete
// each one when its header lands.
#include <sys/time.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/controls.h"
#include "model/state.h"
#include "ui/pending.h"

// Turns the speed slider into a stride and a timer interval, and reduces a finished block of sums
// to averages and a convergence history. evaluate_block reads sum and iblock, fills the one static
// result bv and then zeroes both, so a block is evaluated once. The history and its range memory
// carry over between blocks until Show changes.
#define PENDING __attribute__((weak))

namespace partikum {

// ---- engine/frame.h ----
PENDING speed_s speed;
PENDING void slider2speed(double x) {
    speed.maxspeed = 0;
    if (x >= 1) {
        speed.stride = static_cast<int>(x);
        speed.timer = 1 / speed.fps;
        // Truncation puts the cap at x = 11: 10.9 still gives stride 10 with the normal timer.
        if (speed.stride > 10) {
            speed.stride = 10;
            speed.maxspeed = 1;
            speed.timer = 0;
        }
    } else {
        speed.stride = 1;
        // Meets 1/fps as x approaches 1, so the slider has no jump there; x = 0 waits about 1.65
        // frame times.
        speed.timer = std::exp((1 - x) * 0.5) / speed.fps;
    }
    // This floor also lifts the zero timer of maximum speed: with the defaults, to 0.2/60 s, about
    // 3.3 ms.
    if (speed.timer < speed.timeout / speed.fps) speed.timer = speed.timeout / speed.fps;
}
PENDING double mytime() {
    static double t0 = 0;
    timeval tv;
    gettimeofday(&tv, nullptr);
    const double now = tv.tv_sec + tv.tv_usec / 1e6;
    if (t0 == 0) t0 = now;
    return now - t0;
}

// ---- measure/measure.h ----
PENDING double sum[NSUM];
PENDING int iblock;
PENDING int block = 10;
PENDING bool recording() { return buttons[BT_RECORD] && buttons[BT_RECORD]->value() != 0; }

// ---- measure/graphs.h ----
PENDING int Show = showQuantities;
// NSHOW matches no view, so the first evaluation takes the restart branch.
PENDING int lastShow = NSHOW;
PENDING extern const char* const Showinfo[NSHOW] = {
    "Quantities", "Energy", "Temperature", "Pressure", "Volume", "Momentum",
    "Integral of motion", "RDF", "Yprofile", "Rprofile", "Cprofile"};

namespace {
double etot[NGRAPH];
// 0 to 428 is the next slot to write, which is also the oldest; 429 means clear the ring at the
// next block; higher values count down to 429.
int itot = 431;
double lmin = 0, lmax = 0;
blockview_s bv;
}  // namespace

PENDING const blockview_s* evaluate_block() {
    // The second test keeps the divisions below valid even if block is zero or negative.
    if (iblock < block || iblock <= 0) return nullptr;
    blockview_s& e = bv;
    const double ib = iblock;
    e.ib = iblock;
    std::memcpy(e.sum, sum, sizeof e.sum);
    e.Pxx = sum[0] / ib;
    e.Pyy = sum[1] / ib;
    e.Pvir = (e.Pxx + e.Pyy) / 2;
    e.V = sum[5] / ib;
    e.rho = N / e.V;
    e.H = sum[6] / ib;
    e.p = sum[15] / ib;
    e.Tav = method == MC_CREUTZ ? sum[3] / ib : isMC(method) ? T : sum[4] / ib;
    e.n = 0;
    e.label = nullptr;
    double value = 0;
    switch (Show) {
        case showEnergy:
            // The kinetic term is multiplied by ib because the whole bracket is divided by it
            // again, leaving Nf*T/2.
            if (isNPT(method)) e.label = "enthalpy", value = P * e.V + (sum[2] + En.Nf * T * ib / 2) / ib;
            else if (method == MC_CREUTZ || method == MD_NVE) e.label = "Epot", value = sum[2] / ib;
            else if (method == MC_NVT) e.label = "Epot+f/2*kT", value = (sum[2] + En.Nf * T * ib / 2) / ib;
            else e.label = "Epot+Ekin", value = (sum[2] + sum[3]) / ib;
            break;
        case showTemperature:
            if (isMC(method)) e.label = "Tbag", value = sum[3] / ib;
            else e.label = "Tkin", value = 2 * sum[3] / (En.Nf * ib);
            break;
        case showPressure: e.label = "Pvir", value = e.Pvir; break;
        case showVolume: if (isNPT(method)) e.label = "volume", value = e.V; break;
        case showMomentum: if (isMD(method)) e.label = "momentum", value = e.p; break;
        case showIntMotion:
            if (method == MD_NOSE_HOOVER) e.label = "ext.energy", value = sum[7] / ib;
            else if (method == MD_NPT_MTK) e.label = "ext.enthalpy", value = sum[7] / ib;
            else if (method == MD_NVE) e.label = "Ekin+Epot", value = (sum[3] + sum[2]) / ib;
            break;
        default: break;
    }
    if (itot <= 428) {
        etot[itot] = value;
        itot = (itot + 1) % NGRAPH;
    } else if (itot >= 430) {
        itot--;
    } else {
        for (double& v : etot) v = -9e99;
        // The first value takes the last slot and writing goes on at 0, so reading from itot puts
        // it at the newest end.
        etot[428] = value;
        itot = 0;
    }
    // After a switch, this block and the next show no graph; the third clears the ring, so values
    // of two quantities never mix.
    if (Show != lastShow) {
        justreset = 1;
        itot = 430;
        lastShow = Show;
    }
    e.ring_ready = itot <= 428;
    if (e.ring_ready) {
        double e0 = 0;
        bool first = true;
        int n = 0;
        double s1 = 0, s2 = 0, vmin = 1e99, vmax = -1e99;
        for (int i = 0; i < NGRAPH; i++) {
            const double v = etot[(itot + i) % NGRAPH];
            e.ring[i] = v;
        }
        for (double v : etot) {
            // Skips the -9e99 fill of empty slots, and NaN as well.
            if (!(v > -8e99)) continue;
            if (first) e0 = v, first = false;
            n++;
            // Sums are shifted by the first value to keep digits when the spread is small. Values
            // 5 and 7 give s1 = 2, s2 = 4 and a variance of 2.
            s1 += v - e0;
            s2 += (v - e0) * (v - e0);
            if (v < vmin) vmin = v;
            if (v > vmax) vmax = v;
        }
        if (justreset) {
            justreset = 0;
        } else {
            // The range widens at once but narrows by a tenth per block: lmin = 0 and vmin = 10
            // give 1, then 1.9.
            if (lmin < vmin) vmin = 0.1 * vmin + 0.9 * lmin;
            if (lmax > vmax) vmax = 0.1 * vmax + 0.9 * lmax;
        }
        lmin = vmin;
        lmax = vmax;
        e.vmin = vmin;
        e.vmax = vmax;
        e.stdev = n > 1 ? std::sqrt((s2 - s1 * s1 / n) / (n - 1)) : 0;
    }
    for (double& b : e.bars) b = 0;
    e.top = 1;
    // Cleared only after e has its copy; the returned result stays valid until the next evaluation
    // overwrites it.
    iblock = 0;
    for (double& s : sum) s = 0;
    return &e;
}

// ---- prepare/colors.h ----
PENDING int nbrcol[8] = {
    static_cast<int>(0xE69F0000u), 0x56B4E900, 0x009E7300, static_cast<int>(0xCC79A700u),
    0x0072B200, static_cast<int>(0xD55E0000u), 0, static_cast<int>(0xF0E44200u)};
PENDING int shownbrs;

// ---- model/potentials.h ----
PENDING const char* FFinfo(int) { return "LJ c=4"; }

// ---- model/walls.h ----
PENDING void cb_invertwalls() {
    for (int b = BT_LEFT; b <= BT_BOTTOM; b++) buttons[b]->value(buttons[b]->value() ? 0 : 1);
}

// ---- io/command.h ----
PENDING char printcmd[64];
PENDING void cb_cmd() {
    // Copy before clearing the field; text beyond 63 characters is cut.
    std::snprintf(printcmd, sizeof printcmd, "%s", buttons[BT_CMD]->text());
    buttons[BT_CMD]->text("");
}

}  // namespace partikum
