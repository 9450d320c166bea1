// Insertion and removal of particles.
#include "prepare/insdel.h"

#include <cmath>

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

// Insertion of particle i at a random place inside the accessible region,
// keeping a squared distance q from the others; q shrinks by 0.1 % per
// attempt, so even a box at close packing takes a new particle eventually.
void insert_one(int i) {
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
        bool free = true;
        for (int p = 0; p < i && free; p++) free = trial_dist2(x, y, r[p]) >= q;
        if (free) break;
    }
    r[i].x = x;
    r[i].y = y;
    const double s = std::sqrt(T);  // Maxwell-Boltzmann velocity at T
    v[i].x = s * rndgauss();
    v[i].y = s * rndgauss();
    a[i] = zero;
}

}  // namespace

void insdel(double n) {
    if (!(n == n)) return;  // not a number: keep the system as it is
    double rounded = std::floor(n + 0.5);
    if (rounded == N) return;
    if (rounded < 1) rounded = 1;
    if (rounded > NMAX) rounded = NMAX;
    const int target = static_cast<int>(rounded);
    if (target < N) remove_down_to(target);
    for (int i = N; i < target; i++) insert_one(i);
    N = target;
    degrees_of_freedom();
}

}  // namespace partikum
