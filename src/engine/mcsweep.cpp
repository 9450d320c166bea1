// One Monte Carlo sweep and the NPT volume trial.
#include "engine/mcsweep.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/barostats.h"
#include "engine/linkcell.h"
#include "engine/mccells.h"
#include "engine/methods.h"
#include "engine/pairs.h"
#include "model/controls.h"
#include "model/random.h"
#include "model/state.h"

namespace partikum {

namespace {

// Pair energy change of moving particle i from (x0, y0) to (x1, y1), summed
// over all j != i for the current bc; image sums when the cutoff reaches
// beyond half the box.
double pairdU(int i, double x0, double y0, double x1, double y1) {
    double dU = 0;
    const pairfn uu = u;
    if (bc == BC_BOX) {
        for (int j = 0; j < N; j++) {
            if (j == i) continue;
            const double dx1 = x1 - r[j].x, dy1 = y1 - r[j].y;
            const double dx0 = x0 - r[j].x, dy0 = y0 - r[j].y;
            dU += uu(dx1 * dx1 + dy1 * dy1) - uu(dx0 * dx0 + dy0 * dy0);
        }
    } else if (ss.c < Lh) {  // nearest images suffice
        const bool py = bc == BC_PERIODIC;
        for (int j = 0; j < N; j++) {
            if (j == i) continue;
            const double dx1 = nidist(x1 - r[j].x), dx0 = nidist(x0 - r[j].x);
            const double dy1 = py ? nidist(y1 - r[j].y) : y1 - r[j].y;
            const double dy0 = py ? nidist(y0 - r[j].y) : y0 - r[j].y;
            dU += uu(dx1 * dx1 + dy1 * dy1) - uu(dx0 * dx0 + dy0 * dy0);
        }
    } else {  // small box: all images within nimg boxes
        const int ky = bc == BC_PERIODIC ? nimg : 0;
        for (int j = 0; j < N; j++) {
            if (j == i) continue;
            for (int k = -nimg; k <= nimg; k++) {
                const double dx1 = x1 - r[j].x + k * L, dx0 = x0 - r[j].x + k * L;
                for (int l = -ky; l <= ky; l++) {
                    const double dy1 = y1 - r[j].y + l * L, dy0 = y0 - r[j].y + l * L;
                    dU += uu(dx1 * dx1 + dy1 * dy1) - uu(dx0 * dx0 + dy0 * dy0);
                }
            }
        }
    }
    return dU;
}

// Wall and gravity energy change of a displacement (x0, y0) -> (x1, y1).
double walldU(double x0, double y0, double x1, double y1) {
    double dU = 0;
    if (bc == BC_PERIODIC) return 0;
    dU += uwally(y1) - uwally(y0) + uwallyL(L - y1) - uwallyL(L - y0) + gravity * (y1 - y0);
    if (bc == BC_BOX) dU += uwallx(x1) - uwallx(x0) + uwallxL(L - x1) - uwallxL(L - x0);
    return dU;
}

// Bring a trial coordinate back into [0, L] by whole box sides: one
// subtraction of floor(x/L) sides, which ends for any x (a loop adding L
// to 1e20 would never change it), and is x + L or x - L exactly for a move
// just across a side.
inline double wrap(double x) {
    if ((x >= 0 && x <= L) || !std::isfinite(x)) return x;
    return x - L * std::floor(x / L);
}

// Energy change of scaling all coordinates and L by s (pairs by the direct loop).
double volumedU_direct(double s2, bool flag) {
    double dU = 0;
    const pairfn uu = u;
    for (int i = 0; i < N; i++)
        for (int j = 0; j < i; j++) {
            double dx = r[i].x - r[j].x, dy = r[i].y - r[j].y;
            if (bc == BC_BOX || flag) {
                if (bc != BC_BOX) dx = nidist(dx);
                if (bc == BC_PERIODIC) dy = nidist(dy);
                const double rr = dx * dx + dy * dy;
                dU += uu(s2 * rr) - uu(rr);
            } else {
                const int ky = bc == BC_PERIODIC ? nimg : 0;
                for (int k = -nimg; k <= nimg; k++) {
                    const double ddx = dx + k * L;
                    for (int l = -ky; l <= ky; l++) {
                        const double ddy = dy + l * L;
                        const double rr = ddx * ddx + ddy * ddy;
                        dU += uu(s2 * rr) - uu(rr);
                    }
                }
            }
        }
    return dU;
}

void volumetrial(bool adjust) {
    const double lambda = dV * rndcos();
    double s = std::exp(lambda);  // linear scale factor of L and of all coordinates
    const bool flag = ss.c < Lh && ss.c < Lh * s;  // nearest images valid before and after
    const double m = std::max(1 / s, 1.0);
    const double R = m * ss.c;  // largest old distance that can end up inside the cutoff
    ss.rlc = R;
    ss.rrscale = s * s;
    nimg = static_cast<int>(R / L + 1);
    if (R > Lh) ss.ncell = 1;

    ss.dU = 0;
    if (bc != BC_PERIODIC)
        for (int i = 0; i < N; i++) {
            const double x = r[i].x, y = r[i].y;
            ss.dU += uwally(s * y) - uwally(y) + uwallyL(s * (L - y)) - uwallyL(L - y) +
                     gravity * (s - 1) * y;
            if (bc == BC_BOX)
                ss.dU += uwallx(s * x) - uwallx(x) + uwallxL(s * (L - x)) - uwallxL(L - x);
        }
    if (pair_path(FOR_VOLUME, R) == PATH_CELLS) {
        ss.lcf = u;
        cells_volume();
    } else {
        ss.dU += volumedU_direct(s * s, flag);
    }

    // (V'/V)^(N+1) exp(-(P dV + dU)/T), V the full box area: (V'/V)^N is the
    // Jacobian of scaling the coordinates, one more V'/V because the trial is
    // uniform in ln V rather than in V (without it <rho> = P/T N/(N-1) for
    // the ideal gas)
    // a box beyond the density bounds is refused like any rejected trial
    // (the acceptance number is drawn all the same, so the sequence stays)
    if (std::exp(2 * (N + 1) * lambda - (P * L * L * (s * s - 1) + ss.dU) / T) > rnd() && npt_box_allowed(L * s)) {
        Vaccepted++;
        // grown at most to 0.25, the largest trial a file or a command takes
        if (adjust && dV < 0.25) dV = std::min(0.25, dV * (1 + 0.01 * (1 - acc)));
        if (L2rho(L) < 1e-5) {  // the box has blown up: shrink and give up NPT
            errmessage = 2;
            keep_failure();
            method = MC_NVT;
            d = 0.3 / Lh;
            s = 0.8;
            note_recovery(MC_NPT, "the density fell below 1e-05; the box shrunk, %s", methodinfo[method]);
        }
        L *= s;
        Lh = L / 2;
        for (int i = 0; i < N; i++) {
            r[i].x *= s;
            r[i].y *= s;
        }
        sliders[SL_RHO]->value(std::log(L2rho(L)));
    } else {
        if (adjust && dV > 0.001 / std::sqrt(static_cast<double>(N))) dV *= 1 - 0.01 * acc;
    }
}

}  // namespace

bool MCgrid_build() { return mcgrid_build(ss.c); }

double MCpairdU_direct(int i, double x1, double y1) { return pairdU(i, r[i].x, r[i].y, x1, y1); }

double MCpairdU_cells(int i, double x1, double y1) { return mcgrid_dU(i, r[i].x, r[i].y, x1, y1); }

void MCsweep() {
    En.Ekin = 0;
    Lh = L / 2;
    nimg = static_cast<int>(ss.c / L + 1);
    const bool adjust = setd->value() != 0;
    const double k = 0.003 / std::sqrt(static_cast<double>(N));
    const bool creutz = method == MC_CREUTZ;
    const bool haswalls = bc != BC_PERIODIC;
    // O(neighbours) per move through the cells; the plain loop for small systems and boxes
    bool cells = pair_path(FOR_MOVE, ss.c) == PATH_GRID && MCgrid_build();

    // The random numbers of a move: a uniform point of the unit disc and, but
    // for Creutz's demon, the exponential deviate of mean T it is accepted
    // with. They do not depend on the moves before, so each move's numbers are
    // drawn while the energy change of the move before is still being summed
    // (the processor need not wait for that sum to go on); the same numbers in
    // the same order as drawing them at the start of each move.
    struct draws {
        double ux = 0, uy = 0, threshold = 0;
    };
    auto draw = [creutz]() {
        draws w;
        do {
            w.ux = rndcos();
            w.uy = rndcos();
        } while (w.ux * w.ux + w.uy * w.uy > 1);
        if (!creutz) w.threshold = -T * std::log(rnd());
        return w;
    };
    draws now = N > 0 ? draw() : draws{};
    for (int i = 0; i < N; i++) {
        if (npinned > 0 && pinned[i]) {  // no move for a pinned disk
            now = i + 1 < N ? draw() : draws{};
            En.Ekin += bag;
            continue;
        }
        if (d > 1) d = 1;
        const double x0 = r[i].x, y0 = r[i].y;
        const double x1 = wrap(x0 + now.ux * d * Lh), y1 = wrap(y0 + now.uy * d * Lh);

        double dU = haswalls ? walldU(x0, y0, x1, y1) : 0;
        dU += cells ? MCpairdU_cells(i, x1, y1) : pairdU(i, x0, y0, x1, y1);
        const draws next = i + 1 < N ? draw() : draws{};

        // demon energy: Creutz's conserved bag, or an exponential deviate of mean T
        const double threshold = creutz ? bag : (bag = now.threshold);
        now = next;
        if (threshold > dU) {
            bag = threshold - dU;
            r[i].x = x1;
            r[i].y = y1;
            if (cells) cells = mcgrid_move(i, x1, y1);  // false: the plain loop takes over
            accepted++;
            if (adjust) d *= 1 + k * (1 - acc);
        } else {
            if (adjust) d *= 1 - k * acc;
        }
        if (d > 1) d = 1;
        En.Ekin += bag;  // demon energy
    }

    Tk = En.Ekin / N;  // mean demon energy estimates the temperature
    if (adjust) sliders[SL_D]->value(std::log(d) / 7);
    if (method == MC_NPT) volumetrial(adjust);
    t += 1;
}

}  // namespace partikum
