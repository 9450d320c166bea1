// Heat capacity from the energy fluctuations of a recording (heatcap.h).
#include "measure/heatcap.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "measure/blocking.h"
#include "measure/measure.h"
#include "model/state.h"
#include "model/archive.h"

namespace partikum {

namespace {
std::vector<double> series;  // the fluctuating energy of every recorded frame
int series_method = -1;      // the method of the first frame
bool mixed = false;          // the method changed during the recording
int series_Nf = 0;           // degrees of freedom (NVE formula)
constexpr size_t MAXFRAMES = size_t(1) << 23;  // 64 MB; later frames are not kept

// The energy whose fluctuations give the heat capacity of method m.
double fluctuating_energy(int m) {
    if (m == MC_NVT) return En.Epot;
    if (m == MD_NVE) return En.Ekin;
    if (isNPT(m)) return En.H;
    return En.Epot + En.Ekin;
}
}  // namespace

void heatcap_sample(bool first) {
    if (first) {
        series.clear();
        series_method = method;
        mixed = false;
    }
    if (method != series_method) mixed = true;
    series_Nf = En.Nf;
    if (series.size() < MAXFRAMES) series.push_back(fluctuating_energy(method));
}

void heatcap_clear() {
    series.clear();
    series.shrink_to_fit();
    series_method = -1;
    mixed = false;
}

heatcap_s heat_capacity() {
    heatcap_s h;
    const int m = series_method;
    if (m < 0) return h;
    if (mixed || m == MC_CREUTZ || m == MD_VICSEK) {
        h.kind = HC_UNAVAILABLE;
        return h;
    }
    if (m == MD_BERENDSEN || m == MD_NPT_BERENDSEN) {
        h.kind = HC_NOTCANONICAL;
        return h;
    }
    const int n = static_cast<int>(series.size());
    h.frames = n;
    h.cp = isNPT(m);
    if (n < 2 * MINPLATEAU || N <= 0) {
        h.kind = HC_SHORT;
        return h;
    }
    double mean = 0;
    for (double x : series) mean += x;
    mean /= n;
    std::vector<double> dev2(series.size());  // squared deviations: their mean is the variance
    for (int i = 0; i < n; i++) dev2[i] = (series[i] - mean) * (series[i] - mean);
    const blocking_s b = blocking(dev2.data(), n);
    const double var = b.mean * n / (n - 1.0);
    const double dvar = b.corrected * n / (n - 1.0);
    // Converged only when the energy's blocking analysis on its averages
    // over measurement blocks reaches its plateau, as the errors of the
    // protocol are tested, and so does that of the squared deviations (its
    // plateau is the error of the variance). And the recording must span
    // many correlation times: the variance about the recording's own mean
    // is too small by the fraction s/n (s the statistical inefficiency of the
    // frames' energies), so a few correlation times give far too small a
    // value with a small error. n >= 2 MINPLATEAU s keeps that bias near 3 %.
    const int len = block > 1 ? block : 1;
    std::vector<double> means;  // the energy averaged over each whole block
    for (int i = 0; i + len <= n; i += len) {
        double e = 0;
        for (int k = 0; k < len; k++) e += series[i + k];
        means.push_back(e / len);
    }
    const blocking_s be = blocking(means.data(), static_cast<int>(means.size()));
    const double s_frames = blocking(series.data(), n).s;
    h.plateau = be.plateau && b.plateau && n >= 2 * MINPLATEAU * s_frames;
    if (m == MD_NVE) {
        const double Nf = series_Nf;
        const double q = Nf * var / (2 * mean * mean);  // 1 - Nf/(2 Cv)
        if (!(q < 1) || !(mean > 0)) {
            h.kind = HC_UNSTABLE;
            return h;
        }
        const double dq = Nf * dvar / (2 * mean * mean);
        h.kind = h.plateau ? HC_CV : HC_SHORT;
        h.value = Nf / 2 / (1 - q) / N;
        h.error = Nf / 2 * dq / ((1 - q) * (1 - q)) / N;
        return h;
    }
    const double NT2 = N * T * T;
    h.kind = !h.plateau ? HC_SHORT : h.cp ? HC_CP : HC_CV;
    h.value = var / NT2;
    h.error = dvar / NT2;
    if (m == MC_NVT || m == MC_NPT) h.value += 1;  // exact kinetic part of 2D disks
    return h;
}

bool fluctuation_variance(double* var, const char** name) {
    const size_t n = series.size();
    if (series_method < 0 || mixed || n < 2) return false;
    double mean = 0, q = 0;
    for (double x : series) mean += x;
    mean /= static_cast<double>(n);
    for (double x : series) q += (x - mean) * (x - mean);
    *var = q / static_cast<double>(n - 1);
    const int m = series_method;
    *name = m == MC_NVT ? "Epot" : m == MD_NVE ? "Ekin" : isNPT(m) ? "H" : "Etot";
    return true;
}

int heatcap_text(char* buf, int size, const heatcap_s& h) {
    const size_t n = static_cast<size_t>(size);
    switch (h.kind) {
        case HC_CV:
        case HC_CP:
            return std::snprintf(buf, n, "%s = %.4g ± %.2g", h.kind == HC_CV ? "Cv/N" : "Cp/N", h.value, h.error);
        case HC_SHORT:
            return std::snprintf(buf, n,
                                 "%s: recording too short (%d frames: the blocking analysis of the energy "
                                 "fluctuations has reached no plateau; record longer)",
                                 h.cp ? "Cp/N" : "Cv/N", h.frames);
        case HC_NOTCANONICAL:
            return std::snprintf(buf, n, "Cv/N: not given, the Berendsen thermostat does not sample the canonical ensemble");
        case HC_UNSTABLE:
            return std::snprintf(buf, n, "Cv/N: not given, the kinetic fluctuations are too large for the NVE formula");
        case HC_UNAVAILABLE:
            return std::snprintf(buf, n, "Cv/N: not given, no fluctuation formula for this method%s",
                                 mixed ? " (the method changed during the recording)" : "");
        default: return std::snprintf(buf, n, "Cv/N: not given, nothing recorded");
    }
}

int heatcap_brief(char* buf, int size, const heatcap_s& h) {
    const size_t n = static_cast<size_t>(size);
    const char* what = h.cp ? "Cp/N" : "Cv/N";
    switch (h.kind) {
        case HC_CV:
        case HC_CP: return std::snprintf(buf, n, "%s=%.3g\xc2\xb1%.2g", what, h.value, h.error);
        case HC_SHORT: return std::snprintf(buf, n, "%s: recording too short (%d frames)", what, h.frames);
        case HC_NOTCANONICAL: return std::snprintf(buf, n, "Cv/N: not canonical");
        default: return std::snprintf(buf, n, "%s", "");
    }
}

void heatcap_archive(archive_s& a) {
    a.vec(series, MAXFRAMES);
    a.bounded(series_method, -1, NMETHODS - 1);
    a.pod(mixed);
    a.pod(series_Nf);
}

}  // namespace partikum
