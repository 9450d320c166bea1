// model/: the state of the simulation: particles, parameters, controls, pair
// potentials, walls, random numbers. The bottom layer; it includes no other.
//
// Program-wide simulation state.
//
// Units: reduced units of the pair potential, sigma = epsilon = m = k = 1;
// temperature is an energy, time is in sigma*sqrt(m/epsilon), "volume" is area.
// Coordinates run from 0 to L in both directions; y = 0 is drawn at the top.
//
// Everything lives in plain program-wide variables touched only by the one
// thread that runs the frame; there is no simulation object.
#pragma once

#include <cmath>

namespace partikum {

constexpr int NMAX = 3000;
// The capacity of every particle array, and the largest system of the front
// ends without a window (partikum-batch, the Python module): N up to NCAP.
// The window keeps NMAX for its slider and view.
constexpr int NCAP = 100000;
// The largest N the running front end takes (clamps of -N, the command N=,
// insertion and the prepared systems; the check of a loaded file): NMAX,
// unless a front end without a window raised it to NCAP. Not reset with the state.
extern int Nlimit;

struct vector {
    double x, y;
};

// Methods. Monte Carlo <=> 1 <= method <= 3, molecular dynamics <=> method >= 4,
// NPT <=> method in {3, 11, 12}. AUTO (0) only labels the automatic start,
// which runs as MC_NVT with mauto > 0.
enum method_e {
    AUTO = 0,
    MC_CREUTZ = 1,
    MC_NVT = 2,
    MC_NPT = 3,
    MD_NVE = 4,
    MD_BERENDSEN = 5,
    MD_NOSE_HOOVER = 6,
    MD_ANDERSEN = 7,
    MD_MAXWELL = 8,
    MD_LANGEVIN = 9,
    MD_BUSSI = 10,
    MD_NPT_BERENDSEN = 11,
    MD_NPT_MTK = 12,
    MD_VICSEK = 13,
    NMETHODS = 14
};
extern const char* const methodinfo[NMETHODS];

inline bool isMC(int m) { return m >= 1 && m <= 3; }
inline bool isMD(int m) { return m >= 4; }
inline bool isNPT(int m) { return m == MC_NPT || m == MD_NPT_BERENDSEN || m == MD_NPT_MTK; }

enum ff_e { FF_LJ = 0, FF_WCALJ = 1, FF_PD = 2, FF_DW = 3, FF_NONE = 4 };
extern const char* const ffshort[4];  // "LJ c=%g", ...
extern const char* const fflong[4];   // "2D Lennard-Jones cutoff c=%g", ...

enum { BC_BOX = 0, BC_SLIT = 1, BC_PERIODIC = 2 };
enum { WALL_X0 = 1, WALL_XL = 2, WALL_Y0 = 4, WALL_YL = 8 };

// A pair or wall function of one double: the squared distance for pairs,
// the distance from the wall for walls.
typedef double (*pairfn)(double);

// One site of the linked-cell grid (one per particle, site i = particle i).
struct linklist_s {
    vector r;            // position, wrapped into the box in periodic directions
    vector* a;           // the particle's entry in a (force)
    vector* v;           // its entry in v (Vicsek only)
    vector* vnbr;        // its entry in vllast: sum of neighbour velocities (Vicsek)
    double* wnbr;        // its entry in wnbrs: sum of neighbour weights (Vicsek)
    int i;               // particle index
    linklist_s* next;    // next site in the same cell
};

// Particle arrays; entries N..NCAP-1 hold no particle.
extern vector r[NCAP], v[NCAP], a[NCAP], r0[NCAP], rpbc[NCAP], vlast[NCAP], vllast[NCAP];
extern double wnbrs[NCAP];
extern int molcol[NCAP];
// Disks held in place (prepare/hands.h): PIN_USER pinned by a right click,
// PIN_HELD held by the mouse; 0 for a free disk. npinned counts the disks
// 0 ... N-1 with a flag: they are no degrees of freedom.
enum { PIN_USER = 1, PIN_HELD = 2 };
extern unsigned char pinned[NCAP];
extern int npinned;
// Energy put in by the hand that drags disks, since the configuration was
// made: the total energy of NVE changes by it (Econserved = Etot - handwork).
extern double handwork;
extern linklist_s site_storage[NCAP];

// Scalars of the simulation model.
extern int N;
extern double L, Lh, T, P, tau, qtau, dt, dtadj, dtfixed, d, dV, acc;
extern int method, mauto, mcstart, bc, walls;
extern double walldens, gravity, t, Tk, bag, Econserved;
extern int accepted, Vaccepted, nimg;
extern double dropvel;
extern int debug, justreset;
extern int errmessage, lasterrmessage, wasMDerror;
extern double xi, xiv, xivlast, xivllast, xivpred, lambdav, lambdavlast, lambdavllast, lambdavpred;
extern const vector zero;

// One instantaneous measurement.
struct En_s {
    double Pxx, Pyy;     // virial sums during a force evaluation, then pressure tensor
    double Kxx, Kyy;     // kinetic terms of Pxx, Pyy
    double Ekin;         // kinetic energy
    double qx, qy;       // N/(N-1) where momentum is conserved in that direction, else 1
    double Pwx0, PwxL, Pwy0, PwyL;  // wall forces, then wall pressures
    double Epot;         // pairs + walls + gravity
    double H;            // enthalpy Epot + Ekin + P V
    double momx, momy;   // mean velocity (momentum per particle), MD only
    int Nf;              // degrees of freedom
};
extern En_s En;

// The force field and the linked-cell settings.
struct ss_s {
    double r0, c, r0q, cq;
    double A, B;
    double a, aq, b, bq;
    double nbr, nbrq;
    double dwf[5];
    double B2;
    double rlc;          // search radius of the linked-cell loop
    double rrscale;      // squared scale factor of an MC trial volume change
    double dU;           // energy change accumulated for that trial
    pairfn lcf;          // pair function used by the linked-cell kernels
    int ff;              // ff_e; FF_NONE until start-up chooses one
    int ncell;           // cells per side; <= 1: no cells
    int lcauto;          // 1: ncell chosen from N every frame
};
extern ss_s ss;

// Pair functions (energy, force/r), smoothed and full; wall functions of the
// distance from the wall at x = 0, x = L, y = 0, y = L.
extern pairfn u, f, ufull, ffull;
extern pairfn uwallx, fwallx, uwallxL, fwallxL, uwally, fwally, uwallyL, fwallyL;

// Density <-> box side; walls take a layer of 0.6 from each walled side.
double L2rho(double L);
double rho2L(double rho);
// The same for n particles under the boundary code bcode (a state not yet
// taken over, such as a file being read).
double L2rho(double L, int n, int bcode);
double rho2L(double rho, int n, int bcode);
// The densities the program takes (the slider, the commands, a loaded file)
// and keeps: the barostats stop at these bounds, so every box the program
// reaches is one it can save and load back.
constexpr double RHO_MIN = 1e-4, RHO_MAX = 2;
// Whether the box side L gives a density inside those bounds for the
// present N and bc (under walls: room for the walls' layers too).
bool density_allowed(double L);
// The nearest periodic image, the one place every pair loop takes it from.
// ni: of a coordinate difference |dx| <= L (one shift only), with its sign,
// for forces and virials. nidist: its length, |dx| folded into 0 ... Lh as
// Lh - |Lh - |dx||, for loops that need distances only (equal to |ni(dx)| to
// rounding; the Monte Carlo energies, insertion and the prepared systems
// have always used this form, and their runs stay bit for bit).
inline double ni(double dx) {
    if (dx > Lh) return dx - L;
    if (dx < -Lh) return dx + L;
    return dx;
}
inline double nidist(double dx) { return Lh - std::fabs(Lh - std::fabs(dx)); }
const char* wallsg(int bit);

// Zeros bytes bytes at p, writing only the pages that hold a nonzero byte
// (the untouched pages of the particle arrays stay unmapped).
void clear_array(void* p, size_t bytes);

// Back to the static defaults of every variable of this header (tests, batch).
void reset_model_state();

}  // namespace partikum
