// Pair functions and setss, the force-field setup.
#include "model/potentials.h"

#include <cmath>
#include <cstdio>

#include "model/arith.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "model/virial.h"

namespace partikum {

double uLJfull(double rr) {
    double u;
    lj84_energy(1 / rr, u);
    return u;
}

double fLJfull(double rr) {
    double f;
    lj84_force(1 / rr, f);
    return f;
}

double uLJ(double rr) {
    if (rr > ss.cq) return 0;
    if (rr < ss.r0q) return uLJfull(rr);
    double spline;
    ljspline_energy(ss.A, rr - ss.cq, spline);
    return spline;
}

double fLJ(double rr) {
    if (rr > ss.cq) return 0;
    if (rr < ss.r0q) return fLJfull(rr);
    double spline;
    ljspline_force(ss.B, rr - ss.cq, spline);  // B = -4A: the exact derivative of the spline
    return spline;
}

// sqrt(2): the squared position 2^(1/2) of the minimum r = 2^(1/4)
constexpr double WCA_CQ = 1.414213562373095;

double uWCALJ(double rr) {
    if (rr > WCA_CQ) return 0;
    return uLJfull(rr) + 1;
}

double fWCALJ(double rr) {
    if (rr > WCA_CQ) return 0;
    return fLJfull(rr);
}

double uPD(double rr) {
    if (rr > ss.cq) return 0;
    double x = rr - ss.cq;
    return ss.A * x * x;
}

double fPD(double rr) {
    if (rr > ss.cq) return 0;
    return ss.B * (ss.cq - rr);
}

double uDW(double rr) {
    if (rr > ss.cq) return 0;
    double w = ss.cq / rr - 1;
    return ss.A * (1 - rr) * (ss.aq - rr) * (ss.bq - rr) * w * w;
}

double fDW(double rr) {
    if (rr > ss.cq) return 0;
    double ir = 1 / rr;
    const double* k = ss.dwf;
    return ((((k[0] * ir + k[1]) * ir + k[2]) * ir + k[3]) + k[4] * rr) * (ss.cq - rr);
}

namespace {

// int_1^{c^2} P(s)^2 ds for P(s) = (1 - s)(a^2 - s)(b^2 - s)(c^2 - s)^2 / s^2,
// in closed form: P^2 = Q(s)^2 / s^4 with Q of degree 5, so the integrand is
// a sum of the powers s^-4 ... s^6; the power s^-1 gives ln(c^2).
double dw_norm_integral(double aq, double bq, double cq) {
    // Q(s) = (1 - s)(aq - s)(bq - s)(cq - s)^2, coefficients of s^0 ... s^5
    double q[6] = {1, 0, 0, 0, 0, 0};
    int deg = 0;
    const double roots[5] = {1, aq, bq, cq, cq};
    for (double x : roots) {  // multiply by (x - s)
        for (int k = deg + 1; k >= 0; k--) q[k] = x * q[k] - (k > 0 ? q[k - 1] : 0);
        deg++;
    }
    double q2[11] = {};
    for (int i = 0; i <= 5; i++)
        for (int j = 0; j <= 5; j++) q2[i + j] += q[i] * q[j];
    double sum = 0;
    for (int k = 0; k <= 10; k++) {
        int p = k - 4;  // power of s in Q^2 / s^4
        if (p == -1)
            sum += q2[k] * xlog(cq);
        else
            sum += q2[k] * (xpow(cq, p + 1) - 1) / (p + 1);
    }
    return sum;
}

void set_cslider(double c) {
    if (sliders[SL_C]) sliders[SL_C]->value(c);
}

// The smooth cutoff of the Lennard-Jones potential: find r0 such that the
// spline A (rr - c^2)^2 meets the potential at r0 in energy and force with
// B = -4A. Continuity gives c^2/r0^2 = 1 + 4 u(r0)/(r0 g), g = r0 f(r0^2),
// which is iterated as a fixed point from r0 = 0.7 c. Returns false when no
// smoothing in [0.5 c, 0.999 c] is found.
bool smooth_cutoff(double c) {
    if (!(c >= CMIN_LJ) || !std::isfinite(c)) return false;
    double r0 = 0.7 * c;
    ss.r0q = ss.cq = 1e99;  // uLJ, fLJ act as the uncut potential meanwhile
    u = uLJ;
    f = fLJ;
    ufull = uLJfull;
    ffull = fLJfull;
    ss.r0 = r0;
    double r0new = r0;
    for (int eval = 1;; eval++) {
        double g = f(r0 * r0) * r0;
        double m = 4 * ufull(r0 * r0) / (r0 * g) + 1;
        if (std::fabs(g) < 1e-50 || eval > 2001 || m < 0 || !std::isfinite(m)) return false;
        r0new = c / std::sqrt(m);
        if (!(std::fabs(1 - r0new / r0) > 1e-15)) break;
        r0 = r0new;
    }
    if (!(r0new <= 0.999 * c && r0new >= 0.5 * c)) return false;
    set_cslider(c);
    ss.r0 = r0new;
    ss.r0q = r0new * r0new;
    ss.cq = c * c;
    double span = ss.cq - ss.r0q;
    ss.A = ufull(ss.r0q) / (span * span);
    ss.B = -ffull(ss.r0q) / span;
    return true;
}

}  // namespace

unsigned long ssgen = 0;

void setss(int ff, double c) {
    if (ff < FF_LJ || ff > FF_DW) {  // the potential in force stays
        fe_fatal("Wrong force field.");
        return;
    }
    ssgen++;
    ss.ff = ff;
    set_cslider(c);
    ss.c = c;
    ss.cq = c * c;
    ss.aq = ss.a * ss.a;
    ss.bq = ss.b * ss.b;
    switch (ff) {
        case FF_LJ:
            if (!smooth_cutoff(c)) {
                fe_alert("Cannot determine smooth cutoff,\nthe minimum c=%g will be used.", CMIN_LJ);
                ss.c = CMIN_LJ;
                smooth_cutoff(CMIN_LJ);  // converges to r0 = 1.3964
            }
            break;
        case FF_WCALJ:
            ss.cq = WCA_CQ;
            ss.c = 1.189207115002721;  // 2^(1/4); the slider keeps the value passed in
            u = ufull = uWCALJ;
            f = ffull = fWCALJ;
            break;
        case FF_PD:
            ss.A = ss.a / ss.cq;  // u(0) = a c^2
            ss.B = 4 * ss.a / ss.cq;
            u = ufull = uPD;
            f = ffull = fPD;
            break;
        case FF_DW: {
            if (!(std::fabs(c) >= CMIN_DW)) {
                fe_alert("The double well needs a cutoff c>=%g,\nc=%g will be used.", CMIN_DW, CMIN_DW);
                set_cslider(CMIN_DW);
                ss.c = CMIN_DW;
                ss.cq = CMIN_DW * CMIN_DW;
            }
            double A = (512.0 / 1155.0) / dw_norm_integral(ss.aq, ss.bq, ss.cq);
            double a2 = ss.aq, b2 = ss.bq, c2 = ss.cq;
            ss.A = A;
            ss.dwf[0] = 4 * A * a2 * b2 * c2;
            ss.dwf[1] = -2 * A * c2 * (a2 + b2 + a2 * b2);
            ss.dwf[2] = -2 * A * (a2 + b2 + a2 * b2);
            ss.dwf[3] = A * (4 + 4 * a2 + 4 * b2 + 2 * c2);
            ss.dwf[4] = -6 * A;
            u = ufull = uDW;
            f = ffull = fDW;
            break;
        }
        default: break;  // refused above
    }
    calculateB2();
    cutoff_cost_note();
}

void cutoff_cost_note() {
    // Every pair closer than c is visited in every step: about pi c^2 rho
    // partners per particle (periodic images included), 35 at the default
    // c = 4 of a liquid. Far beyond that a frame takes seconds; the user is
    // told once for each such cutoff.
    static double told = 0;
    const double rho = L > 0 ? N / (L * L) : 0;
    const double pairs = M_PI * ss.c * ss.c * rho;
    if (!(pairs > PAIRS_SLOW) || ss.c == told) return;
    told = ss.c;
    std::fprintf(stderr,
                 "the cutoff c=%g makes the run slow: about %.0f pairs per particle and step "
                 "(%.0f at c=4)\n",
                 ss.c, pairs, M_PI * 16 * rho);
}

const char* FFinfo(int flag) {
    static char buf[64];
    const char* const* tab = flag ? fflong : ffshort;
    switch (ss.ff) {
        case FF_LJ: std::snprintf(buf, sizeof buf, tab[FF_LJ], ss.c); break;
        case FF_WCALJ: std::snprintf(buf, sizeof buf, "%s", tab[FF_WCALJ]); break;
        case FF_PD: std::snprintf(buf, sizeof buf, tab[FF_PD], ss.a, ss.c); break;
        case FF_DW: std::snprintf(buf, sizeof buf, tab[FF_DW], ss.a, ss.b, ss.c); break;
        default: std::snprintf(buf, sizeof buf, "ERROR"); break;
    }
    return buf;
}

}  // namespace partikum
