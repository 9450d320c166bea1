// Hand-over of the current system to LAMMPS (see lammps.h for the files).
//
// Physics of the hand-over:
// - Pair potential: LAMMPS' `pair_style table linear N` keeps its internal
//   table on a grid uniform in r^2 and interpolates energy and force/r
//   linearly in r^2. When the file holds exactly N points on that grid
//   (keyword RSQ, same N, no extra cutoff) LAMMPS takes the values as they
//   stand, so the only error is the linear interpolation between nodes,
//   which lammps_table_grid() makes small enough by choosing N.
// - Walls: the half-plane-integrated 8-4 walls have no LAMMPS wall style;
//   fix addforce with atom-style variables gives force and energy exactly.
//   LAMMPS' pressure does not contain the wall virial.
// - Gravity: fix gravity with acceleration g along -y, energy g*y per particle.
// - Velocities: the leap-frog keeps v(t - dt/2) beside r(t); velocity Verlet
//   starts from v(t) = v(t - dt/2) + F(r(t)) dt/2 (mass 1), with F the pair,
//   wall and gravity force at the exported positions. After Monte Carlo the
//   velocities mean nothing; LAMMPS draws Maxwell-Boltzmann velocities at T.
#include "io/lammps.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "model/frontend.h"
#include "model/outfile.h"
#include "model/paths.h"
#include "model/state.h"

namespace partikum {

namespace {

// Distance at which the table starts by force field: far inside the
// repulsive core (u > 900 for the Lennard-Jones forms), or next to zero for
// penetrable disks, whose energy stays finite at r = 0. A configuration with
// a closer pair moves the start below it, but not below table_floor: such a
// pair (u > 4000 for the Lennard-Jones forms) is an overlap that molecular
// dynamics cannot start from, and the table would grow without bound.
double table_inner(int ff) { return ff == FF_PD ? 1e-4 : 0.5; }
double table_floor(int ff) { return ff == FF_PD ? 1e-6 : 0.4; }

// Node i of n on the grid uniform in r^2, computed as LAMMPS does when it
// reads an RSQ table, so that both sides agree on the abscissae to the bit.
double node_rsq(const lammps_table_s& g, int i) {
    return g.rlo * g.rlo + (g.rhi * g.rhi - g.rlo * g.rlo) * i / (g.n - 1);
}

// Largest error of linear interpolation in r^2 between the nodes, relative
// to max(|value|, 1), for the energy u and for f = force/r (what LAMMPS
// interpolates). Checked at the quarter points of every interval.
double table_error(const lammps_table_s& g) {
    double worst = 0;
    double s0 = node_rsq(g, 0), u0 = u(s0), f0 = f(s0);
    for (int i = 1; i < g.n; i++) {
        double s1 = node_rsq(g, i), u1 = u(s1), f1 = f(s1);
        for (double w : {0.25, 0.5, 0.75}) {
            double s = s0 + w * (s1 - s0);
            double ue = u(s), fe = f(s);
            double ui = u0 + w * (u1 - u0), fi = f0 + w * (f1 - f0);
            double eu = std::fabs(ui - ue) / std::fmax(std::fabs(ue), 1.0);
            double ef = std::fabs(fi - fe) / std::fmax(std::fabs(fe), 1.0);
            if (eu > worst) worst = eu;
            if (ef > worst) worst = ef;
        }
        s0 = s1;
        u0 = u1;
        f0 = f1;
    }
    return worst;
}

// Pair separation with the nearest image in the periodic directions (also
// for coordinates not yet wrapped into the box).
vector separation(int i, int j) {
    vector d = {r[i].x - r[j].x, r[i].y - r[j].y};
    if (bc != BC_BOX) d.x -= L * std::nearbyint(d.x / L);
    if (bc == BC_PERIODIC) d.y -= L * std::nearbyint(d.y / L);
    return d;
}

// Forces at the current positions (pairs over all images within the cutoff,
// walls, gravity) into F; the smallest pair distance and its pair. A particle
// does not interact with its own images, as in the program's pair loops.
double forces(vector* F, int& imin, int& jmin) {
    for (int i = 0; i < N; i++) {
        F[i] = zero;
        if (bc == BC_PERIODIC) continue;
        double x = r[i].x, y = r[i].y;
        F[i].y = fwally(y) - fwallyL(L - y) - gravity;              // walls and gravity
        if (bc == BC_BOX) F[i].x = fwallx(x) - fwallxL(L - x);
    }
    int kmax = 0, lmax = 0;  // further images needed when the cutoff exceeds L/2
    if (ss.c > Lh) {
        int n = static_cast<int>(ss.c / L + 1);
        if (bc != BC_BOX) kmax = n;
        if (bc == BC_PERIODIC) lmax = n;
    }
    double rrmin = 1e300;
    for (int i = 0; i < N; i++)
        for (int j = i + 1; j < N; j++) {
            vector d0 = separation(i, j);
            double rr0 = d0.x * d0.x + d0.y * d0.y;
            if (rr0 < rrmin) {
                rrmin = rr0;
                imin = i;
                jmin = j;
            }
            for (int k = -kmax; k <= kmax; k++)
                for (int l = -lmax; l <= lmax; l++) {
                    vector d = {d0.x + k * L, d0.y + l * L};
                    double rr = d.x * d.x + d.y * d.y;
                    if (rr > ss.cq) continue;
                    double fr = f(rr);                                // force/r of the pair
                    F[i].x += fr * d.x;
                    F[i].y += fr * d.y;
                    F[j].x -= fr * d.x;
                    F[j].y -= fr * d.y;
                }
        }
    return std::sqrt(rrmin);
}

// The method LAMMPS should run: the pending molecular dynamics of the
// automatic start, or the method itself.
int target_method() {
    if (isMC(method) && mauto > 0) return mauto;
    return method;
}

void force_field_text(char* buf, size_t n) {
    if (ss.ff < 0 || ss.ff > 3) {
        std::snprintf(buf, n, "unknown force field");
        return;
    }
    if (ss.ff == FF_LJ) std::snprintf(buf, n, fflong[FF_LJ], ss.c);
    else if (ss.ff == FF_WCALJ) std::snprintf(buf, n, "%s", fflong[FF_WCALJ]);
    else if (ss.ff == FF_PD) std::snprintf(buf, n, fflong[FF_PD], ss.a, ss.c);
    else std::snprintf(buf, n, fflong[FF_DW], ss.a, ss.b, ss.c);
}

const char* bc_name() { return bc == BC_BOX ? "Box" : bc == BC_SLIT ? "Slit" : "Periodic"; }

void write_table(FILE* fp, const lammps_table_s& g, double err) {
    char ff[96];
    force_field_text(ff, sizeof ff);
    std::fprintf(fp, "# PARTIKUM pair potential: %s\n", ff);
    std::fprintf(fp, "# %d points uniform in r^2 from r=%.17g to the cutoff r=%.17g;\n", g.n, g.rlo, g.rhi);
    std::fprintf(fp, "# use with: pair_style table linear %d (same N, no cutoff in pair_coeff),\n", g.n);
    std::fprintf(fp, "# then LAMMPS interpolates linearly between these values, to a relative\n");
    std::fprintf(fp, "# error of %.2g in energy and force (floor 1 where they pass through zero).\n", err);
    std::fprintf(fp, "# columns: index, r, energy u(r), force -du/dr\n\n");
    std::fprintf(fp, "PARTIKUM\nN %d RSQ %.17g %.17g\n\n", g.n, g.rlo, g.rhi);
    for (int i = 0; i < g.n; i++) {
        double s = node_rsq(g, i), rr = std::sqrt(s);
        std::fprintf(fp, "%d %.17g %.17g %.17g\n", i + 1, rr, u(s), f(s) * rr);
    }
}

void write_data(FILE* fp, const vector* vel) {
    char ff[96];
    force_field_text(ff, sizeof ff);
    std::fprintf(fp, "PARTIKUM configuration: %s, N=%d, bc=%s, t=%.17g\n\n", ff, N, bc_name(), t);
    std::fprintf(fp, "%d atoms\n1 atom types\n\n", N);
    std::fprintf(fp, "0 %.17g xlo xhi\n0 %.17g ylo yhi\n-0.5 0.5 zlo zhi\n\n", L, L);
    std::fprintf(fp, "Masses\n\n1 1\n\nAtoms # atomic\n\n");
    for (int i = 0; i < N; i++) {
        double x = r[i].x, y = r[i].y;
        if (bc != BC_BOX) x -= L * std::floor(x / L);   // periodic x into [0, L)
        if (bc == BC_PERIODIC) y -= L * std::floor(y / L);
        if (x >= L) x = 0;                                // floor of a tiny negative
        if (y >= L) y = 0;
        std::fprintf(fp, "%d 1 %.17g %.17g 0\n", i + 1, x, y);
    }
    if (!vel) return;
    std::fprintf(fp, "\nVelocities\n\n");
    for (int i = 0; i < N; i++) std::fprintf(fp, "%d %.17g %.17g 0\n", i + 1, vel[i].x, vel[i].y);
}

// Atom-style formula of one wall's force (pushing away from it) or energy,
// of the distance `dist` (a LAMMPS expression) from the wall.
void wall_term(char* buf, size_t n, int attractive, bool energy, const char* dist) {
    if (energy) {
        if (attractive) std::snprintf(buf, n, "v_w*(5/(24*(%s)^6)-1/(%s)^2)", dist, dist);
        else std::snprintf(buf, n, "v_w*5/(24*(%s)^6)", dist);
    } else {
        if (attractive) std::snprintf(buf, n, "v_w*(1.25/(%s)^7-2/(%s)^3)", dist, dist);
        else std::snprintf(buf, n, "v_w*1.25/(%s)^7", dist);
    }
}

// The two walls across one axis ('x' or 'y'): force and energy variables
// fw<axis>, ew<axis> of the distances <axis> and <axis>hi-<axis>.
void write_wall_pair(FILE* fp, char axis, int bit0, int bitL) {
    char d0[8], dL[16], f0[128], fL[128], e0[128], eL[128];
    std::snprintf(d0, sizeof d0, "%c", axis);
    std::snprintf(dL, sizeof dL, "%chi-%c", axis, axis);
    wall_term(f0, sizeof f0, walls & bit0, false, d0);
    wall_term(fL, sizeof fL, walls & bitL, false, dL);
    wall_term(e0, sizeof e0, walls & bit0, true, d0);
    wall_term(eL, sizeof eL, walls & bitL, true, dL);
    std::fprintf(fp, "# %c = 0: %s, %c = L: %s\n", axis, wallsg(walls & bit0), axis, wallsg(walls & bitL));
    std::fprintf(fp, "variable fw%c atom %s-%s\n", axis, f0, fL);
    std::fprintf(fp, "variable ew%c atom %s+%s\n", axis, e0, eL);
}

void write_walls(FILE* fp) {
    if (bc == BC_PERIODIC) return;
    std::fprintf(fp, "\n# Soft walls at 0 and at the box side: the 8-4 Lennard-Jones potential\n"
                     "# integrated over a half plane of wall material, w = pi * its density.\n"
                     "# attractive: u = w (5/(24 x^6) - 1/x^2), repulsive: u = w 5/(24 x^6),\n"
                     "# x = distance from the wall. Not in LAMMPS' virial or pressure.\n");
    std::fprintf(fp, "variable w equal %.17g\n", walldens);
    write_wall_pair(fp, 'y', WALL_Y0, WALL_YL);
    if (bc == BC_BOX) {
        write_wall_pair(fp, 'x', WALL_X0, WALL_XL);
        std::fprintf(fp, "variable ew atom v_ewx+v_ewy\n");
        std::fprintf(fp, "fix walls all addforce v_fwx v_fwy 0.0 energy v_ew\n");
    } else {
        std::fprintf(fp, "fix walls all addforce 0.0 v_fwy 0.0 energy v_ewy\n");
    }
    std::fprintf(fp, "fix_modify walls energy yes\n");
}

// Thermostat or barostat of method m in LAMMPS' terms.
void write_method(FILE* fp, int m) {
    bool periodic = bc == BC_PERIODIC;
    std::fprintf(fp, "\n# Equations of motion: program method \"%s\"\n", methodinfo[m]);
    if ((m == MD_NPT_BERENDSEN || m == MD_NPT_MTK || m == MC_NPT) && !periodic) {
        std::fprintf(fp, "# LAMMPS cannot change a box side that carries a wall: canonical run instead.\n");
        m = m == MD_NPT_BERENDSEN ? MD_BERENDSEN : MD_BUSSI;
    }
    switch (m) {
        case MD_NVE:
        case MC_CREUTZ:
            std::fprintf(fp, "fix integrate all nve\n");
            break;
        case MD_BERENDSEN:
            // v *= exp((T - Tk) dt/tau) changes Tk by 2 Tk (T - Tk) dt/tau per
            // step; LAMMPS' Berendsen changes it by (T - Tk) dt/tau_B.
            std::fprintf(fp, "# weak coupling: the program's time constant tau=%g acts on Tk like\n"
                             "# LAMMPS' tau_B = tau/(2T)\n", tau);
            std::fprintf(fp, "fix integrate all nve\n");
            std::fprintf(fp, "fix thermostat all temp/berendsen %.17g %.17g %.17g\n", T, T, tau / (2 * T));
            break;
        case MD_NOSE_HOOVER:
            // Q = Nf T tau^2 in both programs; one thermostat, no chain.
            std::fprintf(fp, "fix integrate all nvt temp %.17g %.17g %.17g tchain 1\n", T, T, tau);
            break;
        case MD_ANDERSEN:
        case MD_MAXWELL:
        case MD_LANGEVIN:
        case MD_VICSEK:
            if (m == MD_VICSEK)
                std::fprintf(fp, "# The Vicsek alignment rule has no LAMMPS counterpart; its Langevin\n"
                                 "# thermostat is kept.\n");
            if (m == MD_ANDERSEN || m == MD_MAXWELL)
                std::fprintf(fp, "# Velocity resampling every tau has no LAMMPS fix; Langevin with damping\n"
                                 "# time tau samples the same canonical ensemble.\n");
            std::fprintf(fp, "# friction 1/damp; the program's Langevin has friction 1/(2 tau)\n");
            std::fprintf(fp, "fix integrate all nve\n");
            std::fprintf(fp, "fix thermostat all langevin %.17g %.17g %.17g ${seed}\n", T, T,
                         m == MD_LANGEVIN || m == MD_VICSEK ? 2 * tau : tau);
            break;
        case MD_NPT_BERENDSEN: {
            // The program's built-in estimate of the bulk modulus.
            double rho = L2rho(L), K = rho * (T + rho + 50 * rho * rho * rho * rho);
            std::fprintf(fp, "# weak coupling of the box, time tau*qtau, bulk modulus rho (T + rho + 50 rho^4)\n");
            std::fprintf(fp, "fix integrate all nve\n");
            std::fprintf(fp, "fix barostat all press/berendsen iso %.17g %.17g %.17g modulus %.17g dilate all\n",
                         P, P, tau * qtau, K);
            std::fprintf(fp, "fix thermostat all temp/berendsen %.17g %.17g %.17g\n", T, T, tau / (2 * T));
            break;
        }
        case MD_NPT_MTK:
        case MC_NPT:
            std::fprintf(fp, "# Martyna-Tobias-Klein: thermostat time tau, barostat time tau*qtau\n");
            std::fprintf(fp, "fix integrate all npt temp %.17g %.17g %.17g iso %.17g %.17g %.17g tchain 1\n", T,
                         T, tau, P, P, tau * qtau);
            break;
        default:  // MD_BUSSI, MC_NVT: canonical
            std::fprintf(fp, "# Bussi's stochastic velocity rescaling needs fix temp/csvr (package\n"
                             "# EXTRA-FIX): run with -var csvr 1 where it exists. Otherwise a Nose-Hoover\n"
                             "# chain with the same time constant samples the same canonical ensemble.\n");
            std::fprintf(fp, "if \"${csvr} == 1\" then &\n"
                             "  \"fix integrate all nve\" &\n"
                             "  \"fix thermostat all temp/csvr %.17g %.17g %.17g ${seed}\" &\n"
                             "else &\n"
                             "  \"fix integrate all nvt temp %.17g %.17g %.17g\"\n",
                         T, T, tau, T, T, tau);
            break;
    }
}

void write_input(FILE* fp, const char* base, const lammps_table_s& g, bool mc_velocities) {
    char ff[96];
    force_field_text(ff, sizeof ff);
    int m = target_method();
    double step = dtfixed > 0 ? dtfixed : dt;
    std::fprintf(fp, "# PARTIKUM system handed over to LAMMPS: %s, N=%d, bc=%s\n", ff, N, bc_name());
    std::fprintf(fp, "# T=%g P=%g g=%g tau=%g qtau=%g dt=%g, program time t=%g\n", T, P, gravity, tau, qtau,
                 step, t);
    std::fprintf(fp, "# Run in the directory of this file:  lmp -in \"%s-lammps.in\"\n", base);
    std::fprintf(fp, "# Options: -var nsteps K (steps, default 100000), -var seed S, -var csvr 1\n");
    std::fprintf(fp, "# Parallel:  mpirun -np 8 lmp -in \"%s-lammps.in\"\n", base);
    std::fprintf(fp, "variable nsteps index 100000\nvariable seed index 4928459\nvariable csvr index 0\n\n");
    std::fprintf(fp, "units lj\ndimension 2\natom_style atomic\n");
    std::fprintf(fp, "boundary %s\n", bc == BC_BOX ? "f f p" : bc == BC_SLIT ? "p f p" : "p p p");
    std::fprintf(fp, "read_data \"%s-lammps.data\"\n", base);
    std::fprintf(fp, "# A larger system: copies side by side in the periodic directions only, e.g.\n"
                     "# replicate %s\n", bc == BC_PERIODIC ? "8 8 1" : bc == BC_SLIT ? "8 1 1" : "(no periodic direction)");
    std::fprintf(fp, "\n# Pair potential: tabulated with its smooth cutoff r=%.17g\n", g.rhi);
    std::fprintf(fp, "pair_style table linear %d\n", g.n);
    std::fprintf(fp, "pair_coeff 1 1 \"%s-lammps.table\" PARTIKUM\n", base);
    if (bc != BC_BOX && ss.c >= L)
        std::fprintf(fp, "# The cutoff reaches beyond the box side: LAMMPS also counts the interaction of\n"
                         "# a particle with its own images, which the program leaves out.\n");
    std::fprintf(fp, "neighbor 0.3 bin\nneigh_modify every 1 delay 0 check yes\n");
    write_walls(fp);
    if (bc != BC_PERIODIC && gravity != 0) {
        std::fprintf(fp, "\n# Gravity: acceleration g along -y, energy g*y per particle\n");
        std::fprintf(fp, "fix gravity all gravity %.17g vector 0 -1 0\nfix_modify gravity energy yes\n", gravity);
    }
    if (mc_velocities)
        std::fprintf(fp, "\n# Monte Carlo has no velocities: Maxwell-Boltzmann at T\n"
                         "velocity all create %.17g ${seed} dist gaussian mom %s\n",
                     T, bc == BC_BOX ? "no" : "yes");
    write_method(fp, m);
    std::fprintf(fp, "fix twod all enforce2d\n");
    std::fprintf(fp, "timestep %.17g\n", step);
    std::fprintf(fp, "\n# Output per particle (lj units). LAMMPS' temperature counts 2N-2 degrees of\n"
                     "# freedom; c_pvir is the virial part of the pressure (pairs only).\n");
    std::fprintf(fp, "compute pvir all pressure NULL virial\n");
    std::fprintf(fp, "thermo_style custom step time temp pe etotal press c_pvir\n");
    std::fprintf(fp, "thermo_modify norm yes format float %%.15g\nthermo 1000\n");
    std::fprintf(fp, "run ${nsteps}\n");
}

// A name LAMMPS can read back inside double quotes.
bool quotable(const char* s) {
    for (; *s; s++)
        if (*s == '"' || static_cast<unsigned char>(*s) < 0x20) return false;
    return true;
}

}  // namespace

lammps_table_s lammps_table_grid(double rmin) {
    lammps_table_s g;
    g.rhi = ss.c;
    g.rlo = std::fmin(table_inner(ss.ff), 0.95 * rmin);
    if (g.rlo < table_floor(ss.ff)) g.rlo = table_floor(ss.ff);
    if (g.rlo >= 0.5 * g.rhi) g.rlo = 0.5 * g.rhi;
    for (g.n = 1025;; g.n = 2 * g.n - 1) {
        if (g.n >= LAMMPS_TABLE_NMAX) {
            g.n = LAMMPS_TABLE_NMAX;
            break;
        }
        if (table_error(g) <= LAMMPS_TABLE_TOL) break;
    }
    return g;
}

int export_lammps(const char* protocol_name, std::string* written) {
    if (!protocol_name || !*protocol_name || std::strlen(protocol_name) > 500) {
        fe_alert("cannot export for LAMMPS: no usable protocol name");
        return 1;
    }
    const char* base = protocol_name;
    for (const char* p = protocol_name; *p; p++)
        if (*p == '/' || *p == '\\') base = p + 1;
    if (!*base || !quotable(base)) {
        fe_alert("cannot export for LAMMPS: the name \"%s\" cannot be used in a LAMMPS input", base);
        return 1;
    }
    if (!u || !f || ss.ff < 0 || ss.ff > 3 || !(ss.c > 0) || N < 1 || N > NCAP || !(L > 0) ||
        !std::isfinite(L) || (bc != BC_PERIODIC && (!fwallx || !fwallxL || !fwally || !fwallyL))) {
        fe_alert("cannot export for LAMMPS: no complete system to hand over");
        return 1;
    }
    for (int i = 0; i < N; i++) {
        bool out = !std::isfinite(r[i].x) || !std::isfinite(r[i].y);
        if (bc != BC_PERIODIC && (r[i].y <= 0 || r[i].y >= L)) out = true;
        if (bc == BC_BOX && (r[i].x <= 0 || r[i].x >= L)) out = true;
        if (out) {
            fe_alert("cannot export for LAMMPS: particle %d is outside the walls", i);
            return 1;
        }
    }

    static vector F[NCAP], vel[NCAP];
    int imin = 0, jmin = 0;
    double rmin = forces(F, imin, jmin);
    if (0.95 * rmin < table_floor(ss.ff)) {
        fe_alert("cannot export for LAMMPS: particles %d and %d overlap (distance %g);\n"
                 "let the simulation remove the overlap first", imin, jmin, rmin);
        return 1;
    }
    bool md = isMD(method);
    double step = dtfixed > 0 ? dtfixed : dt;
    for (int i = 0; i < N; i++) {
        vel[i] = md ? vector{v[i].x + 0.5 * step * F[i].x, v[i].y + 0.5 * step * F[i].y} : zero;
    }
    lammps_table_s g = lammps_table_grid(rmin);
    double err = table_error(g);

    // The three files as temporaries; renamed over the old ones only when
    // all three are on the disk.
    outfile_s out[3];
    const char* suffix[3] = {"-lammps.data", "-lammps.table", "-lammps.in"};
    std::string path[3];
    bool ok = true;
    int bad = 0;
    for (int k = 0; k < 3 && ok; k++) {
        path[k] = std::string(protocol_name) + suffix[k];
        ok = out_open(out[k], path[k].c_str());
        if (!ok) bad = k;
    }
    if (ok) {
        write_data(out[0].fp, md ? vel : nullptr);
        write_table(out[1].fp, g, err);
        write_input(out[2].fp, base, g, !md);
        for (int k = 0; k < 3 && ok; k++)
            if (!out_finish(out[k])) {
                ok = false;
                bad = k;
            }
    }
    for (int k = 0; k < 3 && ok; k++)
        if (!out_rename(out[k])) {
            ok = false;
            bad = k;
        }
    const std::string reason = out_reason(out[bad]);
    for (int k = 0; k < 3; k++) out_discard(out[k]);
    if (!ok) {
        fe_alert("cannot write %s\nin the folder %s:\n%s", base_name(path[bad].c_str()),
                 folder_of(path[bad].c_str()).c_str(), reason.c_str());
        return 1;
    }
    if (written) *written = path[0] + ", " + path[1] + ", " + path[2];
    return 0;
}

}  // namespace partikum
