// The six NVT thermostats.
#include "engine/thermostats.h"

#include <algorithm>
#include <cmath>

#include "engine/methods.h"
#include "engine/threads.h"
#include "model/arith.h"
#include "model/random.h"
#include "model/state.h"
#include "model/archive.h"

namespace partikum {

namespace {
double counter = 0;  // time left until the next Maxwell-Boltzmann resampling
}

void reset_thermostats() { counter = 0; }

double vpred(double v0, double v1, double v2) {
    return 1.6666666666666667 * v0 - 0.8333333333333334 * v1 + v2 / 6;
}

void friction_predicted(double zeta) {
    for (int i = 0; i < N; i++) {
        a[i].x -= zeta * vpred(v[i].x, vlast[i].x, vllast[i].x);
        a[i].y -= zeta * vpred(v[i].y, vlast[i].y, vllast[i].y);
        vllast[i] = vlast[i];
        vlast[i] = v[i];
    }
}

void langevin_force() {
    const double sigma = std::sqrt(T / (tau * dt));  // fluctuation-dissipation
    for (int i = 0; i < N; i++) {
        a[i].x += sigma * rndgauss();
        a[i].y += sigma * rndgauss();
    }
}

void langevin_friction() {
    const double f = 1 - dt / (2 * tau);
    for_particles(N, [f](int i) {
        v[i].x *= f;
        v[i].y *= f;
    });
}

// The stochastic thermostats act on the full-step velocity v(t) = v- + a dt/2
// (a the force of this step, v- = v(t - dt/2)) before the leap-frog move, not
// on the half step v+ = v(t + dt/2) after it. The
// kinetic estimator of the step, the mean of the two half steps
// (v-^2 + v+^2)/2 = v(t)^2 + (a dt/2)^2, is what Berendsen, Nose-Hoover and
// Bussi hold at T, and for a vibrating mode it equals the configurational
// temperature. A full-step velocity drawn with the variance T - (a dt/2)^2 per
// component makes that estimator T on average, and the leap-frog then samples
// a harmonic mode at exactly T in both its kinetic and configurational
// temperatures at any stable dt. Drawing the half step from Maxwell-Boltzmann
// instead heats the configuration by O((omega dt)^2): several per cent in the
// pressure of a dense liquid at the automatic step.
namespace {
// Variance of a full-step velocity component whose half-step kick is h = a dt/2.
inline double onstep_variance(double h) {
    return std::max(T - h * h, 0.0);  // held at 0 in a hard collision (|a| dt > 2 sqrt T)
}

// Particle i: full-step velocity := c v(t) + s (Maxwell-Boltzmann draw of the
// variance above), s = sqrt(1 - c^2), then back to the half step v(t - dt/2)
// that the leap-frog move starts from. c = 0 (s = 1) redraws it.
void thermalise_onstep(int i, double c, double s) {
    const double g1 = rndgauss(), g2 = rndgauss();  // x first, as randomv
    const double hx = a[i].x * dt / 2, hy = a[i].y * dt / 2;
    v[i].x = c * (v[i].x + hx) + s * std::sqrt(onstep_variance(hx)) * g1 - hx;
    v[i].y = c * (v[i].y + hy) + s * std::sqrt(onstep_variance(hy)) * g2 - hy;
}

// Force side of Andersen, Maxwell-Boltzmann and Langevin.
void stochastic_onstep(int m) {
    switch (m) {
        case MD_ANDERSEN:
            for (int i = 0; i < N; i++)
                if (rnd() < dt / tau) thermalise_onstep(i, 0, 1);
            break;
        case MD_MAXWELL:
            counter -= dt;
            if (counter < 0) {
                for (int i = 0; i < N; i++) thermalise_onstep(i, 0, 1);
                counter += tau;
            }
            break;
        case MD_LANGEVIN: {
            // friction 1/(2 tau): the exact Ornstein-Uhlenbeck step of dt
            const double c = xexp(-dt / (2 * tau)), s = std::sqrt(1 - c * c);
            for (int i = 0; i < N; i++) thermalise_onstep(i, c, s);
            break;
        }
        default: break;
    }
}
}  // namespace

void berendsen_velocity() {
    const double s = xexp((T - Tk) * dt / tau);
    for_particles(N, [s](int i) {
        v[i].x *= s;
        v[i].y *= s;
    });
}

void thermostat_force(int m) {
    if (m == MD_ANDERSEN || m == MD_MAXWELL || m == MD_LANGEVIN) {
        stochastic_onstep(m);
    } else if (m == MD_NOSE_HOOVER) {
        xivpred = vpred(xiv, xivlast, xivllast);  // thermostat rate at the full step
        xivllast = xivlast;
        xivlast = xiv;
        friction_predicted(xivpred);
    }
}

double chisquare(int n) {
    if (n < 32) {  // few: one by one
        double S = 0;
        for (int k = 0; k < n; k++) {
            const double g = rndgauss();
            S += g * g;
        }
        return S;
    }
    // 2 Gamma(n/2), Marsaglia and Tsang's squeeze method: (1 + c x)^3 of a
    // normal x, accepted with the exact ratio of the densities
    const double dd = n / 2.0 - 1.0 / 3, c = 1 / std::sqrt(9 * dd);
    for (;;) {
        double x, w;
        do {
            x = rndgauss();
            w = 1 + c * x;
        } while (w <= 0);
        w = w * w * w;
        const double u = rnd();
        if (u < 1 - 0.0331 * (x * x) * (x * x) || xlog(u) < 0.5 * x * x + dd * (1 - w + xlog(w)))
            return 2 * dd * w;
    }
}

void thermostat_velocity(int m) {
    switch (m) {
        case MD_BERENDSEN: berendsen_velocity(); break;
        case MD_NOSE_HOOVER: {
            const double xiv0 = xiv, xi0 = xi;
            const double Q = En.Nf * T * tau * tau;  // thermostat mass
            xiv = xiv0 + (Tk / T - 1) * dt / (tau * tau);
            xi = xi0 + xiv * dt;
            Econserved = En.Ekin + En.Nf * T * xi0 +
                         Q * ((xiv / 2) * (xiv / 2) + (xiv0 / 2) * (xiv0 / 2));
            break;
        }
        case MD_BUSSI: {
            // canonical sampling through velocity rescaling: the new kinetic
            // energy is a canonical draw correlated with the old one over tau
            const int Nf = En.Nf;
            const double c = xexp(-dt / tau);
            const double R1 = rndgauss();
            const double S = chisquare(Nf - 1);
            if (!(Tk > 0)) break;  // no kinetic energy to rescale
            const double kappa = T / (Nf * Tk);
            const double alpha2 =
                c + (1 - c) * (R1 * R1 + S) * kappa + 2 * R1 * std::sqrt(c * (1 - c) * kappa);
            const double alpha = std::sqrt(alpha2);
            for_particles(N, [alpha](int i) {
                v[i].x *= alpha;
                v[i].y *= alpha;
            });
            break;
        }
        default: break;
    }
}

void thermostats_archive(archive_s& a) { a.pod(counter); }

}  // namespace partikum
