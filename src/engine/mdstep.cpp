// The molecular-dynamics step.
#include "engine/mdstep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/barostats.h"
#include "engine/linkcell.h"
#include "engine/methods.h"
#include "engine/pairs.h"
#include "engine/thermostats.h"
#include "engine/threads.h"
#include "engine/verlet.h"
#include "engine/vicsek.h"
#include "model/frontend.h"
#include "model/random.h"
#include "model/state.h"
#include "model/walls.h"

namespace partikum {

namespace {

// One-body forces: walls and gravity (with their virial when needed).
void onebody(bool Pneeded) {
    if (bc == BC_PERIODIC) {
        for_particles(N, [](int i) { a[i] = zero; });
        return;
    }
    for (int i = 0; i < N; i++) {
        const double x = r[i].x, y = r[i].y;
        a[i].y = fwally(y) - fwallyL(L - y) - gravity;
        a[i].x = bc == BC_BOX ? fwallx(x) - fwallxL(L - x) : 0;
        if (Pneeded) {
            En.Pyy += y * fwally(y) + (L - y) * fwallyL(L - y);  // virial of the walls
            if (bc == BC_BOX) En.Pxx += x * fwallx(x) + (L - x) * fwallxL(L - x);
        }
    }
}

inline void addpair(int i, int j, double dx, double dy, double fr, bool Pneeded) {
    a[i].x += fr * dx;
    a[i].y += fr * dy;
    a[j].x -= fr * dx;
    a[j].y -= fr * dy;
    if (Pneeded) {
        En.Pxx += fr * dx * dx;  // virial of the pair
        En.Pyy += fr * dy * dy;
    }
}

// Cutoff beyond half the box: all pairs over all images within nimg boxes.
void pairs_images(bool Pneeded) {
    const pairfn ff = f;
    const int kx = bc == BC_BOX ? 0 : nimg, ky = bc == BC_PERIODIC ? nimg : 0;
    for (int i = 0; i < N; i++)
        for (int j = i + 1; j < N; j++)
            for (int k = -kx; k <= kx; k++) {
                const double dx = r[i].x - r[j].x + k * L;
                for (int l = -ky; l <= ky; l++) {
                    const double dy = r[i].y - r[j].y + l * L;
                    addpair(i, j, dx, dy, ff(dx * dx + dy * dy), Pneeded);
                }
            }
}

// The plain double loop with nearest images (small systems).
void pairs_direct(bool Pneeded) {
    const pairfn ff = f;
    const bool vicsek = method == MD_VICSEK;
    for (int i = 0; i < N; i++)
        for (int j = i + 1; j < N; j++) {
            double dx = r[i].x - r[j].x, dy = r[i].y - r[j].y;
            if (bc != BC_BOX) dx = ni(dx);
            if (bc == BC_PERIODIC) {
                dy = ni(dy);
                const double rr = dx * dx + dy * dy;
                const double fr = ff(rr);
                if (fr == 0) continue;
                addpair(i, j, dx, dy, fr, Pneeded);
                if (vicsek) vicsek_pair(i, j, rr);
            } else {
                addpair(i, j, dx, dy, ff(dx * dx + dy * dy), Pneeded);
            }
        }
}

// The sums of the leap-frog move: the squared half-step velocities before
// and after, and the new velocities.
struct kinsums {
    double Kx = 0, Ky = 0, Mx = 0, My = 0;
};

// The leap-frog move of particles i0 .. i1-1, in order, their sums added to
// s. Stops before a particle whose step has exploded (a NaN force, e.g. of
// two disks at one point, too) and returns its index; -1 when all moved.
int leapfrog(int i0, int i1, kinsums& s) {
    // the sums in registers (s might share a cache line with another thread's)
    double Kx = s.Kx, Ky = s.Ky, Mx = s.Mx, My = s.My;
    const double h = dt;
    int bad = -1;
    for (int i = i0; i < i1; i++) {
        if (npinned > 0 && pinned[i]) {  // held in place, at rest
            v[i] = zero;
            continue;
        }
        if (!(a[i].x * a[i].x + a[i].y * a[i].y <= 1e7)) {
            bad = i;
            break;
        }
        const double vx = v[i].x + a[i].x * h, vy = v[i].y + a[i].y * h;
        Kx += v[i].x * v[i].x + vx * vx;
        Ky += v[i].y * v[i].y + vy * vy;
        Mx += vx;
        My += vy;
        v[i].x = vx;
        v[i].y = vy;
        r[i].x += vx * h;
        r[i].y += vy * h;
    }
    s = kinsums{Kx, Ky, Mx, My};
    return bad;
}

// The same on the threads: each block of particles sums its own, the blocks
// are added in their order (the same numbers for any number of threads). A
// step that explodes is found first and then moved as the serial loop moves
// it, up to the particle that failed. drift: the velocity of the centre of
// mass (the mean of the new velocities, y only where periodic: dy) is then
// taken from every particle in the same team.
std::vector<kinsums> blocksums;
int leapfrog_threaded(kinsums& s, bool drift, bool dy) {
    const int n = N, nb = particle_blocks(n);
    blocksums.assign(static_cast<size_t>(nb), kinsums{});
    int first = n;
    kinsums sum;
    PARTIKUM_OMP(omp parallel num_threads(threads) if(nb > 1 && share_particles(n)))
    {
        int mine = n;  // the first failure among this thread's particles
        for_runs<false>(nb, [n, &mine](int b) {
            const int i1 = std::min(n, (b + 1) * PARTICLE_BLOCK);
            for (int i = b * PARTICLE_BLOCK; i < i1; i++)
                if (!(npinned > 0 && pinned[i]) && !(a[i].x * a[i].x + a[i].y * a[i].y <= 1e7)) {
                    mine = std::min(mine, i);
                    break;
                }
        });
        PARTIKUM_OMP(omp critical(partikum_leapfrog))
        first = std::min(first, mine);
        PARTIKUM_OMP(omp barrier)
        if (first == n) {
            for_runs(nb, [n](int b) {
                leapfrog(b * PARTICLE_BLOCK, std::min(n, (b + 1) * PARTICLE_BLOCK), blocksums[static_cast<size_t>(b)]);
            });
            // every thread adds the blocks up itself (in the same order: the
            // same sums), rather than wait for one to do it
            kinsums all;
            for (const kinsums& q : blocksums) {
                all.Kx += q.Kx;
                all.Ky += q.Ky;
                all.Mx += q.Mx;
                all.My += q.My;
            }
            if (thread_index() == 0) sum = all;
            if (drift) {
                const double mx = all.Mx / n, my = dy ? all.My / n : 0;
                for_particles<false>(n, [mx, my](int i) {
                    v[i].x -= mx;
                    v[i].y -= my;
                });
            }
        }
    }
    if (first < n) return leapfrog(0, n, s);
    s = sum;
    return -1;
}

// The image count and the time step of the next step, from the cutoff, the
// box and the dt rule (a step and its reversal must agree on both).
double step_setup() {
    nimg = static_cast<int>(std::floor(ss.c / L + 1));
    if (dtfixed > 0) dtadj = dtfixed;
    else dtadjset();
    return dtadj;
}

}  // namespace

void MDforces(bool Pneeded) {
    // the wall functions of the present wall bits: a command or a loaded
    // file may have changed them since the frame last set them
    setwalls();
    const int path = pair_path(FOR_FORCES, ss.c);
    // the threaded list of a periodic box sets the forces into a in its own
    // pass over a (one pass fewer)
    const bool seta = bc == BC_PERIODIC && threaded() && path == PATH_LIST && method != MD_VICSEK;
    if (!seta) onebody(Pneeded);
    if (method == MD_VICSEK)
        for (int i = 0; i < N; i++) {
            vllast[i] = zero;
            wnbrs[i] = 0;
        }

    switch (path) {
        case PATH_IMAGES:
            ss.ncell = 1;  // linked cells off
            pairs_images(Pneeded);
            break;
        case PATH_LIST:
            if (verlet_forces(Pneeded, seta)) break;
            if (seta) onebody(Pneeded);
            [[fallthrough]];  // the list cannot serve: the cells
        case PATH_CELLS:
            ss.rlc = ss.c;
            ss.lcf = f;
            if (method == MD_VICSEK) cells_vicsek();
            else cells_forces(Pneeded);
            break;
        default: pairs_direct(Pneeded); break;
    }
}

void reverse_velocities() {
    if (!isMD(method) || method == MD_VICSEK) {
        // no trajectory to retrace: Monte Carlo has no dynamics, the
        // Vicsek rule is not time-reversible; the motion is turned round
        for (int i = 0; i < N; i++) {
            v[i].x = -v[i].x;
            v[i].y = -v[i].y;
        }
        return;
    }
    // The state after step n is (r(t), v(t - dt/2)). The reversed run must
    // take as its first half-step velocity -v(t - dt/2), so that its first
    // move goes back to r(t - dt) exactly; the step adds a(t) dt before it
    // moves, so the velocity to leave is -v(t - dt/2) - a(t) dt = -v(t + dt/2).
    const double h = step_setup();  // the step the next MDstep will take
    MDforces(false);
    for (int i = 0; i < N; i++) {
        v[i].x = -(v[i].x + a[i].x * h);
        v[i].y = -(v[i].y + a[i].y * h);
    }
}

void MDstep(int Pneeded_arg) {
    const bool Pneeded =
        method == MD_NPT_MTK || (method == MD_NPT_BERENDSEN && Pneeded_arg != 0);
    degrees_of_freedom();
    dt = step_setup();
    if (method == MD_VICSEK) bc = BC_PERIODIC;
    if (Pneeded) En.Pxx = En.Pyy = 0;

    MDforces(Pneeded);

    // Periodic, N = 1 and momentum conservation: nothing left to move. Known
    // before any use of Nf (the MTK friction divides by it), so the step ends
    // with the alert below instead of a NaN force and a failed run.
    const bool nodof = En.Nf <= 0;

    // force side of the method
    if (!nodof) switch (method) {
        case MD_ANDERSEN:
        case MD_MAXWELL:
        case MD_LANGEVIN:
        case MD_NOSE_HOOVER: thermostat_force(method); break;
        case MD_VICSEK: vicsek_force(); break;
        case MD_NPT_MTK: mtk_force(); break;
        default: break;
    }

    // leap-frog
    // the drift of the centre of mass removed after the move (on the threads
    // in the move's own team)
    const bool drift = conserves_momentum(method) && bc != BC_BOX;
    kinsums ks;
    const int bad = threaded() ? leapfrog_threaded(ks, drift, bc == BC_PERIODIC) : leapfrog(0, N, ks);
    if (bad >= 0) {
        const int i = bad;
        if (debug)
            std::fprintf(stderr, "MDerror: i=%d r=[%g %g] v=[%g %g] a=[%g %g]\n", i, r[i].x, r[i].y, v[i].x,
                         v[i].y, a[i].x, a[i].y);
        MDerror();
        return;
    }
    const double Kx = ks.Kx, Ky = ks.Ky;
    En.momx = ks.Mx / N;  // momentum per particle
    En.momy = ks.My / N;

    if (drift && !threaded()) {  // remove the drift of the centre of mass
        const double mx = En.momx, my = bc == BC_PERIODIC ? En.momy : 0;
        for_particles(N, [mx, my](int i) {
            v[i].x -= mx;
            v[i].y -= my;
        });
    }

    bool velocity_side = true;
    if (nodof) {
        fe_alert("%s",
                 "No degree of freedom!\n(Periodic boundary conditions, N=1,\nand momentum "
                 "conservation.)\nSwitching to Metropolis Monte Carlo...");
        En.Nf = 2;
        const int failed = method;
        method = MC_NVT;
        note_recovery(failed, "no degree of freedom left; %s", methodinfo[method]);
        // the one free disk of a periodic box to the middle; a pinned disk
        // stays where it is held (with every disk pinned nothing moves, and
        // no two disks are put on one point)
        if (!(npinned > 0 && pinned[0])) r[0].x = Lh;
        velocity_side = false;
    }

    En.Ekin = (Kx + Ky) / 4;  // leap-frog average of the two half steps
    Econserved = En.Ekin;
    En.Kxx = 0.5 * En.qx * Kx;
    En.Kyy = 0.5 * En.qy * Ky;
    Tk = 2 * En.Ekin / En.Nf;
    if (Pneeded) {
        En.Pxx = (En.Pxx + En.Kxx) / (L * L);  // pressure tensor
        En.Pyy = (En.Pyy + En.Kyy) / (L * L);
    }

    if (velocity_side) switch (method) {
            case MD_NPT_BERENDSEN: npt_berendsen(); break;
            case MD_NPT_MTK: npt_mtk(); break;
            case MD_VICSEK: langevin_friction(); break;
            default: thermostat_velocity(method); break;
        }

    if (npinned > 0)  // the thermostats must not set a pinned disk going
        for (int i = 0; i < N; i++)
            if (pinned[i]) v[i] = zero;

    t += dt;
    if (debug < 0) lc(debuglc);
}

}  // namespace partikum
