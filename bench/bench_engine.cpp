// Speed of the engines: MD steps per second and MC sweeps per second for
// periodic Lennard-Jones liquids (rho = 0.73, T = 0.7, c = 4).
//   cmake -S . -B build -DPARTIKUM_BENCH=ON && cmake --build build --target bench_engine
//   build/bench_engine --benchmark_min_time=2 --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/linkcell.h"
#include "engine/mcsweep.h"
#include "engine/mdstep.h"
#include "engine/methods.h"
#include "model/arith.h"
#include "model/controls.h"
#include "model/potentials.h"
#include "model/random.h"
#include "io/reset.h"
#include "model/state.h"
#include "model/walls.h"

namespace partikum {
namespace {

// A periodic LJ liquid of n particles, from a square lattice, melted by MD.
void liquid(int n) {
    reset_state();
    rndinit(0, 42);
    setss(FF_LJ, 4);
    setwalls();
    N = n;
    bc = BC_PERIODIC;
    L = rho2L(0.73);
    Lh = L / 2;
    T = 0.7;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (int i = 0; i < n; i++) r[i] = {(i % side + 0.5) * L / side, (i / side + 0.5) * L / side};
    setncell();
    MDreset(MD_BUSSI);
    for (int k = 0; k < 200; k++) MDstep(0);
}

void wrap() {  // what the frame does after its steps
    for (int i = 0; i < N; i++) {
        r[i].x -= L * std::floor(r[i].x / L);
        r[i].y -= L * std::floor(r[i].y / L);
    }
}

// m: the method; a: the arithmetic (model/arith.h), the default or the reproducible one
void BM_MDstep(benchmark::State& state, int m, int a = ARITH_NATIVE) {
    liquid(static_cast<int>(state.range(0)));
    arith = a;
    MDreset(static_cast<method_e>(m));
    int k = 0;
    for (auto _ : state) {
        MDstep(0);
        if (++k % 10 == 0) wrap();
    }
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["ncell"] = ss.ncell;
}

void BM_MCsweep(benchmark::State& state) {
    liquid(static_cast<int>(state.range(0)));
    MCreset(MC_NVT);
    for (auto _ : state) {
        accepted = 0;
        MCsweep();
    }
    state.counters["sweeps/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_MDstep, NVE, MD_NVE)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MDstep, Bussi, MD_BUSSI)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MDstep, NVE_reproducible, MD_NVE, ARITH_REPRODUCIBLE)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MDstep, Bussi_reproducible, MD_BUSSI, ARITH_REPRODUCIBLE)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MCsweep)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace partikum

BENCHMARK_MAIN();
