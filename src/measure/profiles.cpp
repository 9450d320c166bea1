// Histograms of the RDF and the density profiles, their normalisation and
// the recorded tables.
#include "measure/profiles.h"

#include <cmath>
#include <cstring>

#include "measure/csv.h"
#include "measure/graphs.h"
#include "measure/measure.h"
#include "engine/mcsweep.h"
#include "engine/mdstep.h"
#include "engine/methods.h"
#include "model/arith.h"
#include "model/potentials.h"
#include "model/random.h"
#include "model/virial.h"
#include "model/walls.h"
#include "measure/protocol.h"

namespace partikum {

unsigned hist[NBINS + 1];
double rhosum[NBINS];
vector shift = {0, 0};

constexpr double PI = 3.14159265358979323846;

void addPonly(double dx, double dy) { pairterms(dx, dy, dx * dx + dy * dy); }

void addPRDF(double dx, double dy) {
    const double rr = dx * dx + dy * dy;
    pairterms(dx, dy, rr);
    rdfcount(rr);
}

void profile_fill() {
    if (Show == showYprofile) {
        cfgcenter();
        for (int i = 0; i < N; i++) {
            // heights measured down from shift.y; the circular mean lands in bin 214
            int k = static_cast<int>((shift.y - r[i].y) * NBINS / L) % NBINS;
            if (k < 0) k += NBINS;
            hist[k]++;
        }
        return;
    }
    if (Show != showRprofile && Show != showCprofile) return;
    cfgcenter();
    vector c = shift;
    if (Show == showRprofile) {  // droplet: the circular mean itself
        c.x += Lh;
        c.y += Lh;
        while (c.x > Lh) c.x -= L;
        while (c.y > Lh) c.y -= L;
    } else {  // cavity: half a box away from the circular mean
        if (bc == BC_BOX) c.x = c.y = Lh;
        else {
            while (c.x > Lh) c.x -= L;
            if (bc == BC_SLIT) c.y = Lh;
            else
                while (c.y > Lh) c.y -= L;
        }
    }
    const bool perx = bc != BC_BOX, pery = bc == BC_PERIODIC;
    for (int i = 0; i < N; i++) {
        double dx = r[i].x - c.x, dy = r[i].y - c.y;
        if (perx) dx = nidist(dx);  // nearest-image length
        if (pery) dy = nidist(dy);
        double k = std::sqrt(dx * dx + dy * dy) * NBINS / Lh;
        if (k < NBINS + 1) hist[static_cast<int>(k)]++;
    }
}

double spd_dv = 0.01;

double speed_binwidth(double temperature) { return temperature <= 1.2 ? 0.01 : temperature <= 5 ? 0.02 : 0.04; }

void speed_fill() {
    spd_dv = speed_binwidth(T);
    const double inv = 1 / spd_dv;
    for (int i = 0; i < N; i++) {
        const double k = std::sqrt(v[i].x * v[i].x + v[i].y * v[i].y) * inv;  // speed in bins
        if (k < NBINS + 1) hist[static_cast<int>(k)]++;
    }
}

double block_profile(int k, int ib) {
    switch (Show) {
        case showRDF: {
            double s = 50 * L / N;
            return hist[k] * 2 * s * s / (PI * (2 * k + 1) * ib);
        }
        case showYprofile: return hist[k] * static_cast<double>(NBINS) / (L * L * ib);
        case showRprofile:
        case showCprofile: {
            double s = NBINS / Lh;
            return hist[k] * s * s / (PI * (2 * k + 1) * ib);
        }
        case showSpeed: return N > 0 ? hist[k] / (static_cast<double>(N) * ib * spd_dv) : 0;
        default: return 0;
    }
}

const char* profile_tag() {
    switch (Show) {
        case showRDF: return "RDF";
        case showYprofile: return "VDP";
        case showRprofile: return "DRDP";
        case showCprofile: return "CRDP";
        case showSpeed: return "SPD";
        default: return nullptr;
    }
}

bool profile_table(int nb, double* x, double* value, double* cumul) {
    if (!profile_tag() || nb <= 0) return false;
    // NPT: the average volume of the block in progress; after an empty block
    // the volume of the current state.
    const bool npt = isNPT(method);
    double Vbar = iblock > 0 ? sum[5] / iblock : N / L2rho(L);
    double x0 = 0, dx = 0, A = 0;
    bool radial = true;
    switch (Show) {
        case showRDF: {
            double rho = npt ? N / Vbar : L2rho(L);  // number density
            x0 = 0.5 * 0.02;
            dx = 0.02;
            A = rho * PI * 0.02 * 0.02 / 2;
            break;
        }
        case showYprofile: {
            radial = false;
            double side = npt ? std::sqrt(Vbar) : L;
            dx = side / NBINS;
            x0 = -214 * dx;
            A = npt ? Vbar / 858 : L * L / 858;
            break;
        }
        case showSpeed: {  // cumulative: the fraction of disks slower than v
            radial = false;
            dx = spd_dv;
            x0 = 0.5 * dx;
            A = dx / 2;
            break;
        }
        default: {  // droplet and cavity
            double side = npt ? std::sqrt(Vbar) : L;
            dx = side / 858;
            x0 = 0.5 * dx;
            A = npt ? PI * Vbar / (8.0 * NBINS * NBINS) : PI * (L / NBINS) * (L / NBINS) / 8;
            break;
        }
    }
    double below = 0;  // sum of the weights of the bins below k
    for (int k = 0; k < NBINS; k++) {
        value[k] = rhosum[k] / nb;
        double w = radial ? (2 * k + 1) * value[k] : value[k];
        cumul[k] = A * (2 * below + w);  // bins below plus half of bin k
        below += w;
        x[k] = x0 + k * dx;
    }
    return true;
}

void write_profile_table(std::FILE* out, bool csv, int nb, int num) {
    double x[NBINS], value[NBINS], C[NBINS];
    if (!profile_table(nb, x, value, C)) return;
    const char* tag = profile_tag();
    if (csv)  // the separator of the data lines, also in comma mode
        std::fprintf(out, "#%c%c%s%ccumul\n", Show == showYprofile ? 'y' : Show == showSpeed ? 'v' : 'r', files.sep,
                     tag, files.sep);
    else {
        std::fputs("------------------------------\n", out);
        if (Show == showRDF)
            std::fputs("Radial distribution function\n------------------------------\nr\tg(r)\tN(r)\tKEY\n", out);
        else if (Show == showSpeed)
            std::fputs("Speed distribution\n------------------------------\nv\tP(v)\tF(v)\tKEY\n", out);
        else if (Show == showYprofile)
            std::fputs("Vertical density profile\n------------------------------\ny\tρ(y)\tN(y)\tKEY\n", out);
        else
            std::fputs("Radial density profile\n------------------------------\nr\tρ(r)\tN(r)\tKEY\n", out);
    }
    for (int k = 0; k < NBINS; k++) {
        char row[128];
        if (csv) std::snprintf(row, sizeof row, "%g\t%g\t%g\n", x[k], value[k], C[k]);
        else std::snprintf(row, sizeof row, "%g\t%g\t%g\t%s%d\n", x[k], value[k], C[k], tag, num);
        comma(row);
        if (csv) csvline(row);
        std::fputs(row, out);
    }
}

void cfgcenter() {
    shift.x = shift.y = L;
    if (bc == BC_BOX) return;
    // Circular mean: the angle of the summed unit vectors at 2 pi x / L is
    // the centre of mass on the periodic line.
    const double kappa = 6.283185307179586 / L;
    double sx = 0, cx = 0, sy = 0, cy = 0;
    for (int i = 0; i < N; i++) {
        sx += xsin(kappa * r[i].x);
        cx += xcos(kappa * r[i].x);
        sy += xsin(kappa * r[i].y);
        cy += xcos(kappa * r[i].y);
    }
    shift.x = xatan2(sx, cx) / kappa + L + Lh;
    if (bc == BC_PERIODIC) shift.y = xatan2(sy, cy) / kappa + L + Lh;
}

}  // namespace partikum
