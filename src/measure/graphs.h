// Evaluation of a finished block: the numbers behind the result panel.
//
// Every `block` frames the block sums of measure.h become block averages;
// while recording, one value per quantity goes into the registry
// (blocks.h); one value per block goes into the ring of the convergence
// graph; the histogram of the shown distribution is normalised (and, while
// recording, added to rhosum), smoothed for display and scaled to bars.
// The result panel calls evaluate_block() in its draw and draws `lastblock`;
// the headless runner calls the same function once per frame.
#pragma once

#include "model/controls.h"  // Show, lastShow

namespace partikum {

struct archive_s;  // model/archive.h

extern const char* const Showinfo[13];  // "Quantities", "Energy", ...; [11] unused

// Ring of the convergence graph: one value per block, -9e99 = empty slot (a
// slot is filled when its value is > -8e99). itot is the next slot; 429..431
// are restart states (values dropped until the ring starts again).
constexpr int NRING = 429;
extern double etot[NRING];
extern int itot;

// The averages of the last evaluated block (symbols of the panel).
struct blockresult_s {
    double time;      // simulated time t at the evaluation
    int method, N;
    double L;
    int ib;           // frames in the block
    double T;         // temperature: slot 4 (MC_CREUTZ: mean demon energy; MD: Tk), set T (MC_NVT/NPT)
    const char* Tname;  // "Tbag" (Monte Carlo) or "Tkin" (molecular dynamics)
    double Tmean;     // slot 4 / ib: the average Tk
    double Tbag;      // Monte Carlo: T above, recorded as "Tbag"; MD: slot 3 / ib
    
    double acc, accV; // acceptance ratios (Monte Carlo)
    double Pxx, Pyy, Pvir, V, rho, H, mom;
    double Epot, Etot;
    double Z;         // as recorded: (Pxx + Pyy) / (2 T rho), MC_CREUTZ with its Tbag
    double Zshown;    // as shown: P/(rho T) for NPT, Pvir/(T rho) for NVE, Pvir/(rho T) else
    double gamma;     // as recorded: L (Pyy - Pxx)
    double Pleft, Pright, Ptop, Pbottom;  // wall pressures, slots 8, 9, 10, 11
    double econs;     // slot 7 / ib
    int n;            // blocks recorded so far (count returned for "Epot"); 0 = not recording
    // While recording: the quantities whose correlation-corrected error
    // (blocking analysis) exceeds the block error by more than 1.5 times,
    // as MARK_ bits; the panel marks them with a trailing '*'.
    unsigned marks;
    // The value of the block for the convergence graph of Show, and its
    // label; null label = the quantity is not available for this method.
    double graphvalue;
    const char* graphlabel;
    // Distribution graphs (Show 7 ... 10): bar heights 0 ... top per bin
    // (smoothed for RDF and the vertical profile), nbars = 429, else 0.
    int nbars;
    double bar[429];
    double top;
    // Speed distribution: the 2D Maxwell-Boltzmann density at the kinetic
    // temperature of the block, P(v) = (v/T) exp(-v^2/2T), at the bin
    // centres, in the units of bar; the bin width; the temperature used.
    double curve[429];
    double dv, Tcurve;
};
extern blockresult_s lastblock;
// How many blocks evaluate_block() has evaluated (a picture of lastblock
// knows by it whether it is the latest).
extern long blocks_evaluated;

enum {
    MARK_T = 1u << 0, MARK_V = 1u << 1, MARK_PVIR = 1u << 2, MARK_Z = 1u << 3, MARK_PXX = 1u << 4,
    MARK_PYY = 1u << 5, MARK_GAMMA = 1u << 6, MARK_ETOT = 1u << 7, MARK_EPOT = 1u << 8, MARK_H = 1u << 9,
    MARK_PLEFT = 1u << 10, MARK_PRIGHT = 1u << 11, MARK_PTOP = 1u << 12, MARK_PBOTTOM = 1u << 13
};
// The corrected error counts as exceeding the block error beyond this factor.
constexpr double MARK_FACTOR = 1.5;

// One line of text for the last evaluated block (the headless runner prints
// it), in columns for plotting: time, method number, N, L, T, the name and
// value of the measured temperature (Tkin = the average Tk for molecular
// dynamics, Tbag for Monte Carlo), Epot, Etot, Pvir. block_header gives the
// matching comment line. Both return what snprintf returns.
int block_line(char* buf, int size);
int block_header(char* buf, int size);

// Back to the state of a freshly started program (ring, restart states and
// the scale memory of the vertical profile).
void reset_graph_state();

// When iblock >= block: evaluates the block as described above, fills
// lastblock, and clears the block (iblock, sum, hist). Returns 1 then, else 0.
int evaluate_block();

// The graph ring and the last block (with its labels as text), for a checkpoint.
void graphs_archive(archive_s& a);

}  // namespace partikum
