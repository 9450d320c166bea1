// CSV helpers and the summary file.
#include "measure/csv.h"

#include <cstdio>
#include <cstring>

#include "model/speed.h"
#include "measure/heatcap.h"
#include "measure/measure.h"
#include "measure/protocol.h"
#include "model/controls.h"
#include "model/state.h"

namespace partikum {

namespace {
// Writes the summary table, one row per recording, to files.csv. csv_parameters opens a row with
// the settings, then csv_quantities appends a value and an error for each quantity and ends the
// line; info2csv cuts these out of the text in files.stats, which must be filled in before. The
// functions that write do nothing while files.csv is null. The buffer conv holds the last result
// of space2_ and is overwritten by the next call.
char conv[16];
constexpr double PI = 3.14159265358979323846;
}

void comma(char* s) {
    if (!comma_mode()) return;
    for (; *s; s++)
        if (*s == '.') *s = ',';
}

void csvline(char* s) {
    for (; *s; s++)
        if (*s == '\t') *s = files.sep;
}

void prtcsv(int i) {
    // The separator goes before the field, so the first field of a row has to be written without
    // prtcsv.
    if (files.csv) std::fprintf(files.csv, "%c%d", files.sep, i);
}

void prtcsv(double x) {
    if (!files.csv) return;
    // Enough for %g: the longest finite results, such as -1.23457e-308, take 13 characters.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%g", x);
    comma(buf);
    std::fprintf(files.csv, "%c%s", files.sep, buf);
}

void prtcsv(const char* s) {
    if (files.csv) std::fprintf(files.csv, "%c%s", files.sep, s);
}

const char* space2_(const char* s) {
    // A name of 16 bytes or more does not fit with its null and comes back as it is, blanks
    // included.
    if (std::strlen(s) >= sizeof conv) return s;
    std::strcpy(conv, s);
    for (char* c = conv; *c; c++)
        if (*c == ' ') *c = '_';
    return conv;
}

void info2csv(const char* name) {
    if (!files.csv) return;
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };  // blank or control
    const char* p = std::strstr(files.stats, name);
    const char* q = p ? std::strchr(p, '=') : nullptr;
    // Both fields are filled even without a value, so later columns stay under their headings. The
    // test of q[1] also keeps q + 2 inside the string.
    if (!q || q[1] == 0) {
        std::fprintf(files.csv, "%c%s%c%s", files.sep, "n.a.", files.sep, "n.a.");
        return;
    }
    const char* s = q + 2;
    const char* e = s;
    while (*e && !blank(*e)) e++;
    std::fprintf(files.csv, "%c%.*s", files.sep, static_cast<int>(e - s), s);
    // the suffix " ± se (...)" or " at t (last time)" on the same line
    const char* w = e;
    while (*w == ' ') w++;
    // From "Etot = -1.5 ± 0.02 (...)" e stops after -1.5, w to we spans "±" and v to ve spans
    // 0.02.
    const char* we = w;
    while (*we && !blank(*we)) we++;          // the word "±" or "at"
    const char* v = we;
    while (*v == ' ') v++;
    const char* ve = v;
    while (*ve && !blank(*ve)) ve++;
    // A newline counts as blank but is not skipped, so a value that ends its line gets n.a. and
    // not a word of the next line.
    if (*e != ' ' || we == w || ve == v)
        std::fprintf(files.csv, "%c%s", files.sep, "n.a.");
    else
        std::fprintf(files.csv, "%c%.*s", files.sep, static_cast<int>(ve - v), v);
}

void csv_header() {
    if (!files.csv) return;
    // Every value is followed by its standard error, also the last ones, the
    // heat capacities (appended after the momentum, so that the columns of
    // older files keep their places); header and lines have the same count.
    char h[] = "#,N,bc,method,T,P,g,walls,rho_wall,L,rho,c,a,b,tau,qtau,dt|d,dV,speed.stride,block,"
               "Etot,err,Tkin,err,Epot,err,V,err,Z,err,Pvir,err,Pxx,err,Pyy,err,γ,err,enthalpy,err,"
               "P(right_wall),err,P(left_wall),err,P(top_wall),err,P(bottom_wall),err,"
               "Econserved,err,MSDx,at_t,MSDy,at_t,momentum,err,Cv/N,err,Cp/N,err\n";
    for (char* c = h; *c; c++)
        if (*c == ',') *c = files.sep;  // a spreadsheet splits header and lines alike
    std::fputs(h, files.csv);
}

void csv_parameters() {
    if (!files.csv) return;
    std::fprintf(files.csv, "%d", files.num);
    prtcsv(N);
    prtcsv(bc);
    std::fprintf(files.csv, "%c\"%s\"", files.sep, space2_(methodinfo[method]));
    prtcsv(T);
    prtcsv(P);
    prtcsv(gravity);
    prtcsv(walls);
    prtcsv(walldens / PI);
    prtcsv(L);
    prtcsv(L2rho(L));
    prtcsv(ss.c);
    prtcsv(ss.a);
    prtcsv(ss.b);
    prtcsv(tau);
    prtcsv(qtau);
    // One column serves both kinds of method, hence its heading dt|d.
    prtcsv(isMC(method) ? d : dt);
    prtcsv(dV);
    prtcsv(speed.stride);
    prtcsv(block);
}

void csv_quantities() {
    if (!files.csv) return;
    static const char* const names[] = {
        "Etot", "Tkin", "Epot", "V", "Z", "Pvir", "Pxx", "Pyy", "γ", "H", "P(right_wall)",
        "P(left_wall)", "P(top_wall)", "P(bottom_wall)", "Econserved", "MSDx", "MSDy", "momentum"};
    for (const char* n : names) info2csv(n);
    // the heat capacity of the protocol's line: Cv/N, or Cp/N under NPT
    const heatcap_s h = heat_capacity();
    for (int kind : {HC_CV, HC_CP}) {
        if (h.kind == kind) {
            prtcsv(h.value);
            prtcsv(h.error);
        } else {
            prtcsv("n.a.");
            prtcsv("n.a.");
        }
    }
    std::fputs("\n", files.csv);
}

}  // namespace partikum
