// One Monte Carlo sweep and the NPT volume trial.
#include "engine/mcsweep.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/frame.h"
#include "engine/linkcell.h"
#include "io/simfile.h"
#include "model/controls.h"
#include "model/random.h"
#include "model/state.h"

namespace partikum {

namespace {

// Nearest-image distance component (|dx| folded into 0..Lh).
inline double nidist(double dx) { return Lh - std::fabs(Lh - std::fabs(dx)); }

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

// The sweep's cell grid: cells at least c wide, so that every partner within
// the cutoff of a point lies in the 3 x 3 cells around the point's cell. It is
// rebuilt at the start of every sweep (N, L and the positions may have changed
// since) and follows every accepted move; with fewer than 3 cells per side the
// plain loop above serves instead.
struct mcgrid_s {
    int n = 0;          // cells per side; 0: no grid in use
    double rl = 0;      // cells per unit length
    std::vector<int> head;  // first particle of each cell, -1 if none
    int next[NMAX], prev[NMAX], cell[NMAX];
} grid;

inline int gridcoord(double x, bool periodic) {
    double f = std::floor(x * grid.rl);
    if (!(std::fabs(f) < 1e9)) f = 0;  // a lost (NaN or far-away) particle still gets a cell
    int k = static_cast<int>(f);
    if (periodic) {
        k %= grid.n;
        if (k < 0) k += grid.n;
    } else {
        k = std::min(grid.n - 1, std::max(0, k));
    }
    return k;
}
inline int gridcell(double x, double y) {
    return gridcoord(x, bc != BC_BOX) * grid.n + gridcoord(y, bc == BC_PERIODIC);
}

void grid_link(int i, int c) {
    grid.cell[i] = c;
    grid.prev[i] = -1;
    grid.next[i] = grid.head[c];
    if (grid.head[c] >= 0) grid.prev[grid.head[c]] = i;
    grid.head[c] = i;
}
void grid_unlink(int i) {
    const int c = grid.cell[i];
    if (grid.prev[i] >= 0) grid.next[grid.prev[i]] = grid.next[i];
    else grid.head[c] = grid.next[i];
    if (grid.next[i] >= 0) grid.prev[grid.next[i]] = grid.prev[i];
}

// Pair energy change of moving particle i from (x0, y0) to (x1, y1), summed
// over its partners in the 3 x 3 cells around each place (one pass when both
// places share a cell); distances as in the plain loop. Partners beyond the
// cutoff, where u is exactly 0, are skipped before u is called.
double celldU(int i, double x0, double y0, double x1, double y1) {
    const int n = grid.n;
    const bool px = bc != BC_BOX, py = bc == BC_PERIODIC;
    const pairfn uu = u;
    const double cq = ss.cq;
    const int c0x = gridcoord(x0, px), c0y = gridcoord(y0, py);
    const int c1x = gridcoord(x1, px), c1y = gridcoord(y1, py);
    const bool together = c0x == c1x && c0y == c1y;
    double U0 = 0, U1 = 0;
    // mode 0: both places (shared cells), 1: the old place only, 2: the new one
    for (int mode = together ? 0 : 1; mode <= (together ? 0 : 2); mode++) {
        const int cx = mode == 2 ? c1x : c0x, cy = mode == 2 ? c1y : c0y;
        for (int ax = cx - 1; ax <= cx + 1; ax++) {
            int jx = ax;
            if (jx < 0 || jx >= n) {
                if (!px) continue;
                jx = (jx + n) % n;
            }
            for (int ay = cy - 1; ay <= cy + 1; ay++) {
                int jy = ay;
                if (jy < 0 || jy >= n) {
                    if (!py) continue;
                    jy = (jy + n) % n;
                }
                for (int j = grid.head[jx * n + jy]; j >= 0; j = grid.next[j]) {
                    if (j == i) continue;
                    const double xj = r[j].x, yj = r[j].y;
                    if (mode != 2) {
                        const double dx = px ? nidist(x0 - xj) : x0 - xj;
                        const double dy = py ? nidist(y0 - yj) : y0 - yj;
                        const double rr = dx * dx + dy * dy;
                        if (!(rr > cq)) U0 += uu(rr);
                    }
                    if (mode != 1) {
                        const double dx = px ? nidist(x1 - xj) : x1 - xj;
                        const double dy = py ? nidist(y1 - yj) : y1 - yj;
                        const double rr = dx * dx + dy * dy;
                        if (!(rr > cq)) U1 += uu(rr);
                    }
                }
            }
        }
    }
    return U1 - U0;
}

// Wall and gravity energy change of a displacement (x0, y0) -> (x1, y1).
double walldU(double x0, double y0, double x1, double y1) {
    double dU = 0;
    if (bc == BC_PERIODIC) return 0;
    dU += uwally(y1) - uwally(y0) + uwallyL(L - y1) - uwallyL(L - y0) + gravity * (y1 - y0);
    if (bc == BC_BOX) dU += uwallx(x1) - uwallx(x0) + uwallxL(L - x1) - uwallxL(L - x0);
    return dU;
}

// Bring a trial coordinate back into [0, L].
inline double wrap(double x) {
    if (!std::isfinite(x)) return x;
    while (x < 0) x += L;
    while (x > L) x -= L;
    return x;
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
    if (ss.ncell > 1) {
        ss.lcf = u;
        lc(MCNPTlc);
    } else {
        ss.dU += volumedU_direct(s * s, flag);
    }

    // (V'/V)^(N+1) exp(-(P dV + dU)/T), V the full box area: (V'/V)^N is the
    // Jacobian of scaling the coordinates, one more V'/V because the trial is
    // uniform in ln V rather than in V (without it <rho> = P/T N/(N-1) for
    // the ideal gas)
    if (std::exp(2 * (N + 1) * lambda - (P * L * L * (s * s - 1) + ss.dU) / T) > rnd()) {
        Vaccepted++;
        if (adjust && dV < 0.25) dV *= 1 + 0.01 * (1 - acc);
        if (L2rho(L) < 1e-5) {  // the box has blown up: shrink and give up NPT
            errmessage = 2;
            if (debug) savesim("debug.sim");
            method = MC_NVT;
            d = 0.3 / Lh;
            s = 0.8;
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

bool MCgrid_build() {
    const int n = static_cast<int>(L / ss.c);
    grid.n = n >= 3 && ss.c < Lh ? n : 0;
    if (!grid.n) return false;
    grid.rl = n / L;
    grid.head.assign(static_cast<size_t>(n) * n, -1);
    for (int i = N - 1; i >= 0; i--) grid_link(i, gridcell(r[i].x, r[i].y));
    return true;
}

double MCpairdU_direct(int i, double x1, double y1) { return pairdU(i, r[i].x, r[i].y, x1, y1); }

double MCpairdU_cells(int i, double x1, double y1) { return celldU(i, r[i].x, r[i].y, x1, y1); }

void MCsweep() {
    En.Ekin = 0;
    Lh = L / 2;
    nimg = static_cast<int>(ss.c / L + 1);
    const bool adjust = setd->value() != 0;
    const double k = 0.003 / std::sqrt(static_cast<double>(N));
    const bool creutz = method == MC_CREUTZ;
    const bool haswalls = bc != BC_PERIODIC;
    const bool cells = MCgrid_build();

    for (int i = 0; i < N; i++) {
        if (d > 1) d = 1;
        const double x0 = r[i].x, y0 = r[i].y;
        double ux, uy;
        do {  // uniform point of the unit disc
            ux = rndcos();
            uy = rndcos();
        } while (ux * ux + uy * uy > 1);
        const double x1 = wrap(x0 + ux * d * Lh), y1 = wrap(y0 + uy * d * Lh);

        double dU = haswalls ? walldU(x0, y0, x1, y1) : 0;
        dU += cells ? MCpairdU_cells(i, x1, y1) : pairdU(i, x0, y0, x1, y1);

        // demon energy: Creutz's conserved bag, or an exponential deviate of mean T
        const double threshold = creutz ? bag : (bag = -T * std::log(rnd()));
        if (threshold > dU) {
            bag = threshold - dU;
            r[i].x = x1;
            r[i].y = y1;
            if (cells) {  // the particle may have changed its cell
                const int c = gridcell(x1, y1);
                if (c != grid.cell[i]) {
                    grid_unlink(i);
                    grid_link(i, c);
                }
            }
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
    if (debug) debugtimer("MC");
    t += 1;
}

}  // namespace partikum
