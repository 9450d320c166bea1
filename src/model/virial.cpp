// Second virial coefficient and the force-field export.
#include "model/virial.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/arith.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "model/outfile.h"
#include "model/paths.h"
#include "model/potentials.h"

namespace partikum {

double Gauss4(pairfn fn, double a, double b, int n) {
    if (n < 1) return 0;
    const double q = 0.5773502691896257;  // 1/sqrt(3): nodes at the centre +- h/sqrt(3)
    double h = (b - a) / (2 * n);
    double s = 0;
    for (int k = 2 * n - 1; k >= 1; k -= 2) s += fn(a + (k + q) * h) + fn(a + (k - q) * h);
    return s * h;
}

namespace {
// Mayer function times r: the integrand of B2 in two dimensions.
double mayer_r(double r) { return (xexp(-u(r * r) / T) - 1) * r; }
}  // namespace

void calculateB2() {
    if (!u) {  // no force field chosen yet
        ss.B2 = 0;
        return;
    }
    double c = ss.c;
    int nb = static_cast<int>(128 * std::fabs(c)) + 32;
    double I;
    if (c >= CMIN_LJ)
        // two thirds of the nodes below r0, one third in the spline region
        I = Gauss4(mayer_r, 0, ss.r0, (2 * nb) / 3) + Gauss4(mayer_r, ss.r0, c, nb / 3);
    else
        // repulsive, penetrable-disk and double-well force fields: u vanishes
        // beyond |c| (c < -1 counts by its magnitude)
        I = Gauss4(mayer_r, 0, std::fabs(c), nb);
    ss.B2 = -M_PI * I;
}

namespace {

FILE* ffout = nullptr;
char ffsep = '\t';
bool ffcomma = false;

void decimal_comma(char* s) {
    for (; *s; s++)
        if (*s == '.') *s = ',';
}

// The separator and one value, decimal comma if asked.
void ffprtcsv(double x) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.10g", x);
    if (ffcomma) decimal_comma(buf);
    std::fprintf(ffout, "%c%s", ffsep, buf);
}

// The file, its folder in full and the reason.
void cannot_write(const char* name, const char* reason) {
    fe_alert("Cannot write the force field to \"%s\"\nin the folder %s:\n%s", base_name(name),
             folder_of(name).c_str(), reason);
}

}  // namespace

int export_ff(const char* protocol_name, char csvsep, std::string* written) {
    const bool csv = buttons[BT_CSV]->value() != 0;
    ffcomma = buttons[BT_COMMA]->value() != 0;
    ffsep = csv ? csvsep : '\t';
    char name[320];
    int len = std::snprintf(name, sizeof name, "%s%s", protocol_name, csv ? "-ff.csv" : "-ff.txt");
    if (len < 0 || len >= static_cast<int>(sizeof name)) {
        fe_alert("Cannot write the force field: file name too long");
        return 1;
    }
    outfile_s out;
    if (!out_open(out, name)) {
        cannot_write(name, out_reason(out));
        return 1;
    }
    ffout = out.fp;
    std::fprintf(ffout, "#r%cufull(r)%cu(r)%cffull(r)%cf(r)%c-du(r)/dr_numeric\n", ffsep, ffsep,
                 ffsep, ffsep, ffsep);
    const int rows = static_cast<int>(100 * std::fabs(ss.c) + 10.5);
    for (int i = 0; i < rows; i++) {
        double rv = i / 100.0, rr = rv * rv;
        if (!(u(rr) < 100000)) continue;  // skips r = 0 and the steep core
        char buf[40];
        std::snprintf(buf, sizeof buf, "%4.2f", rv);
        if (ffcomma) decimal_comma(buf);
        std::fputs(buf, ffout);
        ffprtcsv(ufull(rr));
        ffprtcsv(u(rr));
        ffprtcsv(ffull(rr) * rv);  // force magnitudes: f is force divided by r
        ffprtcsv(f(rr) * rv);
        double rm = rv - 5e-6, rp = rv + 5e-6;
        ffprtcsv((u(rm * rm) - u(rp * rp)) / 1e-5);  // -du/dr, central difference
        std::fputc('\n', ffout);
    }
    std::fprintf(ffout, "#params:%ca%cb%cc\n#", ffsep, ffsep, ffsep);
    ffprtcsv(ss.a);
    ffprtcsv(ss.b);
    ffprtcsv(ss.c);
    std::fputc('\n', ffout);
    ffout = nullptr;
    if (!out_commit(out)) {
        cannot_write(name, out_reason(out));
        return 1;
    }
    if (written) *written = name;
    return 0;
}

}  // namespace partikum
