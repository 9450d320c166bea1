// Speed at 3000 particles: MD steps (and the list's pair forces alone), MC
// sweeps (cells and the plain loops) and the whole frame of the maximum speed without painting, for periodic
// Lennard-Jones liquids (rho = 0.73, T = 0.7, c = 4).
//   taskset -c 3 build/bench_perf --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "cycle/frame.h"
#include "engine/linkcell.h"
#include "engine/mcsweep.h"
#include "engine/mdstep.h"
#include "engine/threads.h"
#include "engine/verlet.h"
#include "engine/methods.h"
#include "io/options.h"
#include "io/startup.h"
#include "measure/graphs.h"
#include "measure/measure.h"
#include "model/controls.h"
#include "model/potentials.h"
#include "io/reset.h"
#include "model/state.h"
#include "model/walls.h"
#include "prepare/colors.h"

namespace partikum {
namespace {

// The start-up of "partikum-batch -I10 -N3000 -Pspeed=11.2,show=7" with the
// colour mode Neighbors: MD at maximum speed (stride 10) with the RDF shown.
void maxspeed_start(int n) {
    reset_state();
    Nlimit = NCAP;  // headless: beyond the window's 3000
    char nopt[32];
    std::snprintf(nopt, sizeof nopt, "-N%d", n);
    char prog[] = "bench", init[] = "-I10", cmd[] = "-Pspeed=11.2,show=7";
    std::vector<char*> args = {prog, init, nopt, cmd};
    startup_s s;
    parse_options(static_cast<int>(args.size()), args.data(), s, stderr);
    apply_options(s);
    slider2speed(sliders[SL_SPEED]->value());
    start_configuration(s);
    colormode->value(CM_NEIGHBORS);
}

// The liquid of the engine benchmarks as the program prepares it: the
// periodic liquid of n particles, then the method m at rho = 0.73, T = 0.7
// (the sliders the frame reads), equilibrated by the frames of the window.
void liquid(int n, int m) {
    maxspeed_start(n);
    for (int k = 0; k < 100; k++) headless_tick();  // the MC start and the switch to MD
    method_callback(m)(nullptr, nullptr);
    sliders[SL_RHO]->value(std::log(0.73));
    sliders[SL_T]->value(std::log(0.7));
    for (int k = 0; k < 30; k++) headless_tick();
}

void BM_MD(benchmark::State& state, int m) {
    liquid(static_cast<int>(state.range(0)), m);
    const long builds0 = verlet_builds();
    double Tsum = 0;
    for (auto _ : state) {
        MDstep(0);
        Tsum += Tk;
    }
    state.counters["rho"] = L2rho(L);
    state.counters["dt"] = dt;
    state.counters["Tkin"] = Tsum / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["steps/build"] =
        static_cast<double>(state.iterations()) / static_cast<double>(std::max(1L, verlet_builds() - builds0));
    state.counters["pairs/N"] = static_cast<double>(verlet_pairs()) / N;
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

// The same with the threaded loops on K threads (the second argument): the
// full list, each particle summing its own partners (wall-clock time).
void BM_pairforces_threads(benchmark::State& state) {
    liquid(static_cast<int>(state.range(0)), MD_NVE);
    set_threads(static_cast<int>(state.range(1)));
    verlet_forces(false);  // the full list built
    for (auto _ : state) verlet_forces(false);
    set_threads(0);
}

// The pair forces of one configuration of the liquid, its list reused (the
// part of an MD step that the list's kernel costs).
void BM_pairforces(benchmark::State& state) {
    liquid(static_cast<int>(state.range(0)), MD_NVE);
    verlet_forces(false);
    for (auto _ : state) verlet_forces(false);
    state.counters["pairs/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * verlet_pairs(),
                                                   benchmark::Counter::kIsRate);
}

// Metropolis sweeps; cells = false forces the plain O(N) loop per move.
void BM_MC(benchmark::State& state, bool cells) {
    liquid(static_cast<int>(state.range(0)), MC_NVT);
    for (auto _ : state) {
        if (!cells) ss.ncell = 1;
        else setncell();
        accepted = 0;
        MCsweep();
    }
    state.counters["rho"] = L2rho(L);
    state.counters["sweeps/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

// One frame of the window without painting: the result panel's block
// evaluation, the view's frame() and its colour assignment.
void BM_frame(benchmark::State& state) {
    maxspeed_start(static_cast<int>(state.range(0)));
    for (int k = 0; k < 200; k++) headless_tick();  // the MC start and the switch to MD
    for (auto _ : state) {
        tick_before_flush();
        evaluate_block();
        frame();
        apply_colormode();
        tick_after_flush();
    }
    state.counters["stride"] = speed.stride;
    state.counters["method"] = method;
    state.counters["Show"] = Show;
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

// The parts of the frame separately, same state as BM_frame.
void BM_measurement_pass(benchmark::State& state) {
    maxspeed_start(static_cast<int>(state.range(0)));
    for (int k = 0; k < 200; k++) headless_tick();
    for (auto _ : state) measurement_pass();
}

void BM_neighbors(benchmark::State& state) {
    maxspeed_start(static_cast<int>(state.range(0)));
    for (int k = 0; k < 200; k++) headless_tick();
    for (auto _ : state) neighbors();
}

BENCHMARK_CAPTURE(BM_MD, NVE, MD_NVE)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MD, Bussi, MD_BUSSI)->Arg(300)->Arg(1000)->Arg(3000)->Arg(24000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_pairforces)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_pairforces_threads)
    ->ArgsProduct({{3000, 24000}, {1, 2, 4}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MC, cells, true)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MC, direct, false)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_frame)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_measurement_pass)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_neighbors)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace partikum

BENCHMARK_MAIN();
