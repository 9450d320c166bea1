// Verlet neighbour list of the molecular-dynamics pair forces.
#include "engine/verlet.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "engine/linkcell.h"
#include "engine/pairfast.h"
#include "model/potentials.h"
#include "model/state.h"

namespace partikum {

namespace {

// The skin: pairs up to c + skin are listed. A thicker skin lists more pairs
// beyond the cutoff (each costs one distance per step) but lasts more steps;
// in the liquid near the triple point (T = 0.7) 0.6 lasts about 15 steps.
#ifndef SKIN
#define SKIN 0.6
#endif
constexpr double skin = SKIN;

nbrtable_s tab;
// Per packed particle k: its place at the build (b), its current place in
// the images of the build (pxy), the pair force summed on it (fxy).
std::vector<double> bx, by;
std::vector<pair2> pxy, fxy;

// What the list was built for.
bool valid = false;
int bN = -1, bbc = -1;
double bL = 0, bcut = -1;
pairfn bf = nullptr;

double lastL = 0;  // box side of the previous call
long nbuilds = 0;

void build() {
    ss.rlc = ss.c + skin;
    lcneighbours(tab);  // folds r into the box
    const size_t n = static_cast<size_t>(N);
    bx.resize(n);
    by.resize(n);
    pxy.resize(n);
    for (size_t k = 0; k < n; k++) {
        const vector& ri = r[tab.perm[k]];
        bx[k] = ri.x;
        by[k] = ri.y;
        pxy[k] = pair2{ri.x, ri.y};
    }
    valid = true;
    bN = N;
    bbc = bc;
    bL = L;
    bcut = ss.c;
    bf = f;
    nbuilds++;
}

// Current places in the images of the build; false when the list has
// expired: another system, or two particles that may together have closed a
// gap of the skin (also any NaN).
bool refresh() {
    if (!valid || N != bN || L != bL || bc != bbc || ss.c != bcut || f != bf) return false;
    const bool perx = bc != BC_BOX, pery = bc == BC_PERIODIC;
    double m1 = 0, m2 = 0;  // the two largest squared displacements
    bool nan = false;
    for (size_t k = 0; k < static_cast<size_t>(N); k++) {
        const vector& ri = r[tab.perm[k]];
        double x = ri.x, y = ri.y;
        // modulo L in the periodic directions: the frame folds particles into the box
        if (perx) x -= L * std::floor((x - bx[k]) / L + 0.5);
        if (pery) y -= L * std::floor((y - by[k]) / L + 0.5);
        pxy[k] = pair2{x, y};
        const double dx = x - bx[k], dy = y - by[k];
        const double d2 = dx * dx + dy * dy;
        nan |= d2 != d2;
        if (d2 > m2) {
            if (d2 > m1) {
                m2 = m1;
                m1 = d2;
            } else {
                m2 = d2;
            }
        }
    }
    return !nan && std::sqrt(m1) + std::sqrt(m2) < skin;
}

// The pair function of two squared distances at once (each lane as one call).
inline pair2 force2(const LJforce& fn, pair2 rr) { return fLJ2(rr, fn); }
inline pair2 force2(const anypair& fn, pair2 rr) {
    const pair2 fr = {fn(rr[0]), fn(rr[1])};
    return fr;
}

// The forces of the listed pairs into fxy, and their virial. Each particle's
// place and force are one register {x, y}; the pair function takes the
// squared distances of two partners at once.
template <class Fn, bool Virial>
void listforces(const Fn& fn, double& wxx, double& wyy) {
    const double shift[3] = {-L, 0, L};
    const int* first = tab.first.data();
    const int* segbeg = tab.segbeg.data();
    const unsigned char* segimg = tab.segimg.data();
    const int* nbr = tab.nbr.data();
    const pair2* p = pxy.data();
    pair2* fp = fxy.data();
    pair2 w = {0, 0};  // virial {xx, yy}
    for (int k = 0; k < N; k++) {
        pair2 gi = {0, 0};
        for (int s = first[k]; s < first[k + 1]; s++) {
            const pair2 sh = {shift[segimg[s] % 3], shift[segimg[s] / 3]};
            const pair2 ri = p[k] + sh;
            int t = segbeg[s];
            const int t1 = segbeg[s + 1];
            for (; t + 1 < t1; t += 2) {
                const int j0 = nbr[t], j1 = nbr[t + 1];
                const pair2 d0 = ri - p[j0], d1 = ri - p[j1];
                const pair2 q0 = d0 * d0, q1 = d1 * d1;
                const pair2 rr = {q0[0] + q0[1], q1[0] + q1[1]};
                const pair2 fr = force2(fn, rr);
                const pair2 g0 = fr[0] * d0, g1 = fr[1] * d1;
                gi += g0;
                gi += g1;
                fp[j0] -= g0;
                fp[j1] -= g1;
                if (Virial) {
                    w += g0 * d0;
                    w += g1 * d1;
                }
            }
            if (t < t1) {
                const int j = nbr[t];
                const pair2 d = ri - p[j];
                const pair2 g = fn(d[0] * d[0] + d[1] * d[1]) * d;
                gi += g;
                fp[j] -= g;
                if (Virial) w += g * d;
            }
        }
        fp[k] += gi;
    }
    wxx = w[0];
    wyy = w[1];
}

template <class Fn>
void forces(const Fn& fn, bool Pneeded, double& wxx, double& wyy) {
    if (Pneeded) listforces<Fn, true>(fn, wxx, wyy);
    else listforces<Fn, false>(fn, wxx, wyy);
}

}  // namespace

bool verlet_forces(bool Pneeded) {
    const bool steady = L == lastL;
    lastL = L;
    if (!steady || !(ss.c + skin < Lh) || N < 2) {
        valid = false;
        return false;
    }
    if (!refresh()) build();
    fxy.assign(static_cast<size_t>(N), pair2{0, 0});
    double wxx = 0, wyy = 0;
    if (f == fLJ) forces(LJforce{}, Pneeded, wxx, wyy);
    else forces(anypair{f}, Pneeded, wxx, wyy);
    for (size_t k = 0; k < static_cast<size_t>(N); k++) {
        vector& ai = a[tab.perm[k]];
        ai.x += fxy[k][0];
        ai.y += fxy[k][1];
    }
    if (Pneeded) {
        En.Pxx += wxx;  // virial of the pairs
        En.Pyy += wyy;
    }
    return true;
}

long verlet_builds() { return nbuilds; }

void reset_verlet() {
    valid = false;
    lastL = 0;
    bN = bbc = -1;
    bL = 0;
    bcut = -1;
    bf = nullptr;
}

}  // namespace partikum
