// Wall functions and their selection by the wall bits.
#include "model/walls.h"

#include <initializer_list>

#include "model/controls.h"
#include "model/state.h"

namespace partikum {

// The energy is lowest where the force vanishes, 1.25/x^7 = 2/x^3, so x = 0.625^(1/4) = 0.889 and
// u = -0.843 walldens.
double uwalla(double x) {
    if (x <= 0) return -1e30 * x;  // penetration: every MC move ending here is rejected
    double i2 = 1 / (x * x);
    return walldens * (5.0 / 24.0 * i2 * i2 * i2 - i2);
}

double fwalla(double x) {
    double i = 1 / x;
    double i3 = i * i * i;
    return walldens * (1.25 * i3 * i3 * i - 2 * i3);
}

// Without the -1/x^2 term the energy falls steadily with x > 0 and has no minimum to hold a
// particle at the wall.
double uwallr(double x) {
    if (x <= 0) return -1e30 * x;
    double i2 = 1 / (x * x);
    return walldens * 5.0 / 24.0 * i2 * i2 * i2;
}

double fwallr(double x) {
    double i = 1 / x;
    double i3 = i * i * i;
    return 1.25 * walldens * i3 * i3 * i;
}

void setwalls() {
    // One bit picks energy and force together; a mixed pair would spoil energy conservation in
    // molecular dynamics.
    auto pick = [](int bit, pairfn& uw, pairfn& fw) {
        uw = (walls & bit) ? uwalla : uwallr;
        fw = (walls & bit) ? fwalla : fwallr;
    };
    pick(WALL_X0, uwallx, fwallx);
    pick(WALL_XL, uwallxL, fwallxL);
    pick(WALL_Y0, uwally, fwally);
    pick(WALL_YL, uwallyL, fwallyL);
}

// Only computes the mask: the caller must store it in `walls` and then run setwalls().
int walls_from_buttons() {
    int w = 0;
    if (buttons[BT_LEFT]->value() != 0) w |= WALL_X0;
    if (buttons[BT_RIGHT]->value() != 0) w |= WALL_XL;
    if (buttons[BT_TOP]->value() != 0) w |= WALL_Y0;     // y = 0 is drawn at the top
    if (buttons[BT_BOTTOM]->value() != 0) w |= WALL_YL;
    return w;
}

void walls_to_buttons(int mask) {
    buttons[BT_LEFT]->value((mask & WALL_X0) ? 1 : 0);
    buttons[BT_RIGHT]->value((mask & WALL_XL) ? 1 : 0);
    buttons[BT_TOP]->value((mask & WALL_Y0) ? 1 : 0);
    buttons[BT_BOTTOM]->value((mask & WALL_YL) ? 1 : 0);
}

// With only the left button on, the result is WALL_XL | WALL_Y0 | WALL_YL.
void cb_invertwalls() {
    for (int b : {BT_LEFT, BT_TOP, BT_RIGHT, BT_BOTTOM})
        buttons[b]->value(buttons[b]->value() != 0 ? 0 : 1);
    // Must follow the loop, since the mask is read back from the flipped buttons, and precede
    // setwalls(), which reads `walls`.
    walls = walls_from_buttons();
    setwalls();
}

}  // namespace partikum
