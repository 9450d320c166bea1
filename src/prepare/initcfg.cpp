// The prepared systems: settings, particle placement, force field.
#include "prepare/initcfg.h"

#include "prepare/hands.h"

#include <cmath>
#include <cstdio>

#include "engine/methods.h"
#include "model/controls.h"
#include "model/potentials.h"
#include "model/random.h"
#include "model/state.h"
#include "prepare/colors.h"

namespace partikum {

cfg_t lastcfg = CFG_NONE;

namespace {

enum { DRAW_TRACES = 1 };  // item of the draw-mode choice

// The settings of each prepared system, in the order of cfg_t. mauto 0
// keeps the common start's automatic switch (cleared after an MD failure).
// The crystals' box is made for density 0.25 with the requested N, before N
// becomes a whole hexagon; the periodic crystal remakes its box after that.
struct preset_s {
    int bc;
    double rho;  // number density the box side is made for (rho2L)
    double T;
    int show, mcstart, mauto, walls;
    double gravity;
    int colormode;
};
const preset_s presets[CFG_VICSEK + 1] = {
    // bc          rho   T     Show             mc   mauto             walls                     gravity colormode
    {BC_BOX,      0.2,  3.0,  showRDF,         40,  0,                0,                         0,     CM_BLACK},      // gas
    {BC_BOX,      0.2,  3.0,  showRDF,         40,  0,                0,                         0,     CM_BLACK},      // diffusion
    {BC_SLIT,     0.15, 3.0,  showYprofile,    40,  0,                0,                         -0.15, CM_BLACK},      // gravity
    {BC_SLIT,     0.2,  0.65, showYprofile,    40,  0,                WALL_YL,                   0,     CM_BLACK},      // vapour-liquid
    {BC_PERIODIC, 0.3,  0.6,  showYprofile,    100, 0,                0,                         0,     CM_BLACK},      // slab
    {BC_PERIODIC, 0.04, 0.5,  showEnergy,      40,  MD_LANGEVIN,      0,                         0,     CM_BLACK},      // nucleation
    {BC_PERIODIC, 0.15, 0.6,  showRprofile,    50,  0,                0,                         0,     CM_BLACK},      // droplet
    {BC_PERIODIC, 0.15, 0.5,  showTemperature, 40,  0,                0,                         0,     CM_KEEP},       // two droplets
    {BC_BOX,      0.5,  0.6,  showCprofile,    60,  0,                WALL_X0 | WALL_XL | WALL_Y0 | WALL_YL, 0, CM_BLACK}, // bubble
    {BC_BOX,      0.35, 0.6,  showYprofile,    60,  0,                WALL_X0 | WALL_XL | WALL_YL, -0.01, CM_BLACK},    // capillary (top repulsive)
    {BC_PERIODIC, 0.73, 0.7,  showRDF,         40,  MD_NPT_BERENDSEN, 0,                         0,     CM_NEIGHBORS},  // periodic liquid
    {BC_BOX,      0.25, 0.2,  showRDF,         40,  0,                0,                         0,     CM_NEIGHBORS},  // crystal
    {BC_BOX,      0.25, 0.12, showRDF,         40,  0,                0,                         0,     CM_NEIGHBORS},  // edge defect
    {BC_BOX,      0.25, 0.24, showRDF,         40,  0,                0,                         0,     CM_NEIGHBORS},  // vacancy
    {BC_BOX,      0.25, 0.12, showRDF,         40,  0,                0,                         0,     CM_NEIGHBORS},  // interstitial
    {BC_PERIODIC, 0.87, 0.3,  showRDF,         40,  MD_NPT_BERENDSEN, 0,                         0,     CM_NEIGHBORS},  // periodic crystal
    {BC_PERIODIC, 0.03, 1.0,  showMomentum,    10,  MD_VICSEK,        0,                         0,     CM_BLACK},      // Vicsek
};

// Boundary conditions first, then the box side for number density rho
// (rho2L depends on bc and N).
void setbox(int newbc, double rho) {
    bc = newbc;
    L = rho2L(rho);
    Lh = L / 2;
}

// Uniform in the box, x first.
void place_uniform(int i) {
    r[i].x = L * rnd();
    r[i].y = L * rnd();
}

// Uniform inside the disk around (cx, cy) of squared radius rq, by rejection.
// The integer squared radius is 0 for a droplet of one particle or two drops
// of fewer than four; no point would ever be accepted, so such a disk gets
// radius 1.
void place_in_disk(int i, double cx, double cy, int rq) {
    const double q = rq < 1 ? 1 : rq;
    do place_uniform(i);
    while ((r[i].x - cx) * (r[i].x - cx) + (r[i].y - cy) * (r[i].y - cy) > q);
}

// Hexagonal crystal around the box centre, with its three kinds of defect.
// A hexagon of side n holds 3n(n-1)+1 sites, 1.155 apart (density 0.866).
// T must be the crystal's temperature already (it sets the jiggle).
void hexcrystal(cfg_t cfg) {
    int n = static_cast<int>(std::sqrt(static_cast<double>(N / 3)) + 1);
    auto count = [cfg](int m) {
        const int sites = 3 * m * (m - 1) + 1;
        switch (cfg) {
            case CFG_VACANCY: return sites - 1;
            case CFG_INTERSTICIAL: return sites + 1;
            case CFG_DEFECT: return sites - m;
            default: return sites;
        }
    };
    // The vacancy and the edge defect need a hexagon of side 2 at least,
    // or nothing would be left of it.
    const int nmin = (cfg == CFG_VACANCY || cfg == CFG_DEFECT) ? 2 : 1;
    while (n > nmin && count(n) > Nlimit - 1) n--;
    if (n < nmin) n = nmin;
    N = count(n);

    // Rows from the outside in, each stored with its mirror image; the middle
    // row (y = Lh) comes last. The edge defect drops the last n sites, the
    // right half of the middle row including the centre, simply by N.
    const double ax = 1.155, ay = 1.000259337;  // ay = ax sqrt(3)/2
    int k = 0;
    for (int j = n - 1; j >= 0; j--)
        for (int i = 1 - n; i <= n - 1 - j; i++) {
            if (j == 0 && i == 0 && cfg == CFG_VACANCY) continue;  // the centre stays empty
            const double x = Lh + ax * (i + j / 2.0);
            if (j > 0) {
                r[k].x = x;
                r[k++].y = Lh + ay * j;
                r[k].x = x;
                r[k++].y = L - (Lh + ay * j);
            } else {
                r[k].x = x;
                r[k++].y = Lh;
            }
        }
    if (cfg == CFG_INTERSTICIAL) {
        r[k].x = Lh + 0.5;
        r[k].y = Lh + 0.5;
    }

    // Thermal jiggle of the lattice positions at the crystal's temperature.
    const double jiggle = 0.3 * std::sqrt(T);
    for (int i = 0; i < N; i++) {
        r[i].x += jiggle * rnd();
        r[i].y += jiggle * rnd();
    }
    // Edge defect: shear the right half so that the missing half row closes
    // into a dislocation.
    if (cfg == CFG_DEFECT)
        for (int i = 0; i < N; i++)
            if (r[i].x > Lh) {
                const double s = 0.43 * std::sqrt((r[i].x - Lh) / (n - 1));
                r[i].x += r[i].y > Lh ? s : -s;
                r[i].y += s;
            }
}

// Hexagonal crystal that fills the periodic square box: N is chosen so that
// whole lattice rows fit (2 sqrt(3) N close to (2 + sqrt(3))^k).
void periodiccrystal() {
    const double lnbase = 1.316957896924817;       // ln(2 + sqrt(3))
    const double twosqrt3 = 3.464101615137754;      // 2 sqrt(3)
    int k = static_cast<int>(std::floor(std::log(twosqrt3 * N) / lnbase + 0.5));
    for (;;) {
        N = static_cast<int>(std::floor(std::exp(k * lnbase) / twosqrt3 + 0.5));
        if (N > Nlimit)
            k--;
        else if (N <= 14)
            k++;
        else
            break;
    }
    setbox(BC_PERIODIC, 0.87);
    const double alat = 1.1520598934678137;  // hexagonal lattice of density 0.87
    vector a1, a2;
    if (k % 2 == 0) {
        a1 = {alat, 0};
        a2 = {alat * 0.5, alat * 0.866025403784439};
    } else {  // the lattice turned by 45 degrees fits the box for odd k
        a1 = {alat * 0.707106781186547, alat * 0.707106781186547};
        a2 = {alat * -0.258819045102521, alat * 0.965925826289068};
    }
    // Scan lattice points over a range that covers the box; keep those inside
    // and not on top of an accepted one across the periodic boundary.
    const int K = static_cast<int>(1.5 * std::sqrt(static_cast<double>(N)));
    int accepted = 0;
    for (int i = -K; i < K && accepted < N; i++)
        for (int j = -K; j < K && accepted < N; j++) {
            const double px = i * a1.x + j * a2.x, py = i * a1.y + j * a2.y;
            if (px < 0 || px >= L || py < 0 || py >= L) continue;
            bool free = true;
            for (int m = 0; m < accepted && free; m++) {
                const double dx = nidist(px - r[m].x);
                const double dy = nidist(py - r[m].y);
                free = dx * dx + dy * dy >= 0.25;
            }
            if (!free) continue;
            r[accepted].x = px;
            r[accepted].y = py;
            accepted++;
        }
    // Should the scan ever end early, the crystal holds only the points found
    // (never positions left over from a previous system).
    if (accepted < N) N = accepted;
}

}  // namespace

void initcfg(cfg_t cfg) {
    // Common start: Monte Carlo with an automatic switch to Bussi CSVR after
    // 40 sweeps, the RDF graph, black movie of real-size disks.
    mauto = MD_BUSSI;
    mcstart = 40;
    lastShow = 11;  // restart the convergence graph
    Show = showRDF;
    tau = 1.0;
    lastcfg = cfg;
    clear_pins();  // a new system: every disk free
    colormode->value(CM_BLACK);
    drawmode->value(0);
    molsize->value(0);
    MCreset(MC_NVT);  // bag := the old T; after an MD failure no automatic switch
    gravity = 0;
    walls = 0;
    d = 0.1;
    setbox(BC_BOX, 0.2);
    T = 3.0;

    // The settings of this system; numbers outside the menu build the crystal.
    const int row = cfg >= CFG_GAS && cfg <= CFG_VICSEK ? cfg : CFG_CRYSTAL;
    const preset_s& p = presets[row];
    setbox(p.bc, p.rho);
    T = p.T;
    Show = p.show;
    mcstart = p.mcstart;
    if (p.mauto != 0) mauto = p.mauto;  // these switch even after an MD failure
    walls = p.walls;
    gravity = p.gravity;
    colormode->value(p.colormode);

    switch (row) {
        case CFG_GAS:
        case CFG_DIFFUSION:
            for (int i = 0; i < N; i++) {
                r[i].x = (L - 1) * rnd() + 0.5;
                r[i].y = (L - 1) * rnd() + 0.5;
            }
            if (cfg == CFG_DIFFUSION) molblack();  // the halves are coloured at the switch to MD
            break;
        case CFG_GRAVITY:
            d = 1.0;
            for (int i = 0; i < N; i++) {
                r[i].x = L * rnd();
                r[i].y = (L - 1) * std::pow(rnd(), 0.7) + 0.5;  // denser towards the bottom
            }
            break;
        case CFG_VLE:
            for (int i = 0; i < N; i++) {
                r[i].x = L * rnd();
                r[i].y = (0.65 + 0.35 * rnd()) * (L - 1) + 0.8;  // a layer on the wetted bottom
            }
            break;
        case CFG_SLAB:
            d = 0.3 / Lh;
            setd->value(1);
            for (int i = 0; i < N; i++) {
                r[i].x = L * rnd();
                r[i].y = (0.27 + 0.46 * rnd()) * L;  // a band across the middle
            }
            break;
        case CFG_NUCLEATION:
            tau = 5.0;
            for (int i = 0; i < N; i++) place_uniform(i);
            break;
        case CFG_LIQUID:
            for (int i = 0; i < N; i++) place_in_disk(i, Lh, Lh, N / 2);
            break;
        case CFG_TWODROPS:
            method = MD_NVE;  // starts right away with whatever velocities v holds
            for (int i = 0; i < N; i++) {
                if (i < N / 2) {
                    place_in_disk(i, Lh / 2, Lh / 2, N / 4);
                    molcol[i] = COL_VERMILION;
                } else {
                    place_in_disk(i, 1.5 * Lh, 1.5 * Lh, N / 4);
                    molcol[i] = COL_BLUE;
                }
            }
            break;
        case CFG_CAVITY:
            for (int i = 0; i < N; i++) {
                do place_uniform(i);
                while ((r[i].x - Lh) * (r[i].x - Lh) + (r[i].y - Lh) * (r[i].y - Lh) < N / 6);
            }
            break;
        case CFG_CAPILLARY:
            for (int i = 0; i < N; i++) {
                r[i].x = (L - 1) * rnd() + 0.5;
                r[i].y = (0.5 + 0.5 * rnd()) * (L - 1) + 0.5;  // the lower half
            }
            break;
        case CFG_PERIODICLIQUID:
            P = 0.5;
            for (int i = 0; i < N; i++) place_uniform(i);
            break;
        case CFG_PERIODICCRYSTAL:
            P = 0.5;
            periodiccrystal();
            break;
        case CFG_VICSEK:
            drawmode->value(DRAW_TRACES);
            for (int i = 0; i < N; i++) {
                place_uniform(i);
                v[i].x = rndgauss();  // not scaled by sqrt(T): the active speed sets the scale
                v[i].y = rndgauss();
            }
            break;
        default:  // the hexagonal crystal and its defects
            hexcrystal(static_cast<cfg_t>(row));
            break;
    }

    if (row == CFG_VICSEK) {
        ss.a = 0.2;  // soft penetrable disks of height 0.2 and range 4
        setss(FF_PD, 4.0);
    } else {
        setss(FF_LJ, 4.0);
    }

    if (debug != 0) {
        std::printf("# initial cfg: N=%d cfg=%d\n", N, static_cast<int>(cfg));
        for (int i = 0; i < N; i++) std::printf("%g %g XY\n", r[i].x, r[i].y);
    }
    degrees_of_freedom();  // N and the method may have changed since the reset
    dtadjset();
    put_data();
}

void twodrops_velocities() {
    const double s = dropvel / 2.8284271247461903;  // dropvel / sqrt(8) per component
    for (int i = 0; i < N; i++) {
        const double si = i < N / 2 ? s : -s;
        v[i].x += si;
        v[i].y += si;
    }
}

void cfg_switch_action() {
    switch (lastcfg) {
        case CFG_DIFFUSION: y_split(); break;
        case CFG_TWODROPS: twodrops_velocities(); break;
        default: break;
    }
    lastcfg = CFG_NONE;
}

void cb_gas() { initcfg(CFG_GAS); }
void cb_diffusion() { initcfg(CFG_DIFFUSION); }
void cb_gravity() { initcfg(CFG_GRAVITY); }
void cb_vle() { initcfg(CFG_VLE); }
void cb_slab() { initcfg(CFG_SLAB); }
void cb_nucleation() { initcfg(CFG_NUCLEATION); }
void cb_liquid() { initcfg(CFG_LIQUID); }
void cb_twodrops() { initcfg(CFG_TWODROPS); }
void cb_cavity() { initcfg(CFG_CAVITY); }
void cb_capillary() { initcfg(CFG_CAPILLARY); }
void cb_periodicliquid() { initcfg(CFG_PERIODICLIQUID); }
void cb_crystal() { initcfg(CFG_CRYSTAL); }
void cb_defect() { initcfg(CFG_DEFECT); }
void cb_vacancy() { initcfg(CFG_VACANCY); }
void cb_intersticial() { initcfg(CFG_INTERSTICIAL); }
void cb_periodiccrystal() { initcfg(CFG_PERIODICCRYSTAL); }
void cb_vicsek() { initcfg(CFG_VICSEK); }

}  // namespace partikum
