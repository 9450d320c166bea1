// Dragging and pinning disks (see hands.h).
#include "prepare/hands.h"

#include <cmath>
#include <cstring>

#include "engine/methods.h"
#include "model/potentials.h"
#include "model/state.h"
#include "model/walls.h"

namespace partikum {

double dragwork = 0;

namespace {
int held = -1;               // the disk in the hand
vector target = {0, 0};      // where the hand wants it
bool moved = false;          // target changed since the disk was put there

// Nearest-image difference in the periodic directions of the current bc.
void nearest(double& dx, double& dy) {
    if (bc != BC_BOX) dx = ni(dx);
    if (bc == BC_PERIODIC) dy = ni(dy);
}

void count_pins() {
    int n = 0;
    for (int i = 0; i < N; i++) n += pinned[i] != 0;
    if (n != npinned) {
        npinned = n;
        degrees_of_freedom();  // the pins are no degrees of freedom
    }
}
}  // namespace

double disk_energy(int i, double x, double y) {
    double U = gravity * y;  // as in the measurement pass
    if (bc == BC_BOX || bc == BC_SLIT) U += uwally(y) + uwallyL(L - y);
    if (bc == BC_BOX) U += uwallx(x) + uwallxL(L - x);
    for (int j = 0; j < N; j++) {
        if (j == i) continue;
        double dx = x - r[j].x, dy = y - r[j].y;
        nearest(dx, dy);
        U += u(dx * dx + dy * dy);  // pair energy
    }
    return U;
}

int disk_at(double x, double y, double reach) {
    int best = -1;
    double bestrr = reach * reach;
    for (int i = 0; i < N; i++) {
        double dx = r[i].x - x, dy = r[i].y - y;
        nearest(dx, dy);
        const double rr = dx * dx + dy * dy;
        if (rr < bestrr) {
            bestrr = rr;
            best = i;
        }
    }
    return best;
}

void toggle_pin(int i) {
    if (i < 0 || i >= N) return;
    pinned[i] ^= PIN_USER;
    if (pinned[i] & PIN_USER) v[i] = zero;
    count_pins();
}

void hand_grab(int i) {
    if (i < 0 || i >= N) return;
    held = i;
    target = r[i];
    moved = false;
    dragwork = 0;
    pinned[i] |= PIN_HELD;
    count_pins();
}

void hand_move(double x, double y) {
    if (held < 0) return;
    if (bc != BC_BOX) x -= L * std::floor(x / L);
    else x = std::fmin(std::fmax(x, 0.5), L - 0.5);  // inside the walls
    if (bc == BC_PERIODIC) y -= L * std::floor(y / L);
    else y = std::fmin(std::fmax(y, 0.5), L - 0.5);
    target = {x, y};
    moved = true;
}

void hand_release() {
    if (held < 0) return;
    if (held < N) {
        pinned[held] &= ~PIN_HELD;
        v[held] = zero;  // let go at rest
    }
    held = -1;
    count_pins();
}

int hand_held() { return held; }

void hand_apply() {
    if (N < Nlimit) std::memset(pinned + N, 0, static_cast<size_t>(Nlimit - N));  // slots without a disk
    if (held >= N) held = -1;  // the disk was removed
    if (held >= 0) {
        const vector& p = r[held];
        double W = -0.5 * (v[held].x * v[held].x + v[held].y * v[held].y);  // kinetic energy taken away
        v[held] = zero;
        if (moved) {
            W += disk_energy(held, target.x, target.y) - disk_energy(held, p.x, p.y);
            r[held] = target;  // the forced move
            moved = false;
        }
        handwork += W;
        dragwork += W;
    }
    count_pins();
}

void clear_pins() {
    clear_array(pinned, sizeof pinned);
    npinned = 0;
    held = -1;
    moved = false;
    handwork = dragwork = 0;
}

}  // namespace partikum
