// Definitions and static defaults of the program-wide simulation state.
#include "model/defaults.h"
#include "model/state.h"
#include "model/walls.h"

#include <cmath>
#include <algorithm>
#include <cstring>

namespace partikum {

// Gives storage and starting values to the simulation state, and converts between number density
// and box side. The starting values are written twice, in the initialisers and in
// reset_model_state, so a changed default or a new variable must be entered in both; only ss takes
// both from ss_default. The method names are indexed by method number, so their order must follow
// method_e.
const char* const methodinfo[NMETHODS] = {
    "NVT MC->MD",        "MC/NVE/Creutz",        "MC/NVT/Metropolis",   "MC/NPT/Metropolis",
    "MD/NVE",            "MD/NVT/Berendsen",     "MD/NVT/Nosé–Hoover",  "MD/NVT/Andersen",
    "MD/NVT/Maxwell–Bol.", "MD/NVT/Langevin",    "MD/NVT/Bussi CSVR",   "MD/NPT/Berendsen",
    "MD/NPT/Martyna et al.", "MD/NVT/VICSEK"};

// Indexed by ss.ff, and each format takes a different number of values: one, none, two, three.
// FF_NONE (4) lies past the end, so a force field must be chosen before a lookup.
const char* const ffshort[4] = {"LJ c=%g", "WCALJ", "PD a=%g c=%g", "DW%g,%g,%g"};
const char* const fflong[4] = {"2D Lennard-Jones cutoff c=%g", "2D WCALJ",
                               "Penetrable disks a=%g c=%g", "Double Well a=%g b=%g c=%g"};

vector r[NCAP], v[NCAP], a[NCAP], r0[NCAP], rpbc[NCAP], vlast[NCAP], vllast[NCAP];
double wnbrs[NCAP];
int molcol[NCAP];
unsigned char pinned[NCAP];
int npinned = 0;
double handwork = 0;
linklist_s site_storage[NCAP];
int Nlimit = NMAX;

int N = defaults::N;
// Lh must stay L / 2 whenever L changes, because ni and nidist fold distances with it.
double L = defaults::L, Lh = defaults::L / 2, T = defaults::T, P = defaults::P, tau = defaults::tau,
       qtau = defaults::qtau, dt = defaults::dt, dtadj = defaults::dt, dtfixed = 0;
double d = defaults::d, dV = defaults::dV, acc = defaults::acc;
int method = MD_BUSSI, mauto = 0, mcstart = 0, bc = BC_BOX, walls = 0;
double walldens = defaults::walldens;
double gravity = 0, t = 0, Tk = 0, bag = 0, Econserved = 0;
int accepted = 0, Vaccepted = 0, nimg = 0;
double dropvel = 1;
int debug = 0, justreset = 1;
int errmessage = 0, lasterrmessage = 0, wasMDerror = 0;
double xi, xiv, xivlast, xivllast, xivpred, lambdav, lambdavlast, lambdavllast, lambdavpred;
const vector zero = {0, 0};

En_s En;

// Members not named here start at zero, including cq and ncell (no cells); setss fills in the
// rest. nbrq must remain the square of nbr.
static ss_s ss_default() {
    ss_s s{};
    s.c = 4;
    s.a = 1.25;
    s.b = 1.4;
    s.nbr = 1.55;
    s.nbrq = 1.55 * 1.55;
    s.ff = FF_NONE;
    s.lcauto = 1;
    return s;
}
ss_s ss = ss_default();

pairfn u, f, ufull, ffull;
pairfn uwallx, fwallx, uwallxL, fwallxL, uwally, fwally, uwallyL, fwallyL;

double L2rho(double Lx, int n, int bcode) {
    switch (bcode) {
        // Each wall takes 0.6, so a box loses 1.2 in both directions: 100 particles at Lx = 11.2
        // give 100 / (10 * 10) = 1.
        case BC_BOX: return n / ((Lx - 1.2) * (Lx - 1.2));
        case BC_SLIT: return n / (Lx * (Lx - 1.2));
        default: return n / (Lx * Lx);
    }
}

double rho2L(double rho, int n, int bcode) {
    switch (bcode) {
        case BC_BOX: return std::sqrt(n / rho) + 1.2;
        // Positive root of L (L - 1.2) = n / rho, by completing the square: n / rho = 11.2 gives
        // sqrt(11.56) + 0.6 = 4, and 4 * 2.8 = 11.2.
        case BC_SLIT: return std::sqrt(n / rho + 0.36) + 0.6;
        default: return std::sqrt(n / rho);
    }
}

double L2rho(double Lx) { return L2rho(Lx, N, bc); }

bool density_allowed(double Lx) {
    // rho2L falls with the density; the slack is the rounding of six digits
    return Lx >= rho2L(RHO_MAX) * (1 - 1e-9) && Lx <= rho2L(RHO_MIN) * (1 + 1e-9);
}
double rho2L(double rho) { return rho2L(rho, N, bc); }

const char* wallsg(int bit) { return bit ? "attractive" : "repulsive"; }

void clear_array(void* p, size_t bytes) {
    // Page by page, and only where a page holds something: the pages a run
    // never used stay unmapped, so the memory of the program follows the N
    // it ran with, not the capacity NCAP of the arrays.
    constexpr size_t page = 4096;
    unsigned char* q = static_cast<unsigned char*>(p);
    for (size_t off = 0; off < bytes; off += page) {
        const size_t n = std::min(page, bytes - off);
        size_t k = 0;
        while (k < n && q[off + k] == 0) k++;
        if (k < n) std::memset(q + off, 0, n);
    }
}

void reset_model_state() {
    clear_array(r, sizeof r);
    clear_array(v, sizeof v);
    clear_array(a, sizeof a);
    clear_array(r0, sizeof r0);
    clear_array(rpbc, sizeof rpbc);
    clear_array(vlast, sizeof vlast);
    clear_array(vllast, sizeof vllast);
    clear_array(wnbrs, sizeof wnbrs);
    clear_array(molcol, sizeof molcol);
    clear_array(pinned, sizeof pinned);
    npinned = 0;
    handwork = 0;
    clear_array(site_storage, sizeof site_storage);
    N = defaults::N;
    L = defaults::L; Lh = defaults::L / 2; T = defaults::T; P = defaults::P; tau = defaults::tau;
    qtau = defaults::qtau; dt = defaults::dt; dtadj = defaults::dt; dtfixed = 0;
    d = defaults::d; dV = defaults::dV; acc = defaults::acc;
    method = MD_BUSSI; mauto = 0; mcstart = 0; bc = BC_BOX; walls = 0;
    walldens = defaults::walldens;
    gravity = 0; t = 0; Tk = 0; bag = 0; Econserved = 0;
    accepted = 0; Vaccepted = 0; nimg = 0;
    dropvel = 1;
    debug = 0; justreset = 1;
    errmessage = 0; lasterrmessage = 0; wasMDerror = 0;
    xi = xiv = xivlast = xivllast = xivpred = 0;
    lambdav = lambdavlast = lambdavllast = lambdavpred = 0;
    En = En_s{};
    ss = ss_default();
    u = f = ufull = ffull = nullptr;
    // the wall functions of walls = 0: an MD function reached before the
    // first frame (a -P command, Python) finds them set
    setwalls();
}

}  // namespace partikum
