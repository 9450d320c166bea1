// Linked-cell pair loops.
//
// The box is covered by ss.ncell x ss.ncell square cells. The number of cells
// follows N (about nine particles per cell), not the cutoff, so a cell may be
// smaller than the search radius R = ss.rlc. lc() therefore scans, for each
// particle, exactly the cells that meet the half disc of radius R to its right
// and above it, column by column, using the chord height of the circle in each
// column. Periodic images are reached by shifting the working copy lsloc by
// +-L while the scan wraps around the grid.
//
// Preconditions of lc(): ss.ncell >= 2 (linklist() forces it) and R <= Lh.
// Then every pair closer than R (nearest image) reaches the kernel exactly
// once, with lsloc.r - j.r the nearest-image displacement; pairs at distance
// >= R may be passed too and must contribute nothing (the pair functions
// vanish beyond the cutoff).
#pragma once

#include "model/state.h"

namespace partikum {

// A kernel pairs lsloc ("particle i") with every site of the list it gets.
typedef void (*lckernel)(linklist_s* head);

// Working copy of the particle whose partners are being scanned; its r is
// shifted by multiples of L, its pointers address the real particle.
extern linklist_s lsloc;

// Rebuilds the grid from r (folding positions back into the periodic box)
// and returns the n*n cell heads, column-major: cell (ix, iy) = grid[ix*n+iy].
linklist_s** linklist();

// linklist(), then the half-disc scan with R = ss.rlc, calling kernel.
void lc(lckernel kernel);

// Kernels; d = lsloc.r - j.r, rr = |d|^2, fr = ss.lcf(rr).
void MDlc(linklist_s* head);         // forces
void MDlcPneeded(linklist_s* head);  // forces and the virial into En.Pxx, En.Pyy
void MDlcVicsek(linklist_s* head);   // forces and the Vicsek neighbour sums
void MCNPTlc(linklist_s* head);      // ss.dU += lcf(rrscale*rr) - lcf(rr)
void debuglc(linklist_s* head);      // one "L" line per pair (diagnostic dump)
// Kernels of the measurement pass (measure/measure.h), R = ss.c, or the
// RDF's range RDFMAX when the RDF is shown: pairterms() of every pair within
// the cutoff (measure/profiles.h), and for MEASlcRDF rdfcount() of every pair.
void MEASlc(linklist_s* head);
void MEASlcRDF(linklist_s* head);
// The RDF counts alone, R = RDFMAX (the energy and virial came from the
// Verlet list of the forces, engine/verlet.h).
void RDFlc(linklist_s* head);
// Neighbour counts of the colouring, R = ss.nbr: for every pair closer than
// ss.nbr one neighbour more for each particle in nbrcount (the caller clears it).
void NBRlc(linklist_s* head);
extern int nbrcount[NMAX];
// The kernels of the measurement pass and of the colouring four candidates
// at a time where the processor has 256-bit vectors (on by default; off: the
// portable loops everywhere).
void linkcell_wide(bool on);

// The automatic cell count for n particles: 1 (no grid) for n <= 56, else
// (int)(sqrt(n)/3 + 0.5), about nine particles per cell.
int ncellauto(int n);
// Applies it to ss.ncell when ss.lcauto is set (once per running frame).
void setncell();

// Forgets the grid (tests, reset).
void reset_linkcell();

}  // namespace partikum
