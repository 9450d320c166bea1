// Method switching, resets and failure recovery.
#include "engine/methods.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "model/controls.h"
#include "model/potentials.h"
#include "model/random.h"
#include "model/state.h"
#include "model/archive.h"

namespace partikum {

void (*failure_snapshot)() = nullptr;
void (*recovery_hook)(const recovery_s&) = nullptr;

namespace {
int recoveries = 0;
recovery_s last;
}  // namespace

void note_recovery(int failed, const char* fmt, ...) {
    last = recovery_s{};
    last.t = t;
    last.failed = failed;
    last.now = method;
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(last.what, sizeof last.what, fmt, ap);
    va_end(ap);
    recoveries++;
    if (recovery_hook) recovery_hook(last);
}

int recovery_count() { return recoveries; }
const recovery_s& last_recovery() { return last; }

void reset_recoveries() {
    recoveries = 0;
    last = recovery_s{};
}

void keep_failure() {
    if (debug && failure_snapshot) failure_snapshot();
}

bool conserves_momentum(int m) {
    if (npinned > 0) return false;  // a pin takes up momentum
    return m == MD_NVE || m == MD_BERENDSEN || m == MD_NOSE_HOOVER || m == MD_BUSSI ||
           m == MD_NPT_BERENDSEN || m == MD_NPT_MTK;
}

void degrees_of_freedom() {
    En.qx = En.qy = 1;
    // Disks in 2D: 2N coordinates, also for Monte Carlo, so that Nf*T/2 is the
    // kinetic energy N*T that MC adds to the pressure, energy and enthalpy.
    En.Nf = 2 * (N - npinned);  // a pinned disk has no degree of freedom
    if (isMC(method)) return;
    if (conserves_momentum(method)) {
        // N = 1 has no momentum-free motion left; keep the factor finite.
        // MTK takes the same factors: its barostat is driven by the pressure
        // the program reports, kinetic term N T/V, else it would sample the
        // pressure P + T/V.
        const double q = N > 1 ? static_cast<double>(N) / (N - 1) : 1;
        if (bc == BC_SLIT) {
            En.Nf -= 1;
            En.qx = q;
        } else if (bc == BC_PERIODIC) {
            En.Nf -= 2;
            En.qx = En.qy = q;
        }
    }
}

void dtadjset() {
    if (dtfixed > 0) {
        dtadj = dtfixed;
        return;
    }
    dtadj = 0.018 / std::sqrt(T);  // faster particles need shorter steps
    if (dtadj > 0.025) dtadj = 0.025;
    if (u == uDW && dtadj > 0.02) dtadj = 0.02;
    const double tq = 8 / tau;  // a short tau shortens the step of the extended thermostats
    switch (method) {
        case MD_NOSE_HOOVER:
        case MD_BUSSI: dtadj = 1 / std::sqrt(1 / (dtadj * dtadj) + tq * tq); break;
        case MD_NPT_MTK: dtadj = 0.8 / std::sqrt(1 / (dtadj * dtadj) + tq * tq); break;
        case MD_NVE:
            if (dtadj > 0.014) dtadj = 0.014;
            break;
        default: break;
    }
}

void randomv(int i, double s) {
    const double g1 = rndgauss();
    const double g2 = rndgauss();
    v[i].x = s * g1;
    v[i].y = s * g2;
}

void MCreset(method_e m) {
    method = m;
    degrees_of_freedom();
    bag = T;
    if (wasMDerror) mauto = 0;
}

void MDreset(method_e m) {
    method = m;
    const double s = std::sqrt(T);  // Maxwell-Boltzmann at T
    for (int i = 0; i < N; i++) randomv(i, s);
    if (m == MD_NOSE_HOOVER || m == MD_NPT_MTK) {
        xi = xiv = xivllast = xivlast = 0;
        for (int i = 0; i < N; i++) vllast[i] = vlast[i] = v[i];
        lambdav = lambdavllast = lambdavlast = 0;
    }
    degrees_of_freedom();
    dtadjset();
}

void MDerror() {
    keep_failure();
    const int failed = method;
    if (mauto == 0) errmessage = 1;
    mcstart = N > 500 ? 128000 / N : 256;
    d = 0.1;
    setd->value(1);  // automatic MC move size on
    mauto = method;  // come back to the failed method
    method = method == MD_NPT_BERENDSEN || method == MD_NPT_MTK || method == MC_NPT ? MC_NPT
                                                                                    : MC_NVT;
    degrees_of_freedom();
    const double sq = std::sqrt(static_cast<double>(N));
    const bool lost = std::isnan(L) || L > 100 * sq || L < 0.1 * sq;
    if (lost) {  // the box is lost: rebuild it
        L = 10 * sq;
        Lh = L / 2;
        sliders[SL_RHO]->value(std::log(L2rho(L)));
        for (int i = 0; i < N; i++) {
            r[i].x = (L - 1) * rnd() + 0.5;
            r[i].y = (L - 1) * rnd() + 0.5;
        }
    }
    // The velocities of a step that exploded (up to 1e43 under a stochastic
    // thermostat) must not stay in the state: Monte Carlo does not use them,
    // but a configuration saved now would hold them. Fresh ones at T.
    const double s = std::sqrt(T);
    for (int i = 0; i < N; i++) {
        if (pinned[i]) v[i] = zero;
        else randomv(i, s);
    }
    note_recovery(failed, "molecular dynamics failed; %s for %d sweeps%s, then %s again", methodinfo[method], mcstart,
                  lost ? " in a rebuilt box" : "", methodinfo[failed]);
}

void cb_AUTO(Fl_Widget*, void*) {
    method = MC_NVT;
    degrees_of_freedom();
    mauto = MD_BUSSI;
    mcstart = 60;
    bag = T;
}
void cb_MC_C(Fl_Widget*, void*) { MCreset(MC_CREUTZ); }
void cb_MC(Fl_Widget*, void*) { MCreset(MC_NVT); }
void cb_MC_NPT(Fl_Widget*, void*) {
    MCreset(MC_NPT);
    dV = 0.02;
}
void cb_MD(Fl_Widget*, void*) { MDreset(MD_NVE); }
void cb_MD_B(Fl_Widget*, void*) { MDreset(MD_BERENDSEN); }
void cb_MD_NH(Fl_Widget*, void*) { MDreset(MD_NOSE_HOOVER); }
void cb_MD_A(Fl_Widget*, void*) { MDreset(MD_ANDERSEN); }
void cb_MD_M(Fl_Widget*, void*) { MDreset(MD_MAXWELL); }
void cb_MD_L(Fl_Widget*, void*) { MDreset(MD_LANGEVIN); }
void cb_MD_BUSSI(Fl_Widget*, void*) { MDreset(MD_BUSSI); }
void cb_MD_MDNPT(Fl_Widget*, void*) { MDreset(MD_NPT_BERENDSEN); }
void cb_MD_MTK(Fl_Widget*, void*) { MDreset(MD_NPT_MTK); }
void cb_VICSEK(Fl_Widget*, void*) { MDreset(MD_VICSEK); }

methodcb method_callback(int m) {
    static const methodcb table[NMETHODS] = {
        cb_AUTO, cb_MC_C,   cb_MC,       cb_MC_NPT,   cb_MD,     cb_MD_B,     cb_MD_NH,
        cb_MD_A, cb_MD_M,   cb_MD_L,     cb_MD_BUSSI, cb_MD_MDNPT, cb_MD_MTK, cb_VICSEK};
    return m >= 0 && m < NMETHODS ? table[m] : nullptr;
}

void recoveries_archive(archive_s& a) {
    a.bounded(recoveries, 0, 1 << 30);
    a.pod(last);
    last.what[sizeof last.what - 1] = 0;
    if (last.failed < 0 || last.failed >= NMETHODS) last.failed = 0;
    if (last.now < 0 || last.now >= NMETHODS) last.now = 0;
}

}  // namespace partikum
