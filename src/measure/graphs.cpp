// Block evaluation: averages, registry entries, the ring of the convergence
// graph, and the normalised, smoothed distribution of the block.
#include "measure/graphs.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "measure/blocks.h"
#include "measure/measure.h"
#include "measure/msd.h"
#include "measure/profiles.h"
#include "model/state.h"
#include "model/archive.h"

namespace partikum {

const char* const Showinfo[13] = {"Quantities", "Energy",   "Temperature", "Pressure",
                                  "Volume",     "Momentum", "Integral of motion", "RDF",
                                  "Yprofile",   "Rprofile", "Cprofile", "",
                                  "Speed distribution"};
double etot[NRING];
int itot = 431;
blockresult_s lastblock;

namespace {
// Scale memory of the vertical profile: it never resets.
double avzmax = 1.0;
// Index into ztab of the current full scale, adjusted by at most one step per profile block and
// left in 1 ... 8; the 9e9 at index 9 is a sentinel no density exceeds.
int izmax = 9;
const double ztab[10] = {0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.8, 1.0, 9e9};

// The value of the block for the convergence graph of Show, or no label.
void graph_value(blockresult_s& b) {
    const double ib = b.ib;
    const bool npt = isNPT(method), mc = isMC(method);
    // Quantities unavailable for the method leave the label null, but evaluate_block still stores
    // this 0 in the ring.
    b.graphvalue = 0;
    b.graphlabel = nullptr;
    auto set = [&b](const char* l, double x) {
        b.graphlabel = l;
        b.graphvalue = x;
    };
    switch (Show) {
        case showEnergy:
            // sum[2] is a sum over ib frames, so the kinetic term Nf T/2 is multiplied by ib
            // before the common division: with Nf = 100 and T = 0.5 it adds 25 to the mean Epot.
            if (npt) set("enthalpy", P * b.V + (sum[2] + En.Nf * T * ib / 2) / ib);
            else if (method == MC_CREUTZ || method == MD_NVE) set("Epot", sum[2] / ib);
            else if (method == MC_NVT) set("Epot+f/2*kT", (sum[2] + En.Nf * T * ib / 2) / ib);
            else set("Epot+Ekin", (sum[2] + sum[3]) / ib);
            break;
        case showTemperature:
            if (mc) set("Tbag", b.Tbag);
            else set("Tkin", 2 * sum[3] / (En.Nf * ib));
            break;
        case showPressure: set("Pvir", b.Pvir); break;
        case showVolume:
            if (npt) set("volume", b.V);
            break;
        case showMomentum:
            if (!mc) set("momentum", b.mom);
            break;
        case showIntMotion:
            if (method == MD_NOSE_HOOVER) set("ext.energy", sum[7] / ib);
            else if (method == MD_NPT_MTK) set("ext.enthalpy", sum[7] / ib);
            else if (method == MD_NVE && handwork != 0) set("Ekin+Epot-W(hand)", sum[7] / ib);
            else if (method == MD_NVE) set("Ekin+Epot", (sum[3] + sum[2]) / ib);
            break;
        default: break;
    }
}

// The MARK_ bits of the recorded quantities whose blocks are correlated.
unsigned correlation_marks(bool mc) {
    // The names must match those given to addM in evaluate_block byte for byte, or the quantity is
    // never marked.
    static const struct {
        const char* name;
        unsigned bit;
    } shown[] = {{"V", MARK_V},        {"Pvir", MARK_PVIR},   {"Z", MARK_Z},
                 {"Pxx", MARK_PXX},    {"Pyy", MARK_PYY},     {"γ", MARK_GAMMA},
                 {"Etot", MARK_ETOT},  {"Epot", MARK_EPOT},   {"H", MARK_H},
                 {"P(left_wall)", MARK_PLEFT},  {"P(right_wall)", MARK_PRIGHT},
                 {"P(top_wall)", MARK_PTOP},    {"P(bottom_wall)", MARK_PBOTTOM}};
    // A quantity not entered for this method or boundary has no registry entry and stays unmarked.
    // With a naive error of 0.02, a corrected 0.035 is marked (limit 0.03), 0.029 is not.
    auto marked = [](const char* name) {
        const quantity_s* q = find_quantity(name);
        if (!q) return false;
        const blocking_s b = corrected_estimate(q);
        return b.valid && b.corrected > MARK_FACTOR * b.naive;
    };
    unsigned m = marked(mc ? "Tbag" : "Tkin") ? MARK_T : 0;
    for (const auto& s : shown)
        if (marked(s.name)) m |= s.bit;
    return m;
}

// Outside a restart the newest value sits just before itot, wrapping from slot 428 to 0. A restart
// counts down instead: from 430 one value is dropped, then 429 empties the ring, stores in slot
// 428 and continues at 0.
void ring_store(double x) {
    if (itot <= 428) {
        etot[itot] = x;
        itot = (itot + 1) % NRING;
    } else if (itot == 430 || itot == 431) {
        itot -= 1;  // value dropped while the graph restarts
    } else {  // 429: the new history starts in the last slot
        for (int k = 0; k < NRING - 1; k++) etot[k] = -9e99;
        etot[NRING - 1] = x;
        itot = 0;
    }
}

// Sum of each bin and its two neighbours, in place.
void smooth(bool periodic) {
    // prev and cur carry the counts from before the overwrite, so each sum uses unsmoothed
    // neighbours. Without periodicity bin 0 is its own left neighbour and the last bin reads
    // hist[NBINS], so hist needs NBINS + 1 entries. Counts 4, 1, 0 begin 9, 5.
    unsigned prev = periodic ? hist[NBINS - 1] : hist[0];
    // Bin 0 is already overwritten when the last bin needs it as its periodic neighbour.
    const unsigned first = hist[0];
    for (int k = 0; k < NBINS; k++) {
        unsigned next = k + 1 < NBINS ? hist[k + 1] : periodic ? first : hist[NBINS];
        unsigned cur = hist[k];
        hist[k] = prev + cur + next;
        prev = cur;
    }
}

void distribution(blockresult_s& b, bool rec) {
    const int ib = b.ib;
    b.nbars = 0;
    if (!is_distribution(Show)) return;
    if (Show == showSpeed && !isMD(method)) return;  // no velocities
    // Must run before smooth(), which changes hist in place and would put smoothed counts into the
    // recording.
    if (rec)  // the recorded profile takes the unsmoothed histogram
        for (int k = 0; k < NBINS; k++) rhosum[k] += block_profile(k, ib);
    b.nbars = NBINS;
    if (Show == showSpeed) {  // normalised histogram beside Maxwell-Boltzmann
        const double Tc = b.T;
        double pmax = 0;
        double prev = block_profile(0, ib), cur = prev;
        for (int k = 0; k < NBINS; k++) {
            // shown as the mean of the bin and its neighbours (the recorded
            // table keeps every bin as it is)
            const double next = k + 1 < NBINS ? block_profile(k + 1, ib) : 0;
            b.bar[k] = (prev + cur + next) / 3;
            prev = cur;
            cur = next;
            const double vk = (k + 0.5) * spd_dv;
            // The guard avoids dividing by zero at Tc = 0. For Tc = 1 the curve peaks at v = 1
            // with 0.607; if no bar is higher, top becomes about 0.667.
            b.curve[k] = Tc > 0 ? vk / Tc * std::exp(-vk * vk / (2 * Tc)) : 0;
            pmax = std::fmax(pmax, std::fmax(b.bar[k], b.curve[k]));
        }
        b.dv = spd_dv;
        b.Tcurve = Tc;
        b.top = pmax > 0 ? 1.1 * pmax : 1;
    } else if (Show == showRDF) {
        smooth(false);
        if (block == 1) smooth(false);
        double gmax = 0;
        // Rings of equal width have areas in the ratio 1, 3, 5, ..., hence 2k + 1. Counts 2 and 9
        // in the first two bins give 2 and 3, drawn as 66.7 and 100; the factor 3 of each
        // smoothing cancels in this scaling.
        for (int k = 0; k < NBINS; k++) gmax = std::fmax(gmax, hist[k] / (2.0 * k + 1));
        double s = gmax > 0 ? 100 / gmax : 100;
        for (int k = 0; k < NBINS; k++) b.bar[k] = hist[k] / (2.0 * k + 1) * s;
        b.top = 100;
    } else if (Show == showYprofile) {
        // A strip has area L * L / NBINS, so count times c is the number density averaged over the
        // ib frames. F undoes the factor 3 that each smooth() adds, 9 after two passes.
        const double c = NBINS / (L * L * ib);
        smooth(true);
        double F = 3;
        if (block == 1) {
            smooth(true);
            F = 9;
        }
        unsigned hmax = 0;
        for (int k = 0; k < NBINS; k++) hmax = hist[k] > hmax ? hist[k] : hmax;
        double zmax = c * hmax / F;  // largest smoothed density
        // Running average of the peak, so one outlying block moves the scale by only a fifth of
        // its deviation.
        avzmax = 0.8 * avzmax + 0.2 * zmax;
        int i = izmax;
        if (i > 9) i = 9;
        // Rises once the average comes within 0.01 of the current scale: at 0.5 an average of
        // 0.495 selects 0.6. It falls only when the average is below the next lower scale less
        // 0.01, so it does not flicker between two steps.
        if (avzmax > ztab[i] - 0.01 && i < 9) izmax = ++i;
        if (zmax > ztab[i]) {
            izmax = i + 1;
            if (ztab[i] - 0.01 > avzmax) izmax = i;
        } else if (i >= 1 && ztab[i - 1] - 0.01 > avzmax) {
            izmax = i - 1;
        }
        // Keeps the stored index in 1 ... 8, so the sentinel never becomes the axis and top lies
        // in 0.1 ... 1.0.
        if (izmax > 8) {
            izmax = 8;
            b.top = 1.0;
        } else if (izmax < 1) {
            izmax = 1;
            b.top = 0.1;
        } else {
            b.top = ztab[izmax];
        }
        for (int k = 0; k < NBINS; k++) b.bar[k] = hist[k] * c / F;
    } else {
        // Bins per unit length along the radius Lh. Ring k has area pi (2k + 1) / s^2, so the bars
        // are number densities averaged over the block.
        const double s = NBINS / Lh;
        const double c = s * s / (3.14159265358979323846 * ib);
        for (int k = 0; k < NBINS; k++) b.bar[k] = hist[k] * c / (2 * k + 1);
        b.top = 1;
    }
}
}  // namespace

int block_line(char* buf, int size) {
    const blockresult_s& b = lastblock;
    // Monte Carlo prints Tbag here, which is the set T except for MC_CREUTZ; molecular dynamics
    // prints the mean of slot 4.
    const double Tm = isMC(b.method) ? b.Tbag : b.Tmean;
    return std::snprintf(buf, static_cast<size_t>(size), "%12.4f %2d %4d %10.5f %9.5f %4s %10.5f %13.5f %13.5f %11.6f",
                         b.time, b.method, b.N, b.L, b.T, b.Tname ? b.Tname : "Tkin", Tm, b.Epot, b.Etot, b.Pvir);
}

int block_header(char* buf, int size) {
    // The widths follow block_line: "#%11s" fills the 12 columns of the time, and %15s spans the
    // temperature's name, a blank and its value (4 + 1 + 10).
    return std::snprintf(buf, static_cast<size_t>(size), "#%11s %2s %4s %10s %9s %15s %13s %13s %11s", "t", "m",
                         "N", "L", "T", "Tkin|Tbag", "Epot", "Etot", "Pvir");
}

void reset_graph_state() {
    blocks_evaluated = 0;
    Show = showQuantities;
    lastShow = 11;
    itot = 431;
    for (double& e : etot) e = 0;
    lastblock = blockresult_s();
    avzmax = 1.0;
    izmax = 9;
}

long blocks_evaluated = 0;

int evaluate_block() {
    if (iblock < block || iblock <= 0) return 0;
    blocks_evaluated++;
    blockresult_s& b = lastblock;
    const double ib = iblock;
    const bool mc = isMC(method), npt = isNPT(method);
    const bool rec = recording();
    b.time = t;
    b.method = method;
    b.N = N;
    b.L = L;
    b.ib = iblock;
    b.Pxx = sum[0] / ib;
    b.Pyy = sum[1] / ib;
    b.Pvir = (b.Pxx + b.Pyy) / 2;
    b.V = sum[5] / ib;
    b.rho = N / b.V;
    b.H = sum[6] / ib;
    b.mom = sum[15] / ib;
    // Creutz: the demon's mean energy (slot 4 holds the mean over each
    // sweep's moves) is the temperature of the microcanonical state;
    // Metropolis samples the set T. Either is the "Tbag" of Monte Carlo.
    b.T = mc && method != MC_CREUTZ ? T : sum[4] / ib;
    b.Tname = mc ? "Tbag" : "Tkin";
    b.Tmean = sum[4] / ib;
    b.Tbag = mc ? b.T : sum[3] / ib;
    b.acc = sum[12] / ib;
    b.accV = sum[13] / ib;
    b.Epot = sum[2] / ib;
    b.Etot = (sum[2] + sum[3]) / ib;
    // Creutz's temperature is the demon's: a demon that has stayed empty
    // (disks that never exchange energy) gives no temperature and no Z
    const double TZ = method == MC_CREUTZ ? b.T : T;
    const bool has_Z = TZ > 0;
    b.Z = has_Z ? (sum[0] + sum[1]) / (2 * ib * TZ * L2rho(L)) : 0;
    b.Zshown = npt ? P / (b.rho * T)
                   : (method == MC_CREUTZ || method == MD_NVE) ? b.Pvir / (b.T * b.rho) : b.Pvir / (b.rho * T);
    if (!std::isfinite(b.Zshown)) b.Zshown = 0;  // no temperature of the state (an empty demon)
    b.gamma = L * (sum[1] - sum[0]) / ib;
    b.Pleft = sum[8] / ib;
    b.Pright = sum[9] / ib;
    b.Ptop = sum[10] / ib;
    b.Pbottom = sum[11] / ib;
    b.econs = sum[7] / ib;
    b.n = 0;
    if (rec) {  // the recording table, in its order of entry
        if (method == MD_NOSE_HOOVER || method == MD_NPT_MTK) addM("Econserved", sum[7] / ib);
        if (npt) addM("H", b.H);
        if (bc == BC_BOX || bc == BC_SLIT) {
            addM("P(top_wall)", b.Ptop);
            addM("P(bottom_wall)", b.Pbottom);
        }
        if (bc == BC_BOX) {
            addM("P(left_wall)", b.Pleft);
            addM("P(right_wall)", b.Pright);
        }
        if (method == MD_VICSEK) addM("momentum", b.mom);
        vector msd = {0, 0};
        if (MSDskip == 0) MSD(&msd);
        addM("MSDy", MSDskip ? 0 : msd.y);
        addM("MSDx", MSDskip ? 0 : msd.x);
        addM("γ", b.gamma);
        addM("Pyy", b.Pyy);
        addM("Pxx", b.Pxx);
        addM("Pvir", b.Pvir);
        if (has_Z) addM("Z", b.Z);
        addM("V", b.V);
        b.n = addM("Epot", b.Epot);
        if (mc) addM("Tbag", b.Tbag);
        else addM("Tkin", b.Tmean);
    }
    graph_value(b);
    ring_store(b.graphvalue);
    b.marks = 0;
    if (rec) {
        addM("Etot", b.Etot);
        addM(nullptr, 0);
        b.marks = correlation_marks(mc);
    }
    if (Show != lastShow) {  // restart of the convergence graph
        justreset = 1;
        itot = 430;
        lastShow = Show;
    }
    distribution(b, rec);
    clear_block();
    return 1;
}

void graphs_archive(archive_s& a) {
    a.array(etot, NRING);
    a.bounded(itot, 0, 431);
    a.pod(avzmax);
    a.pod(izmax);
    blockresult_s b;
    std::memcpy(&b, &lastblock, sizeof b);
    const char* Tname = b.Tname;
    const char* graphlabel = b.graphlabel;
    b.Tname = b.graphlabel = nullptr;  // the labels go as text
    a.pod(b);
    a.name(Tname);
    a.name(graphlabel);
    if (a.saving) return;
    b.Tname = Tname;
    b.graphlabel = graphlabel;
    if (b.nbars < 0 || b.nbars > 429) b.nbars = 0;
    std::memcpy(&lastblock, &b, sizeof b);
}

}  // namespace partikum
