// Vector and portable arithmetic: how fast two trajectories separate.
//
// The pair loops have a path for processors with AVX2 and FMA (four pairs at
// a time, fused multiply-adds) and a portable path. They add the same terms
// in another order, so forces differ in the last bits. Monte Carlo accepts
// the same moves on both; molecular dynamics is chaotic and amplifies the
// difference exponentially. This program runs each prepared system given
// (default: gas, vapour-liquid, liquid, periodic liquid, crystal) from the
// same seed on both paths and prints, per system, the frame of the switch to
// MD and the first frames at which the largest position difference exceeds
// 1e-12, 1e-6 and 0.1 (in particle diameters), with the MD steps since the
// switch.
//
//     path_divergence [seed] [cfg ...]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cycle/frame.h"
#include "engine/linkcell.h"
#include "engine/mccells.h"
#include "engine/verlet.h"
#include "io/reset.h"
#include "model/potentials.h"
#include "model/random.h"
#include "model/state.h"
#include "prepare/initcfg.h"

using namespace partikum;

namespace {

constexpr int FRAMES = 600;

struct trajectory_s {
    std::vector<std::vector<double>> r;  // positions after every frame
    int first_md = -1;                   // first frame run by MD
};

trajectory_s run(bool wide, int cfg, int seed) {
    reset_state();
    linkcell_wide(wide);
    verlet_wide(wide);
    mcgrid_wide(wide);
    rndinit(0, seed);
    setss(FF_LJ, 4);
    initcfg(static_cast<cfg_t>(cfg));
    trajectory_s tr;
    for (int k = 0; k < FRAMES; k++) {
        headless_tick();
        if (tr.first_md < 0 && method > MC_NPT) tr.first_md = k;
        std::vector<double> p(2 * N);
        for (int i = 0; i < N; i++) {
            p[2 * i] = r[i].x;
            p[2 * i + 1] = r[i].y;
        }
        tr.r.push_back(p);
    }
    return tr;
}

}  // namespace

int main(int argc, char** argv) {
    const int seed = argc > 1 ? std::atoi(argv[1]) : 1;
    std::vector<int> cfgs;
    for (int k = 2; k < argc; k++) cfgs.push_back(std::atoi(argv[k]));
    if (cfgs.empty()) cfgs = {CFG_GAS, CFG_VLE, CFG_LIQUID, CFG_PERIODICLIQUID, CFG_CRYSTAL};
    const double limits[] = {1e-12, 1e-6, 0.1};
    std::printf("%4s %6s %8s | %-15s %-15s %-15s (frame/MD steps, stride 3)\n", "cfg", "N", "MD from", "|dr|>1e-12",
                "|dr|>1e-6", "|dr|>0.1");
    for (int cfg : cfgs) {
        trajectory_s a = run(true, cfg, seed), b = run(false, cfg, seed);
        std::printf("%4d %6d %8d |", cfg, N, a.first_md);
        size_t li = 0;
        for (int k = 0; k < FRAMES && li < 3; k++) {
            double m = 0;
            const size_t n = std::min(a.r[k].size(), b.r[k].size());
            for (size_t i = 0; i < n; i++) m = std::fmax(m, std::fabs(a.r[k][i] - b.r[k][i]));
            while (li < 3 && m > limits[li]) {
                std::printf(" %5d/%-9d", k, a.first_md >= 0 ? 3 * (k - a.first_md) : 0);
                li++;
            }
        }
        for (; li < 3; li++) std::printf(" %15s", "-");
        std::printf("\n");
    }
    return 0;
}
