// Soft walls.
//
// The wall potential is the 8-4 Lennard-Jones potential integrated over a
// half-plane of wall material, as a function of the distance x of the
// particle from the wall; walldens is pi times the wall's number density.
//   attractive: u = w (5/(24 x^6) - 1/x^2),  f = -du/dx = w (1.25/x^7 - 2/x^3)
//   repulsive:  u = w 5/(24 x^6),            f = 1.25 w / x^7
// f > 0 pushes away from the wall. On or beyond the wall (x <= 0) the energy
// is 1e30 per unit of penetration, so that a Monte Carlo move ending there is
// always rejected.
#pragma once

namespace partikum {

double uwalla(double x);
double fwalla(double x);
double uwallr(double x);
double fwallr(double x);

// Points the eight wall functions at the attractive or repulsive pair by the
// bits of `walls`.
void setwalls();

// The wall bits from the four wall buttons (left x = 0, right x = L,
// top y = 0, bottom y = L).
int walls_from_buttons();
// The other way: each wall button on where its bit of `mask` is set.
void walls_to_buttons(int mask);

// Inverts the four wall buttons, rebuilds `walls` from them, setwalls().
void cb_invertwalls();

}  // namespace partikum
