// The shift-register generator, its seeding and the derived distributions.
#include "model/random.h"

#include <sys/time.h>

#include <cmath>
#include <initializer_list>
#include <memory>

#include "model/arith.h"

namespace partikum {

uint32_t ra[RND_RING];
int nd = RND_RING;
int phase = 0;
double gauss2 = 0;

int seed_from_time() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    // 32-bit arithmetic with wrap-around, as the seed has always been formed
    uint32_t s = static_cast<uint32_t>(tv.tv_sec) * 10000u + static_cast<uint32_t>(tv.tv_usec / 100);
    return static_cast<int>(static_cast<int32_t>(s));
}

int initIrnd(irndgen_s* g) {
    // ind < 19004269 ~ 2^31/113, so the product stays below 2^31
    g->ind = static_cast<int32_t>((static_cast<int64_t>(g->ind) * 113) % 19004269);
    int32_t j = g->ind / g->div;  // always < count
    int32_t result = g->tab[j];
    g->lcg = static_cast<int32_t>(static_cast<uint32_t>(g->lcg) * 78125u);
    g->tab[j] = g->lcg;
    return result;
}

int rndinit(int count, int seed) {
    if (seed == 0) seed = seed_from_time();
    if (count <= 0) count = 47;
    if (count > 1023) count = 1023;
    std::unique_ptr<int32_t[]> tab(new int32_t[count]);
    irndgen_s g;
    g.tab = tab.get();
    g.lcg = static_cast<int32_t>((static_cast<uint32_t>(seed) | 1u) * 1977187397u);
    uint32_t mag = seed < 0 ? 0u - static_cast<uint32_t>(seed) : static_cast<uint32_t>(seed);
    g.ind = static_cast<int32_t>(mag % 112u + 1u);
    g.div = 19004269 / count + 1;
    for (int k = 0; k < count; k++) {
        g.lcg = static_cast<int32_t>(static_cast<uint32_t>(g.lcg) * 78125u);
        g.tab[k] = g.lcg;
    }
    for (int k = 0; k < RND_RING; k++) ra[k] = static_cast<uint32_t>(initIrnd(&g));
    for (int shift : {7, 13, 19})
        for (int k = 0; k < RND_RING; k++) ra[k] ^= static_cast<uint32_t>(initIrnd(&g)) >> shift;
    nd = RND_RING;
    // a freshly seeded generator starts a new Gaussian pair
    phase = 0;
    gauss2 = 0;
    return -1;
}

unsigned irnd(unsigned n) {
    uint64_t w = Irnd();
    return static_cast<unsigned>((w * n) >> 32);
}

double rndgauss() {
    int before = phase;
    phase = (phase + 1) & 0x3fffffff;  // only its parity matters; never overflows
    if (before & 1) return gauss2;
    double phi = M_PI * rndcos();
    double x;
    do x = rnd(); while (x == 0);  // ln 0: draw again (probability 2^-64)
    double rho = std::sqrt(-2 * xlog(x));
    gauss2 = rho * xsin(phi);
    return rho * xcos(phi);
}

}  // namespace partikum
