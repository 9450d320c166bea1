// Linked-cell grid and the chord-height half-disc scan.
#include "engine/linkcell.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace partikum {

linklist_s lsloc;

namespace {

// 1 - 2^-52: keeps x just below L inside the last column.
constexpr double q = 0.9999999999999998;

std::vector<linklist_s*> grid;  // n*n cell heads, column-major
int gridn = 0;                  // size of the allocated grid

// Cell index of a coordinate already in cell units, limited to lo..hi (a
// particle that left a walled box, or a NaN, must still address the grid).
inline int cellindex(double xc, int lo, int hi) {
    if (!(xc > lo)) return lo;  // also NaN
    if (xc >= hi) return hi;
    return static_cast<int>(xc);
}

// Integer part (towards zero) of a value kept within a safe int range.
inline int clampint(double x, int lo, int hi) {
    if (!(x > lo)) return lo;
    if (x >= hi) return hi;
    return static_cast<int>(x);
}

// Nearest-image distance component for the reference list of the dump.
inline double nidist(double dx) { return Lh - std::fabs(Lh - std::fabs(dx)); }

void debugdump_header(double rl) {
    std::printf("# box=%.13g rl=%.14g\n", L, rl);
    for (int i = 0; i < N; i++) {
        std::printf("%16.11f %16.11f %3d cfg\n", r[i].x, r[i].y, i);
        for (int j = i + 1; j < N; j++) {
            double dx = r[i].x - r[j].x, dy = r[i].y - r[j].y;
            if (bc != BC_BOX) dx = nidist(dx);
            if (bc == BC_PERIODIC) dy = nidist(dy);
            dx = std::fabs(dx);
            dy = std::fabs(dy);
            std::printf("%16.11f %16.11f %d %d P%c\n", dx, dy, i, j,
                        dx * dx + dy * dy < ss.cq ? 'C' : 'E');
        }
    }
}

}  // namespace

int ncellauto(int n) { return n <= 56 ? 1 : static_cast<int>(std::sqrt(static_cast<double>(n)) / 3 + 0.5); }

void setncell() {
    if (ss.lcauto) ss.ncell = ncellauto(N);
}

void reset_linkcell() {
    grid.clear();
    gridn = 0;
    lsloc = linklist_s{};
}

linklist_s** linklist() {
    int n = ss.ncell;
    if (n <= 1) {
        n = 2;
        ss.ncell = 2;
    }
    if (n != gridn) {
        grid.assign(static_cast<size_t>(n) * n, nullptr);
        gridn = n;
    } else {
        std::fill(grid.begin(), grid.end(), nullptr);
    }
    const double rl = n / L * q;
    const bool vicsek = method == MD_VICSEK;
    for (int i = 0; i < N; i++) {
        vector& ri = r[i];
        if (bc != BC_BOX) {  // fold into [0, L) once
            if (ri.x < 0) ri.x += L;
            else if (ri.x >= L) ri.x -= L;
        }
        if (bc == BC_PERIODIC) {
            if (ri.y < 0) ri.y += L;
            else if (ri.y >= L) ri.y -= L;
        }
        linklist_s& s = site_storage[i];
        s.r = ri;
        s.i = i;
        s.a = &a[i];
        if (vicsek) {
            s.v = &v[i];
            s.vnbr = &vllast[i];
            s.wnbr = &wnbrs[i];
        }
        int ix = cellindex(ri.x * rl, 0, n - 1), iy = cellindex(ri.y * rl, 0, n - 1);
        linklist_s*& head = grid[static_cast<size_t>(ix) * n + iy];
        s.next = head;  // each list runs in decreasing particle index
        head = &s;
    }
    return grid.data();
}

void lc(lckernel kernel) {
    linklist_s** cell = linklist();
    const int n = ss.ncell;
    const double rl = n / L * q;
    const double width = L / n * q;  // cell width for distances
    const double R = ss.rlc, RR = R * R;
    const bool periodic = bc == BC_PERIODIC;
    if (kernel == debuglc) debugdump_header(rl);

    for (int ix = 0; ix < n; ix++)
        for (int iy = 0; iy < n; iy++)
            for (linklist_s* s = cell[static_cast<size_t>(ix) * n + iy]; s; s = s->next) {
                lsloc = *s;
                const double xr = s->r.x * rl, yr = s->r.y * rl;
                int ixmax = clampint((s->r.x + R) * rl, 0, 2 * n);
                if (bc == BC_BOX && ixmax > n - 1) ixmax = n - 1;
                int jx = ix;
                for (int jxu = ix; jxu <= ixmax; jxu++, jx++) {
                    if (jx >= n) {  // wrapped round in x: look at the images
                        jx = 0;
                        lsloc.r.x -= L;
                    }
                    // distance from the particle to the near edge of the column
                    const double dxmin = jxu == ix ? 0 : (jxu - xr) * width;
                    double dyq = RR - dxmin * dxmin;  // squared chord half-height
                    if (dyq < 0) {
                        if (dyq / RR < -1e-12) {
                            std::fprintf(stderr, "linkcell problem: dyq=%g, set to 0\n", dyq);
                            std::printf("linkcell problem: dyq=%g, set to 0\n", dyq);
                        }
                        dyq = 0;
                    }
                    const double dy = std::sqrt(dyq);
                    int iymax = clampint(yr + dy * rl, -n, 2 * n);
                    if (!periodic && iymax > n - 1) iymax = n - 1;
                    linklist_s** column = cell + static_cast<size_t>(jx) * n;
                    if (jx == ix) {
                        // own column upwards; in the own cell only the sites after this one
                        if (iymax < iy) iymax = iy;
                        int jy = iy;
                        for (int jyu = iy; jyu <= iymax; jyu++) {
                            kernel(jy == iy ? lsloc.next : column[jy]);
                            if (++jy == n) {
                                jy = 0;
                                if (periodic) lsloc.r.y -= L;
                            }
                        }
                    } else {
                        int iymin = clampint(n + yr - dy * rl, 0, 3 * n) - n;  // floor above -n
                        int jyu = iymin;
                        if (iymin < 0) {
                            if (periodic) lsloc.r.y += L;
                            else jyu = 0;
                        }
                        int jy = jyu < 0 ? jyu + n : jyu;
                        for (; jyu <= iymax; jyu++) {
                            kernel(column[jy]);
                            if (++jy == n) {
                                jy = 0;
                                if (periodic) lsloc.r.y -= L;
                            }
                        }
                    }
                    lsloc.r.y = s->r.y;
                }
            }
    if (kernel == debuglc) std::exit(0);
}

void MDlc(linklist_s* j) {
    const pairfn fn = ss.lcf;
    const double xi = lsloc.r.x, yi = lsloc.r.y;
    vector* ai = lsloc.a;
    for (; j; j = j->next) {
        const double dx = xi - j->r.x, dy = yi - j->r.y;
        const double rr = dx * dx + dy * dy;
        const double fr = fn(rr);
        if (fr != 0) {  // lets a NaN through on purpose
            ai->x += fr * dx;
            ai->y += fr * dy;
            j->a->x -= fr * dx;
            j->a->y -= fr * dy;
        }
    }
}

void MDlcPneeded(linklist_s* j) {
    const pairfn fn = ss.lcf;
    const double xi = lsloc.r.x, yi = lsloc.r.y;
    vector* ai = lsloc.a;
    for (; j; j = j->next) {
        const double dx = xi - j->r.x, dy = yi - j->r.y;
        const double rr = dx * dx + dy * dy;
        const double fr = fn(rr);
        if (fr != 0) {
            ai->x += fr * dx;
            ai->y += fr * dy;
            j->a->x -= fr * dx;
            j->a->y -= fr * dy;
            En.Pxx += fr * dx * dx;  // virial of the pair
            En.Pyy += fr * dy * dy;
        }
    }
}

void MDlcVicsek(linklist_s* j) {
    const pairfn fn = ss.lcf;
    const double xi = lsloc.r.x, yi = lsloc.r.y;
    vector* ai = lsloc.a;
    for (; j; j = j->next) {
        const double dx = xi - j->r.x, dy = yi - j->r.y;
        const double rr = dx * dx + dy * dy;
        const double fr = fn(rr);
        if (fr != 0) {
            ai->x += fr * dx;
            ai->y += fr * dy;
            j->a->x -= fr * dx;
            j->a->y -= fr * dy;
            const double w = ss.cq - rr;  // neighbour weight
            j->vnbr->x += w * lsloc.v->x;
            j->vnbr->y += w * lsloc.v->y;
            lsloc.vnbr->x += w * j->v->x;
            lsloc.vnbr->y += w * j->v->y;
            *lsloc.wnbr += w;
            *j->wnbr += w;
        }
    }
}

void MCNPTlc(linklist_s* j) {
    const pairfn fn = ss.lcf;
    const double xi = lsloc.r.x, yi = lsloc.r.y, s2 = ss.rrscale;
    double dU = 0;
    for (; j; j = j->next) {
        const double dx = xi - j->r.x, dy = yi - j->r.y;
        const double rr = dx * dx + dy * dy;
        dU += fn(s2 * rr) - fn(rr);  // energy change of the pair under the scaling
    }
    ss.dU += dU;
}

void debuglc(linklist_s* j) {
    for (; j; j = j->next) {
        const double dx = lsloc.r.x - j->r.x, dy = lsloc.r.y - j->r.y;
        std::printf("%16.11f %16.11f %d %d L%c\n", std::fabs(dx), std::fabs(dy), lsloc.i, j->i,
                    dx * dx + dy * dy < ss.cq ? 'C' : 'E');
    }
}

}  // namespace partikum
