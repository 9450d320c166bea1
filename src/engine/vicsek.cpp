// Vicsek alignment.
#include "engine/vicsek.h"

#include <cmath>

#include "engine/thermostats.h"
#include "model/state.h"

namespace partikum {

void vicsek_pair(int i, int j, double rr) {
    const double w = ss.cq - rr;  // neighbour weight
    vllast[i].x += w * v[j].x;
    vllast[i].y += w * v[j].y;
    vllast[j].x += w * v[i].x;
    vllast[j].y += w * v[i].y;
    wnbrs[i] += w;
    wnbrs[j] += w;
}

void vicsek_force() {
    const double cq = ss.cq;
    for (int i = 0; i < N; i++) {
        // weighted mean velocity; the particle itself counts with weight c^2
        const double den = wnbrs[i] + cq;
        const double mx = (cq * v[i].x + vllast[i].x) / den;
        const double my = (cq * v[i].y + vllast[i].y) / den;
        const double mm = mx * mx + my * my;
        if (mm > 0) {  // a zero mean leaves no direction: keep the velocity
            const double s = std::sqrt(T / mm);  // speed sqrt(T)
            v[i].x = mx * s;
            v[i].y = my * s;
        }
    }
    langevin_force();
}

}  // namespace partikum
