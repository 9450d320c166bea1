// The registry of recorded quantities, the convergence-profile lines and the
// estimators of a recording.
//
// A recording enters one value per quantity and block (the block averages).
// For n block averages x_1..x_n of a quantity the estimators are
//     mean = sum x / n,
//     se^2 = (sum x^2 / n - mean^2) / (n - 1)   (squared standard error of the mean),
// valid when the blocks are long enough to be uncorrelated. The mean-square
// displacements are not averaged: their "mean" is the last value and the
// registry keeps the time of that value.
// Frame-level variances of a recording (m samples, shifted by the first):
//     Var = (sumq - sums^2 / m) / (m - 1).
#pragma once

#include "measure/blocking.h"

namespace partikum {

struct archive_s;  // model/archive.h

struct quantity_s {
    quantity_s* next;
    const char* name;  // the caller's constant string, not copied
    int n;             // values entered (blocks)
    double sumx;       // sum of the values
    double sumxx;      // sum of the squares; for "MSD..." the time of the last value
    double* x;         // the n values in order of entry (blocking analysis); null for "MSD..."
    int cap;           // room in x
};
// Newest quantity first; head->n is the number of recorded blocks.
extern quantity_s* head;

// One convergence-profile line: the time and the block averages of one
// block, each with the name it was entered under, so that a quantity that
// appears during the recording (a method switch) keeps every column of the
// written table under its own heading.
struct cpvalue_s {
    const char* name;  // the caller's constant string, as in the registry
    double value;
};
struct cpline_s {
    cpline_s* next;
    double t;          // simulation time when the line was closed
    int n;             // values in the line
    cpvalue_s* v;      // in the order of entry, stored in the same allocation
};
// Convergence-profile lines in recording order.
extern cpline_s* CPhead;

// One line as text: the time, then for every registry node in list order
// its value in this line ("%g"), or nothing when the quantity was not
// recorded in that block; the fields joined by `sep`, no separator at the
// end. Returns what snprintf returns (the full length even when cut).
int cpline_text(const cpline_s* c, char sep, char* buf, int size);

// Enters one value of a named quantity (and, with the convergence profile
// selected in `incl`, into the line under construction); name = null closes
// the line. Returns the new count of the quantity, 1 for "MSD..." names, 0 for
// null.
int addM(const char* name, double value);

// An observer of the registry for a front end that keeps every block value
// (the Python module's table of blocks): called by addM with each name and
// value it enters, and with name = null and the time t when the block's
// entries are complete. Null (the default): nobody listens.
extern void (*addM_observer)(const char* name, double value);

// The number of recorded blocks: the count of "Etot", which every block
// enters. (head->n is that count only while the set of quantities does not
// change; a method switch during a recording puts a new quantity in front.)
int recorded_blocks();

struct estimate_s {
    double mean;
    bool msd;        // a mean-square displacement: mean = last value at `time`
    double time;
    bool has_se;     // n > 1 and a positive variance
    double se;       // standard error of the mean
    bool has_rel;    // |mean| > |se|: relative error given
    double rel;      // 100 |se/mean|, in %
};
estimate_s estimate(const quantity_s* q);

// Blocking analysis of the recorded values of a quantity (blocking.h): the
// correlation-corrected standard error beside the one of estimate(). Not valid
// for the mean-square displacements and for fewer than two values.
blocking_s corrected_estimate(const quantity_s* q);

// The registry node of a name, or null.
const quantity_s* find_quantity(const char* name);

// Frame-level variance of slot k of the variance sums (0 Epot, 1 Ekin or
// demon energy, 2 V, 3 H); needs measureVar >= 2.
double recording_variance(int k);

// Frees every registry node and every profile line (head = CPhead = null),
// measureVar = 0 and the recorded distribution sums cleared.
void free_recording();

// The registry with every kept value and the convergence-profile lines (the
// one under construction too), for an exact checkpoint of a recording.
void blocks_archive(archive_s& a);

}  // namespace partikum
