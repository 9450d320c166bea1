// Shared helpers of the engine tests: prepared liquids, the plain double loop
// as reference for energies and virials, and block statistics.
#pragma once

#include <cmath>
#include <vector>

#include "model/random.h"
#include "model/potentials.h"
#include "model/walls.h"
#include "model/controls.h"
#include "io/reset.h"
#include "model/state.h"

namespace partikum {
namespace testing_support {

// A fresh program state with LJ c = 4, walls set, the given seed.
inline void fresh(int seed) {
    reset_state();
    rndinit(0, seed);
    setss(FF_LJ, 4);
    setwalls();
}

// n particles on a square lattice filling a periodic box at density rho.
inline void lattice(int n, double rho, int boundary = BC_PERIODIC) {
    N = n;
    bc = boundary;
    L = rho2L(rho);
    Lh = L / 2;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    const double off = boundary == BC_PERIODIC ? 0 : 0.6;
    const double h = (L - 2 * off) / side;
    for (int i = 0; i < n; i++) {
        r[i].x = off + (i % side + 0.5) * h;
        r[i].y = off + (i / side + 0.5) * h;
        v[i] = zero;
    }
}

// Fold positions back into the box in the periodic directions, as the frame
// does after its molecular-dynamics steps.
inline void wrap_into_box() {
    for (int i = 0; i < N; i++) {
        if (bc != BC_BOX) r[i].x -= L * std::floor(r[i].x / L);
        if (bc == BC_PERIODIC) r[i].y -= L * std::floor(r[i].y / L);
    }
}

// Reference displacement with the nearest image of the current bc.
inline void nearest(double& dx, double& dy) {
    if (bc != BC_BOX) dx = ni(dx);
    if (bc == BC_PERIODIC) dy = ni(dy);
}

// Pair energy and pair virial sum f(rr)*rr by the plain double loop (nearest images).
struct pairsums {
    double U = 0, W = 0;
};
inline pairsums direct_pairs() {
    pairsums s;
    for (int i = 0; i < N; i++)
        for (int j = i + 1; j < N; j++) {
            double dx = r[i].x - r[j].x, dy = r[i].y - r[j].y;
            nearest(dx, dy);
            const double rr = dx * dx + dy * dy;
            s.U += u(rr);
            s.W += f(rr) * rr;
        }
    return s;
}

// Mean and standard error from consecutive block means of a series.
struct stat {
    double mean = 0, se = 0;
};
inline stat blocks(const std::vector<double>& x, int nblocks = 20) {
    stat s;
    const int per = static_cast<int>(x.size()) / nblocks;
    std::vector<double> m(nblocks, 0);
    for (int b = 0; b < nblocks; b++) {
        for (int k = 0; k < per; k++) m[b] += x[b * per + k];
        m[b] /= per;
        s.mean += m[b];
    }
    s.mean /= nblocks;
    double var = 0;
    for (double mb : m) var += (mb - s.mean) * (mb - s.mean);
    s.se = std::sqrt(var / (nblocks - 1) / nblocks);
    return s;
}

}  // namespace testing_support
}  // namespace partikum
