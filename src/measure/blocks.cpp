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

namespace partikum {

quantity_s* head = nullptr;
cpline_s* CPhead = nullptr;
void (*addM_observer)(const char* name, double value) = nullptr;

namespace {
constexpr int LINE = 1024;
char line[LINE];          // the convergence-profile line under construction
cpline_s* CPlast = nullptr;  // tail of CPhead

bool is_msd(const char* name) { return std::strncmp(name, "MSD", 3) == 0; }

// Keeps the value for the blocking analysis; without memory the series
// stops growing (the sums above still hold every value).
void keep_value(quantity_s* q, double value) {
    if (q->n - 1 > q->cap) return;  // a value is missing already
    if (q->n > q->cap) {
        int cap = q->cap > 0 ? 2 * q->cap : 64;
        void* mem = std::realloc(q->x, sizeof(double) * static_cast<size_t>(cap));
        if (!mem) return;
        q->x = static_cast<double*>(mem);
        q->cap = cap;
    }
    q->x[q->n - 1] = value;
}

// Puts the formatted value in front of the line; what would not fit is cut
// off the end (cannot happen with the fixed set of quantities).
void line_prepend(double x) {
    char item[32];
    int k = std::snprintf(item, sizeof item, "%g\t", x);
    if (k < 0) return;
    size_t n = std::strlen(item);
    size_t old = std::strlen(line);
    if (n + old >= LINE) old = LINE - 1 - n;
    std::memmove(line + n, line, old);
    line[n + old] = 0;
    std::memcpy(line, item, n);
}

void append_line() {
    size_t n = std::strlen(line);
    void* mem = std::malloc(sizeof(cpline_s) + n + 16);
    if (mem) {  // without memory the line is dropped
        cpline_s* c = static_cast<cpline_s*>(mem);
        c->next = nullptr;
        c->text = reinterpret_cast<char*>(c + 1);
        std::memcpy(c->text, line, n + 1);
        if (CPhead && CPlast) CPlast->next = c;
        else CPhead = c;
        CPlast = c;
    }
    line[0] = 0;
}
}  // namespace

int addM(const char* name, double value) {
    if (addM_observer) addM_observer(name, name ? value : t);
    if (static_cast<int>(incl->value()) & 1) {
        line_prepend(name ? value : t);
        if (!name) {
            append_line();
            return 0;
        }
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
        q->n += 1;
        q->sumx += value;
        q->sumxx += value * value;
        keep_value(q, value);
        return q->n;
    }
    quantity_s* q = static_cast<quantity_s*>(std::malloc(sizeof(quantity_s)));
    if (!q) return 0;  // without memory the value is dropped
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
        double var = (q->sumxx / q->n - e.mean * e.mean) / (q->n - 1);
        if (var > 0) {
            e.has_se = true;
            e.se = std::sqrt(var);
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
    line[0] = 0;
    heatcap_clear();
    for (double& x : rhosum) x = 0;
}

}  // namespace partikum
