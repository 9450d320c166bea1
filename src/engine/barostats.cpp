// NPT Berendsen and Martyna-Tobias-Klein.
#include "engine/barostats.h"

#include <algorithm>
#include <cmath>

#include "engine/thermostats.h"
#include "engine/methods.h"
#include "engine/threads.h"
#include "model/arith.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "model/state.h"

namespace partikum {

namespace {

// Scale the box and every position about the corner (0, 0) by s.
void scalebox(double s) {
    L *= s;
    Lh = L / 2;
    sliders[SL_RHO]->value(xlog(L2rho(L)));
    for_particles(N, [s](int i) {
        r[i].x *= s;
        r[i].y *= s;
    });
}

bool bound_said = false;  // the alert of the density bound given, not yet left

}  // namespace

bool npt_box_allowed(double Lnew) {
    // how far a box side lies outside the allowed range (0 inside)
    const double lo = rho2L(RHO_MAX), hi = rho2L(RHO_MIN);
    auto outside = [lo, hi](double x) { return x < lo ? lo - x : x > hi ? x - hi : 0.0; };
    // a box already outside (a state from before these bounds) may come back
    if (!density_allowed(Lnew) && outside(Lnew) < outside(L)) return true;
    if (density_allowed(Lnew)) {
        // well inside again (a factor 2 from either bound): the next approach is said again
        const double rho = L2rho(Lnew);
        if (rho > 2 * RHO_MIN && rho < RHO_MAX / 2) bound_said = false;
        return true;
    }
    if (!bound_said) {
        bound_said = true;
        const bool low = Lnew > hi;
        fe_alert("The box has reached the %s density of the program, rho=%g,\nand stays there (P=%g).",
                 low ? "lowest" : "highest", low ? RHO_MIN : RHO_MAX, P);
    }
    return false;
}

void mtk_force() {
    xivpred = vpred(xiv, xivlast, xivllast);
    xivllast = xivlast;
    xivlast = xiv;
    lambdavpred = vpred(lambdav, lambdavlast, lambdavllast);
    lambdavllast = lambdavlast;
    lambdavlast = lambdav;
    friction_predicted(xivpred + lambdavpred * (1 + 2.0 / En.Nf));
}

void npt_berendsen() {
    const double Pinst = (En.Pxx + En.Pyy) / 2;
    const double rho = L2rho(L);
    double x = (Pinst - P) * dt / (tau * qtau * rho * (T + rho + 50 * rho * rho * rho * rho));
    x = std::min(0.01, std::max(-0.01, x));
    if (rho < 1e-5) {  // the box has blown up: shrink once and give up NPT
        errmessage = 2;
        keep_failure();
        method = MC_NVT;
        d = 0.3 / Lh;
        x = -0.1;
        note_recovery(MD_NPT_BERENDSEN, "the density fell below 1e-05; the box shrunk, %s", methodinfo[method]);
    }
    if (x != 0 && !npt_box_allowed(L * xexp(x))) x = 0;
    scalebox(xexp(x));
    berendsen_velocity();
}

void npt_mtk() {
    const double Pinst = (En.Pxx + En.Pyy) / 2;
    const int Nf = En.Nf;
    const double Q = Nf * T * tau * tau;                                   // thermostat mass
    const double W = (2.0 * Nf + 4) * T * (tau * qtau) * (tau * qtau);    // box mass
    const double xiv0 = xiv, xi0 = xi, lambdav0 = lambdav;
    xiv = xiv0 + dt / Q * (2 * En.Ekin + 2 * W * lambdavpred * lambdavpred - (Nf + 1) * T);
    xi = xi0 + xiv * dt;
    lambdav = lambdav0 + dt * ((Tk + (Pinst - P) * L * L) / W - lambdavpred * xivpred);
    Econserved = En.Ekin + Q * ((xiv / 2) * (xiv / 2) + (xiv0 / 2) * (xiv0 / 2)) +
                 (Nf + 1) * T * xi0 + W / 2 * (lambdav * lambdav + lambdav0 * lambdav0) +
                 P * L * L;
    double s = xexp(lambdav * dt);
    // Refuse to grow without bound, and to collapse: at a tiny T the box mass
    // W is tiny and one step can shrink L to nothing; below 0.1 sqrt(N) (where
    // the failure recovery calls the box lost) the images per pair, c/L, would
    // run into the millions.
    if (L * s > 1e10 || L * s < 0.1 * std::sqrt(static_cast<double>(N))) s = 1;
    if (s != 1 && !npt_box_allowed(L * s)) s = 1;
    scalebox(s);
}

}  // namespace partikum
