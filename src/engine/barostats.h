// Molecular-dynamics barostats (NPT): the box side L follows the set pressure P.
//
//   Berendsen  ln L relaxes by (Pinst - P) dt / (tau qtau K), K = rho (T + rho
//              + 50 rho^4) an estimate of the bulk modulus; at most e^+-0.01
//              per step; with the Berendsen thermostat on the particles.
//   MTK        Martyna-Tobias-Klein: box strain rate lambda' = d ln L/dt with
//              mass W = (2 Nf + 4) T (tau qtau)^2 and a Nose-Hoover thermostat
//              (mass Q = Nf T tau^2) on particles and box; both act on the
//              particles only through the friction of the force side.
// After every box change the density slider holds the new density, so that
// the frame (which derives L from that slider) keeps the barostat's box.
#pragma once

namespace partikum {

// Force side of MD_NPT_MTK: predicted friction (xi' + lambda'(1 + 2/Nf)).
void mtk_force();
// Velocity side of MD_NPT_BERENDSEN (Pinst from En.Pxx, En.Pyy).
void npt_berendsen();
// Velocity side of MD_NPT_MTK (Pinst of the current step).
void npt_mtk();

// Whether the barostat of any NPT method (MC or MD) may change the box side
// from L to Lnew: false when Lnew leaves the density bounds of the program
// (density_allowed), said once in an alert until the box is well inside
// again. The box then stays where it is. A box already outside may move
// towards the bounds.
bool npt_box_allowed(double Lnew);

}  // namespace partikum
