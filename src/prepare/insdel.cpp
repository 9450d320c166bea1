// Insertion and removal of particles.
#include "prepare/insdel.h"

#include <cmath>
#include <vector>

#include "engine/methods.h"
#include "model/random.h"

namespace partikum {

namespace {

// Random removal: each pass removes one of the k + 1 particles still present
// with equal probability by moving the last one into its slot. Only the
// position moves; the slot keeps its velocity and colour.
void remove_down_to(int n) {
    for (int k = N - 1; k >= n; k--) {
        const int j = static_cast<int>((k + 1) * rnd());
        if (j < k) r[j] = r[k];
    }
}

// Squared nearest-image distance of the trial point from particle p
// (used in every boundary condition: it is only an exclusion test).
double trial_dist2(double x, double y, const vector& p) {
    const double dx = nidist(x - p.x);
    const double dy = nidist(y - p.y);
    return dx * dx + dy * dy;
}

// The particles present, sorted into square cells at least sqrt(0.68) wide
// (the largest exclusion distance of insert_one), so that a trial point
// needs only the 3 x 3 cells around it, across the sides in both directions
// as nidist measures. The cells hold exactly the particles of the plain
// loop's test within the exclusion distance, so the answer (and every
// random number drawn) is the same; the plain loop serves a box under three
// cells a side, or particles outside the box, where nidist is no distance
// modulo L.
struct exclusion_grid {
    int m = 0;  // cells per side; 0: the plain loop
    double rw = 0;
    std::vector<int> head, next;
    int cell(double c) const {
        const int k = static_cast<int>(c * rw);
        return k < 0 ? 0 : k >= m ? m - 1 : k;
    }
    void add(int i) {
        const size_t c = static_cast<size_t>(cell(r[i].x)) * m + cell(r[i].y);
        next[static_cast<size_t>(i)] = head[c];
        head[c] = i;
    }
    void build(int n, int capacity) {
        m = static_cast<int>(L / 0.825);
        bool inside = true;
        for (int i = 0; i < n; i++) inside &= r[i].x >= 0 && r[i].x <= L && r[i].y >= 0 && r[i].y <= L;
        if (m < 3 || !inside || n < 64) {
            m = 0;
            return;
        }
        rw = m / L;
        head.assign(static_cast<size_t>(m) * m, -1);
        next.assign(static_cast<size_t>(capacity), -1);
        for (int i = 0; i < n; i++) add(i);
    }
    // Whether no particle p < i is closer than sqrt(q) to (x, y).
    bool free(int i, double x, double y, double q) const {
        if (m == 0) {
            for (int p = 0; p < i; p++)
                if (!(trial_dist2(x, y, r[p]) >= q)) return false;
            return true;
        }
        const int cx = cell(x), cy = cell(y);
        for (int dx = -1; dx <= 1; dx++)
            for (int dy = -1; dy <= 1; dy++) {
                const int gx = (cx + dx + m) % m, gy = (cy + dy + m) % m;
                for (int p = head[static_cast<size_t>(gx) * m + gy]; p >= 0; p = next[static_cast<size_t>(p)])
                    if (!(trial_dist2(x, y, r[p]) >= q)) return false;
            }
        return true;
    }
};

// Insertion of particle i at a random place inside the accessible region,
// keeping a squared distance q from the others; q shrinks by 0.1 % per
// attempt, so even a box at close packing takes a new particle eventually.
void insert_one(int i, exclusion_grid& grid) {
    double q = 0.68;  // sqrt(0.68) = 0.82: close, but not overlapping
    double x, y;
    for (;;) {
        switch (bc) {
            case BC_BOX:
                x = (L - 1.6) * rnd() + 0.8;
                y = (L - 1.6) * rnd() + 0.8;
                break;
            case BC_SLIT:
                x = L * rnd();
                y = (L - 1.6) * rnd() + 0.8;
                break;
            default:
                x = L * rnd();
                y = L * rnd();
                break;
        }
        if (i == 0) break;
        q *= 0.999;
        if (grid.free(i, x, y, q)) break;
    }
    r[i].x = x;
    r[i].y = y;
    const double s = std::sqrt(T);  // Maxwell-Boltzmann velocity at T
    v[i].x = s * rndgauss();
    v[i].y = s * rndgauss();
    a[i] = zero;
    if (grid.m > 0) grid.add(i);
}

}  // namespace

void insdel(double n) {
    if (!(n == n)) return;  // not a number: keep the system as it is
    double rounded = std::floor(n + 0.5);
    if (rounded == N) return;
    if (rounded < 1) rounded = 1;
    if (rounded > Nlimit) rounded = Nlimit;
    const int target = static_cast<int>(rounded);
    if (target < N) remove_down_to(target);
    if (target > N) {
        exclusion_grid grid;
        grid.build(N, target);
        for (int i = N; i < target; i++) insert_one(i, grid);
    }
    N = target;
    degrees_of_freedom();
}

}  // namespace partikum
