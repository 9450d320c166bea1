// Registry of recorded quantities, convergence-profile lines, estimators.
#include "measure/blocks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "measure/heatcap.h"
#include "measure/measure.h"
#include "measure/profiles.h"
#include "model/controls.h"
#include "model/state.h"
#include "model/archive.h"

namespace partikum {

// Collects the block values of a recording and turns them into means and errors. addM feeds two
// stores: the registry at head, with running sums and the series of each quantity, and, when
// selected, a line buffer that a call with a null name closes into the list at CPhead. The
// estimators only read the registry, so they can be called in mid-recording. Names are kept as
// pointers and must outlive the recording until free_recording empties both stores.
quantity_s* head = nullptr;
cpline_s* CPhead = nullptr;
void (*addM_observer)(const char* name, double value) = nullptr;

namespace {
// The convergence-profile line under construction: at most one value per
// recorded quantity (18 names, of which at most 17 in one block); a value
// beyond that would be dropped.
constexpr int LINEMAX = 32;
cpvalue_s line[LINEMAX];
int nline = 0;
// Lets append_line add at the end without walking the list, which keeps the lines in recording
// order.
cpline_s* CPlast = nullptr;  // tail of CPhead

// A prefix test, so MSDx and MSDy both match; for such names sumx and sumxx hold the last value
// and its time, not sums.
bool is_msd(const char* name) { return std::strncmp(name, "MSD", 3) == 0; }

// Keeps the value for the blocking analysis; without memory the series
// stops growing (the sums above still hold every value).
void keep_value(quantity_s* q, double value) {
    // q->n already counts this value. After a failed growth at cap 64, n goes on to 66 and more,
    // and storing again would leave a gap in the series.
    if (q->n - 1 > q->cap) return;  // a value is missing already
    if (q->n > q->cap) {
        int cap = q->cap > 0 ? 2 * q->cap : 64;
        void* mem = std::realloc(q->x, sizeof(double) * static_cast<size_t>(cap));
        // A failed realloc leaves the old block valid, so x and cap still describe the values kept
        // so far.
        if (!mem) return;
        q->x = static_cast<double*>(mem);
        q->cap = cap;
    }
    q->x[q->n - 1] = value;
}

void append_line() {
    // Header and values share one block, so a single free releases the line.
    void* mem = std::malloc(sizeof(cpline_s) + nline * sizeof(cpvalue_s));
    if (mem) {  // without memory the line is dropped
        cpline_s* c = static_cast<cpline_s*>(mem);
        c->next = nullptr;
        c->t = t;
        c->n = nline;
        c->v = reinterpret_cast<cpvalue_s*>(c + 1);
        std::memcpy(c->v, line, nline * sizeof(cpvalue_s));
        if (CPhead && CPlast) CPlast->next = c;
        else CPhead = c;
        CPlast = c;
    }
    // Also done when the allocation failed, so that the values of the dropped block do not run
    // into the next line.
    nline = 0;
}
}  // namespace

int addM(const char* name, double value) {
    // Comes before the test of incl, so the observer hears every call whether or not the profile
    // is selected.
    if (addM_observer) addM_observer(name, name ? value : t);
    if (static_cast<int>(incl->value()) & 1) {
        if (!name) {
            append_line();
            return 0;
        }
        if (nline < LINEMAX) line[nline++] = cpvalue_s{name, value};
    }
    if (!name) return 0;
    for (quantity_s* q = head; q; q = q->next) {
        if (std::strcmp(q->name, name) != 0) continue;
        if (is_msd(name)) {
            q->n = 1;
            q->sumx = value;
            q->sumxx = t;
            return 1;
        }
        // Counted before keep_value, which stores at index n - 1.
        q->n += 1;
        q->sumx += value;
        q->sumxx += value * value;
        keep_value(q, value);
        return q->n;
    }
    quantity_s* q = static_cast<quantity_s*>(std::malloc(sizeof(quantity_s)));
    if (!q) return 0;  // without memory the value is dropped
    // New quantities go in front, which also puts their column first in cpline_text.
    q->next = head;
    q->name = name;
    q->n = 1;
    q->sumx = value;
    q->sumxx = is_msd(name) ? t : value * value;
    q->x = nullptr;
    q->cap = 0;
    if (!is_msd(name)) keep_value(q, value);
    head = q;
    return 1;
}

int cpline_text(const cpline_s* c, char sep, char* buf, int size) {
    const size_t room = size > 0 ? static_cast<size_t>(size) : 0;
    int len = std::snprintf(buf, room, "%g", c->t);
    if (len < 0) return len;
    for (const quantity_s* q = head; q; q = q->next) {
        const cpvalue_s* found = nullptr;
        for (int k = 0; k < c->n && !found; k++)
            if (std::strcmp(c->v[k].name, q->name) == 0) found = &c->v[k];
        // Once the text is cut, len runs past the buffer; at then stops at room, the size passed
        // becomes 0 and nothing more is written while len still adds up the full length.
        const size_t at = static_cast<size_t>(len) < room ? static_cast<size_t>(len) : room;
        char* p = room ? buf + at : nullptr;
        int k = found ? std::snprintf(p, room - at, "%c%g", sep, found->value)
                      : std::snprintf(p, room - at, "%c", sep);
        if (k < 0) return k;
        len += k;
    }
    return len;
}

int recorded_blocks() {
    for (const quantity_s* q = head; q; q = q->next)
        if (std::strcmp(q->name, "Etot") == 0) return q->n;
    return head ? head->n : 0;
}

estimate_s estimate(const quantity_s* q) {
    estimate_s e{};
    e.mean = q->sumx / q->n;
    if (is_msd(q->name)) {
        e.msd = true;
        e.mean = q->sumx;  // the last value
        e.time = q->sumxx;
        return e;
    }
    if (q->n > 1) {
        // For the values 1, 2, 3 the mean is 2 and var = (14/3 - 4) / 2 = 1/3, so se is about
        // 0.577.
        double var = (q->sumxx / q->n - e.mean * e.mean) / (q->n - 1);
        // Equal values give zero, or by rounding slightly less, and then no error is reported.
        if (var > 0) {
            e.has_se = true;
            e.se = std::sqrt(var);
            // Also keeps a zero mean out of the division.
            if (std::fabs(e.mean) > std::fabs(e.se)) {
                e.has_rel = true;
                e.rel = 100 * std::fabs(e.se / e.mean);
            }
        }
    }
    return e;
}

blocking_s corrected_estimate(const quantity_s* q) {
    if (is_msd(q->name) || !q->x) return blocking_s();
    // values that did not find memory are missing at the end of the series
    return blocking(q->x, q->n <= q->cap ? q->n : q->cap);
}

const quantity_s* find_quantity(const char* name) {
    for (const quantity_s* q = head; q; q = q->next)
        if (std::strcmp(q->name, name) == 0) return q;
    return nullptr;
}

double recording_variance(int k) {
    double m = measureVar;
    return (sumq[k] - sums[k] * sums[k] / m) / (m - 1);
}

void free_recording() {
    measureVar = 0;
    while (head) {
        // The link is read before its node is freed; the name belongs to the caller and is not
        // freed.
        quantity_s* q = head->next;
        std::free(head->x);
        std::free(head);
        head = q;
    }
    while (CPhead) {
        cpline_s* c = CPhead->next;
        std::free(CPhead);
        CPhead = c;
    }
    CPlast = nullptr;
    // Discards the values of a block that was never closed.
    nline = 0;
    heatcap_clear();
    for (double& x : rhosum) x = 0;
}

void blocks_archive(archive_s& a) {
    constexpr int MAXQ = 1000, MAXVALUES = 1 << 27, MAXLINES = 1 << 24;
    int nq = 0;
    for (quantity_s* q = head; a.saving && q; q = q->next) nq++;
    a.bounded(nq, 0, MAXQ);
    quantity_s** tail = &head;
    for (int k = 0; k < nq && !a.failed; k++) {
        quantity_s* q = *tail;
        if (!a.saving) {
            q = static_cast<quantity_s*>(std::calloc(1, sizeof(quantity_s)));
            if (!q) {
                a.failed = true;
                return;
            }
            *tail = q;
        }
        a.name(q->name);
        a.bounded(q->n, 0, MAXVALUES);
        a.pod(q->sumx);
        a.pod(q->sumxx);
        int kept = q->x ? std::min(q->n, q->cap) : -1;  // the values in x
        a.bounded(kept, -1, MAXVALUES);
        a.bounded(q->cap, kept > 0 ? kept : 0, MAXVALUES);
        if (!a.saving && kept >= 0 && q->cap > 0) {
            q->x = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(q->cap)));
            if (!q->x) a.failed = true;
        }
        if (kept > 0 && q->x) a.array(q->x, static_cast<size_t>(kept));
        if (!a.saving && !q->name) a.failed = true;
        tail = &q->next;
    }
    int nl = 0;
    for (cpline_s* c = CPhead; a.saving && c; c = c->next) nl++;
    a.bounded(nl, 0, MAXLINES);
    cpline_s* c = CPhead;
    for (int k = 0; k < nl && !a.failed; k++) {
        double time = a.saving ? c->t : 0;
        int n = a.saving ? c->n : 0;
        a.pod(time);
        a.bounded(n, 0, LINEMAX);
        nline = 0;
        for (int j = 0; j < n; j++) {
            cpvalue_s value = a.saving ? c->v[j] : cpvalue_s{nullptr, 0};
            a.name(value.name);
            a.pod(value.value);
            if (!a.saving) line[nline++] = value;
        }
        if (a.saving) {
            c = c->next;
        } else {
            const double now = t;
            t = time;  // a line is stamped with the time it was closed
            append_line();
            t = now;
        }
    }
    a.bounded(nline, 0, LINEMAX);  // the line under construction
    for (int j = 0; j < nline; j++) {
        a.name(line[j].name);
        a.pod(line[j].value);
    }
}

}  // namespace partikum
