// The measurement pass, the per-cycle sums and the frame accumulation.
#include "measure/measure.h"
#include "measure/heatcap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/speed.h"
#include "engine/linkcell.h"
#include "engine/pairs.h"
#include "measure/cellpass.h"
#include "engine/verlet.h"
#include "measure/graphs.h"
#include "measure/profiles.h"
#include "measure/protocol.h"
#include "model/defaults.h"
#include "model/state.h"
#include "model/archive.h"

namespace partikum {

double sum[NSUM];
int iblock = 0;
int block = defaults::block;
int measureVar = 0;
double sum0[4], sums[4], sumq[4];
void (*addP)(double dx, double dy) = addPonly;

namespace {
double Vpass = 0;  // volume of the last measurement pass
}

bool recording() { return files.on != 0; }

void clear_block() {
    iblock = 0;
    for (double& s : sum) s = 0;
    std::memset(hist, 0, sizeof hist);
}

void measurement_pass() {
    En.Epot = 0;
    En.Pwx0 = En.PwxL = En.Pwy0 = En.PwyL = 0;
    En.Pxx = En.Pyy = 0;
    addP = Show == showRDF ? addPRDF : addPonly;
    const bool manyimages = !(Lh > ss.c);  // the box is smaller than twice the cutoff
    // The pairs through the linked cells when the range (the cutoff, or the
    // RDF's range while it is shown) fits in half the box; else the plain loop.
    const double R = Show == showRDF ? std::max(ss.c, RDFMAX) : ss.c;
    const pairpath_e path = pair_path(FOR_MEASURE, R);
    const bool cells = path != PATH_DIRECT;
    // In a periodic box without gravity the one-body terms are all +0 (0 y
    // for every finite y): nothing to add unless a coordinate is no number.
    bool onebody = true;
    if (cells && bc == BC_PERIODIC && gravity == 0) {
        bool finite = true;
        for (int i = 0; i < N; i++) finite &= r[i].y - r[i].y == 0;
        onebody = !finite;
    }
    // (the sums in locals, in the order of En's)
    double epot = En.Epot, pxx = En.Pxx, pyy = En.Pyy;
    double pwx0 = En.Pwx0, pwxL = En.PwxL, pwy0 = En.Pwy0, pwyL = En.PwyL;
    for (int i = 0; i < N && (onebody || !cells); i++) {
        const double x = r[i].x, y = r[i].y;
        epot += gravity * y;  // potential energy in the gravity field
        if (bc == BC_BOX || bc == BC_SLIT) {
            double F0 = fwally(y), F1 = fwallyL(L - y);
            pwy0 += F0;  // force on the walls y = 0 and y = L
            pwyL += F1;
            pyy += y * F0 + (L - y) * F1;  // wall virial
            epot += uwally(y) + uwallyL(L - y);
        }
        if (bc == BC_BOX) {
            double F0 = fwallx(x), F1 = fwallxL(L - x);
            pwx0 += F0;
            pwxL += F1;
            pxx += x * F0 + (L - x) * F1;
            epot += uwallx(x) + uwallxL(L - x);
        }
        if (cells) continue;
        En.Epot = epot;
        En.Pxx = pxx;
        En.Pyy = pyy;
        for (int j = i + 1; j < N; j++) {
            double dx = x - r[j].x, dy = y - r[j].y;
            if (bc == BC_BOX) {
                addP(dx, dy);
            } else if (bc == BC_SLIT) {
                if (!manyimages) {
                    addP(ni(dx), dy);
                } else {
                    for (int k = -nimg; k <= nimg; k++) addP(dx + k * L, dy);
                }
            } else {
                if (!manyimages) {
                    addP(ni(dx), ni(dy));
                } else {
                    for (int kx = -nimg; kx <= nimg; kx++)
                        for (int ky = -nimg; ky <= nimg; ky++) addP(dx + kx * L, dy + ky * L);
                }
            }
        }
        epot = En.Epot;
        pxx = En.Pxx;
        pyy = En.Pyy;
    }
    En.Epot = epot;
    En.Pxx = pxx;
    En.Pyy = pyy;
    En.Pwx0 = pwx0;
    En.PwxL = pwxL;
    En.Pwy0 = pwy0;
    En.PwyL = pwyL;
    if (cells) {
        // In MD the forces of the next step are evaluated at these positions
        // through the Verlet list: its pairs give the energy and virial, and
        // the step finds the list ready; the cells then count only the RDF.
        double e, wxx, wyy;
        const bool listed = path == PATH_LIST && verlet_energy_virial(e, wxx, wyy);
        ss.rlc = R;
        if (listed) {
            En.Epot += e;
            En.Pxx += wxx;
            En.Pyy += wyy;
            if (Show == showRDF) measure_cells(false, true);
        } else {
            measure_cells(true, Show == showRDF);
        }
    }
    profile_fill();
    if (Show == showSpeed && isMD(method)) speed_fill();  // speeds of the half-step velocities
    if (method == MC_CREUTZ) {
        // the kinetic terms of the demon's temperature (Tk: its mean energy
        // over the last sweep), as the microcanonical fluid would have them
        En.Ekin = 0;
        En.Kxx = En.Kyy = En.Nf * Tk / 2;
    } else if (method == MC_NVT || method == MC_NPT) {
        En.Kxx = En.Kyy = En.Ekin = En.Nf * T / 2;  // equipartition at the set T
    }
    En.Pxx = (En.Kxx + En.Pxx) / (L * L);  // pressure tensor
    En.Pyy = (En.Kyy + En.Pyy) / (L * L);
    En.Pwx0 /= L;  // wall pressures
    En.PwxL /= L;
    En.Pwy0 /= L;
    En.PwyL /= L;
    sum[8] += En.Pwx0;
    sum[9] += En.PwxL;
    sum[10] += En.Pwy0;
    sum[11] += En.PwyL;
    sum[0] += En.Pxx;
    sum[1] += En.Pyy;
    sum[15] += std::sqrt(En.momx * En.momx + En.momy * En.momy);
    Vpass = N / L2rho(L);
    sum[5] += Vpass;
    sum[2] += En.Epot;
    if (isMC(method)) {
        Econserved = En.Epot + bag;  // potential plus demon energy
        sum[7] += Econserved;
    }
}

void cycle_sums(bool mcsweep) {
    sum[4] += Tk / speed.stride;
    if (mcsweep) {
        sum[12] += accepted / (static_cast<double>(N) * speed.stride);
        sum[13] += Vaccepted / static_cast<double>(speed.stride);
    }
}

void frame_sums() {
    double Etot = En.Epot + En.Ekin;
    if (method == MD_NVE) {
        Econserved = Etot - handwork;  // the energy the hand put in is no fault of the integrator
        sum[7] += Econserved;
    }
    const double V = Vpass;
    // NPT exchanges the whole box area L^2 with the pressure bath (the work
    // P dV of the MC trial and of both barostats): that is the volume of its
    // enthalpy, also under walls, where V counts only the free area (the
    // periodic box's V is that area already)
    const double Vbath = bc == BC_PERIODIC ? V : L * L;
    En.H = isNPT(method) ? P * Vbath + Etot : (En.Pxx + En.Pyy) / 2 * V + Etot;
    sum[6] += En.H;
    iblock += 1;
    sum[3] += En.Ekin;
    if (method == MD_NOSE_HOOVER || method == MD_NPT_MTK) sum[7] += Econserved + En.Epot;
    if (recording()) {
        const double x[4] = {En.Epot, isMC(method) ? bag : En.Ekin, V, En.H};
        heatcap_sample(measureVar == 0);
        if (measureVar == 0) {
            for (int k = 0; k < 4; k++) {
                sum0[k] = x[k];
                sums[k] = sumq[k] = 0;
            }
        }
        measureVar += 1;
        for (int k = 0; k < 4; k++) {
            double dd = x[k] - sum0[k];
            sums[k] += dd;
            sumq[k] += dd * dd;
        }
    }
}

void measure_archive(archive_s& a) {
    a.array(sum, NSUM);
    a.bounded(iblock, 0, 1 << 30);
    a.bounded(block, 1, 1000);
    a.bounded(measureVar, 0, 1 << 30);
    a.array(sum0, 4);
    a.array(sums, 4);
    a.array(sumq, 4);
    a.pod(Vpass);
    bool rdf = addP == addPRDF;
    a.pod(rdf);
    addP = rdf ? addPRDF : addPonly;
}

}  // namespace partikum
