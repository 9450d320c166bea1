// Mean-square displacement with unwrapping across periodic boundaries.
#include "measure/msd.h"

#include <cmath>

namespace partikum {

int MSDskip = 0;

void msd_start() {
    MSDskip = 0;
    for (int i = 0; i < N; i++) {
        r0[i].x = rpbc[i].x = r[i].x / L;
        r0[i].y = rpbc[i].y = r[i].y / L;
    }
}

void MSD(vector* msd) {
    const bool perx = bc == BC_SLIT || bc == BC_PERIODIC;
    const bool pery = bc == BC_PERIODIC;
    double maxd = 0;
    // One direction: from here on s, p, s0 are in box units.
    auto follow = [&maxd](bool periodic, double s, double& p, double s0) {
        if (periodic) {
            double dd = s - p;
            while (dd > 0.5) { dd -= 1; s -= 1; }   // nearest image of the new position
            while (dd < -0.5) { dd += 1; s += 1; }
            if (std::fabs(dd) > maxd) maxd = std::fabs(dd);
        }
        p = s;  // unwrapped position
        return (s - s0) * (s - s0);
    };
    double mx = 0, my = 0;
    for (int i = 0; i < N; i++) mx += follow(perx, r[i].x / L, rpbc[i].x, r0[i].x);
    for (int i = 0; i < N; i++) my += follow(pery, r[i].y / L, rpbc[i].y, r0[i].y);
    msd->x += mx * L * L / N;  // mean over particles, in length units
    msd->y += my * L * L / N;
    if (MSDskip == 0 && maxd > 0.45) {  // moved too far to be followed
        errmessage = 3;
        MSDskip = 1;
    }
}

}  // namespace partikum
