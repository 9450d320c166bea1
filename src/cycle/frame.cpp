// The frame and the timer tick of the simulation cycle (see frame.h).
#include "cycle/frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/linkcell.h"
#include "engine/mcsweep.h"
#include "engine/mdstep.h"
#include "engine/methods.h"
#include "measure/blocks.h"
#include "measure/graphs.h"
#include "measure/measure.h"
#include "measure/protocol.h"
#include "model/arith.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "model/potentials.h"
#include "model/question.h"
#include "model/random.h"
#include "model/speed.h"
#include "model/state.h"
#include "model/virial.h"
#include "model/walls.h"
#include "prepare/initcfg.h"
#include "prepare/hands.h"
#include "prepare/insdel.h"
#include "model/archive.h"

namespace partikum {

namespace {
// debugtimer's memory between reports
int dbg_step = 0;
std::clock_t dbg_last = 0;
double dbg_mylast = 0, dbg_avclock = 0;
}  // namespace

void debugtimer(const char* MM) {
    if (dbg_step == 0) {
        std::fputs("\n"
                   "timing (all times are in s):\n"
                   "* MM = MC|MD\n"
                   "* st = stride (slider simulation speed)\n"
                   "* bk = block\n"
                   "* speed = speed slider value (is recalculated to delay/stride)\n"
                   "* step = counter\n"
                   "* clock-prev = clock() - previous value of clock()\n"
                   "* wall-prev = real (wall) time - previous value\n"
                   "  with repeat_timeout: exp-like running average\n"
                   "* to = timeout\n"
                   "* avclk = averaged clock-prev over 1 block\n"
                   "* abstime = tome (from 0) of repeat_timeout\n"
                   "* wall/timer = wall_time / timer_value\n"
                   "MMst.bk speed step  clock-prev wall-prev  to|avclk  abstime wall/timer\n",
                   stderr);
        dbg_mylast = mytime();
        dbg_last = std::clock();
        dbg_step = 1;
        return;
    }
    int D = debug < 0 ? -debug : debug;
    if (D == 0 || dbg_step % D != 0) {
        dbg_step++;
        return;
    }
    std::clock_t c = std::clock();
    double now = mytime();
    double cpu = static_cast<double>(c - dbg_last) / CLOCKS_PER_SEC / D;
    double wall = (now - dbg_mylast) / D;
    dbg_avclock = 0.999 * dbg_avclock + 0.001 * cpu;
    double sl = sliders[SL_SPEED] ? sliders[SL_SPEED]->value() : 0;
    std::fprintf(stderr, "%s%2d.%02d %5.2f%6d  %9.6f %9.6f %9.6f %9.6f\n", MM, speed.stride, block,
                 sl, dbg_step, cpu, wall, dbg_avclock, now);
    dbg_last = c;
    dbg_mylast = now;
    dbg_step++;
}

}  // namespace partikum

namespace partikum {

namespace {
double lastT = 0;      // temperature of the last B2 computation
double lasttick = 0;   // time of the previous tick (debug line)

// The automatic switch from the Monte Carlo start to molecular dynamics,
// with the action the prepared system left for that moment.
void auto_switch() {
    if (mauto == 0 || method > MC_NPT) return;
    if (mcstart > 0) {
        mcstart -= speed.stride;
        return;
    }
    MDreset(static_cast<method_e>(mauto));
    cfg_switch_action();
    mauto = 0;
}

// Particles outside the box: on a walled side during MD the run has failed,
// in Monte Carlo the particle is put back inside; every coordinate is then
// wrapped into [0, L]. A coordinate that is no
// number (a velocity blown up to inf by an extreme thermostat setting) has
// failed in any direction and gets a new place. One far outside a periodic
// side (1e31 after such a blow-up) is wrapped by one exact remainder: adding
// L to it changes nothing, the loops below would never end.
void place_inside(int i);  // one particle of range_check

void range_check() {
    // A particle with both coordinates strictly inside (0, L) needs nothing
    // (a NaN fails the comparisons). After an MD frame a few particles have
    // crossed a side: blocks of particles are tested without a branch, and
    // only a block holding one outside is looked at particle by particle.
    constexpr int block = 64;
    for (int b = 0; b < N; b += block) {
        const int e = std::min(N, b + block);
#ifdef __SSE2__
        // both coordinates of a particle at once
        const __m128d zero = _mm_setzero_pd(), side = _mm_set1_pd(L);
        __m128d in = _mm_castsi128_pd(_mm_set1_epi32(-1));
        for (int i = b; i < e; i++) {
            const __m128d p = _mm_loadu_pd(&r[i].x);
            in = _mm_and_pd(in, _mm_and_pd(_mm_cmpgt_pd(p, zero), _mm_cmplt_pd(p, side)));
        }
        const bool inside = _mm_movemask_pd(in) == 3;
#else
        bool inside = true;
        for (int i = b; i < e; i++) inside &= (r[i].x > 0) & (r[i].x < L) & (r[i].y > 0) & (r[i].y < L);
#endif
        if (!inside)
            for (int i = b; i < e; i++) place_inside(i);
    }
}

void place_inside(int i) {
    if ((r[i].x > 0) & (r[i].x < L) & (r[i].y > 0) & (r[i].y < L)) return;
    {
        for (int q = 0; q < 2; q++) {
            double& c = q == 0 ? r[i].x : r[i].y;
            const bool walled = q == 0 ? bc == BC_BOX : bc != BC_PERIODIC;
            const bool lost = !std::isfinite(c);
            // A particle on or beyond a wall has no wall force (1/0 there, and
            // its virial 0 times that, a nan in every pressure): in MD the run
            // has failed; in Monte Carlo (after the boundaries were switched to
            // walls under a lattice that has particles on the old box edge) no
            // move takes it off, since every position near the wall costs more
            // than the penetration branch's zero. Either way it is placed inside.
            if (((c <= 0 || c >= L) && walled) || lost) {
                if (debug) std::fprintf(stderr, "MDerror: r[%d] = [%g %g]\n", i, r[i].x, r[i].y);
                if (method > MC_NPT) MDerror();
                c = (L - 1) * rnd() + 0.5;
            }
            if (c < -L || c > 2 * L) c = std::fmod(c, L);
            while (c < 0) c += L;
            while (c > L) c -= L;
        }
    }
}
}  // namespace

void get_data() {
    slider2speed(sliders[SL_SPEED]->value());
    block = static_cast<int>(xpow(10.0, sliders[SL_BLOCK]->value()) + 0.5);
    T = xexp(sliders[SL_T]->value());
    if (T != lastT) {
        calculateB2();
        lastT = T;
    }
    d = xexp(7 * sliders[SL_D]->value());
    tau = xexp(sliders[SL_TAU]->value());
    gravity = bc == BC_PERIODIC ? 0 : sliders[SL_G]->value();
    if (method == MD_VICSEK && sliders[SL_C]->value() != ss.c) setss(ss.ff, sliders[SL_C]->value());
    auto_switch();
    double n3 = sliders[SL_N]->value();
    insdel(n3 * n3 * n3);
    if (isNPT(method)) {
        P = sliders[SL_P]->value();
    } else {
        // keep the density of the slider: the box follows N and rho
        double Lold = L, Lnew = rho2L(xexp(sliders[SL_RHO]->value()));
        L = Lnew;
        Lh = Lnew / 2;
        if (std::fabs(Lnew / Lold - 1) > 1e-11) {
            double q = Lnew / Lold;
            for (int i = 0; i < N; i++) {
                r[i].x *= q;
                r[i].y *= q;
            }
            if (debug) std::fprintf(stderr, "L: %g→%g (bc=%d)\n", Lold, Lnew, bc);
        }
    }
    walls = walls_from_buttons();
    setwalls();
    // the boundaries may have changed to walls under particles on the old
    // box edge: they must be inside before the first measurement
    range_check();
}

void frame() {
    // A question waits for its answer: the state stays as the question
    // describes it (a "save" writes what was shown).
    if (question_pending() || save_waiting()) return;
    get_data();
    hand_apply();  // the disk in the hand to its place, the count of pins
    if (run->value() != 0) {
        setncell();
        for (int i = 0; i < speed.stride; i++) {
            if (i == speed.stride - 1) measurement_pass();  // once per frame
            if (method <= MC_NPT) {
                accepted = Vaccepted = 0;
                MCsweep();
                if (debug) debugtimer("MC");
                cycle_sums(true);
            } else {
                MDstep(0);
                if (debug > 0) debugtimer("MD");
                cycle_sums(false);
            }
        }
        frame_sums();
    }
    range_check();
}

void tick_before_flush() {
    update_visibility();
    // nothing moves until it is answered, or until its save has been written
    if (question_pending() || save_waiting()) return;
    files.on = buttons[BT_RECORD]->value() != 0 ? 1 : 0;
    if (files.on) {
        if (!files.was) start_recording();
    } else {
        files.was = 0;
        if (head) showclearM();  // a question: its answer continues, saves or clears
    }
}

double tick_after_flush() {
    if (debug) {
        double el = mytime();
        std::fprintf(stderr, "repeat_timeout:%25.6f %9.6f %9.6f %4.2f\n", el - lasttick, speed.timer, el,
                     (el - lasttick) / speed.timer);
        lasttick = el;
    }
    if (errmessage) {
        lasterrmessage = errmessage;
        errmessage = 0;
        return 2.0;  // the banner of this frame stays while the simulation pauses
    }
    // Stopped, the next tick comes after the delay and 5 ms more: a front
    // end's timer waits, the core never sleeps (the headless runs do not wait).
    if (run->value() == 0) return speed.timer + (speed.delay + 5000) * 1e-6;
    return speed.timer;
}

double headless_tick(int* evaluated) {
    tick_before_flush();
    int e = evaluate_block();
    if (evaluated) *evaluated = e;
    frame();
    return tick_after_flush();
}

void run_equilibrated(long equilibrate, long frames, bool record, void (*on_block)(void*), void* user) {
    for (long k = 0; k < equilibrate + frames && !core_stopped(); k++) {
        if (k == equilibrate && record) buttons[BT_RECORD]->value(1);
        int evaluated = 0;
        headless_tick(&evaluated);
        if (evaluated && on_block) on_block(user);
    }
    if (equilibrate + frames > 0 && !core_stopped() && evaluate_block() && on_block) on_block(user);
}

void reset_frame_state() {
    speed = speed_s();
    lastT = 0;
    lasttick = 0;
    dbg_step = 0;
    dbg_last = 0;
    dbg_mylast = dbg_avclock = 0;
    // t0_mytime stays: wall-clock time keeps one origin for the whole process.
}

void frame_archive(archive_s& a) { a.pod(lastT); }

}  // namespace partikum
