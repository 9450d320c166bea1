// Blocking analysis of a correlated series (see blocking.h).
#include "measure/blocking.h"

#include <cmath>
#include <vector>

namespace partikum {

blocking_s blocking(const double* x, int n) {
    blocking_s b;
    if (n < 2) return b;
    double m = 0;
    for (int i = 0; i < n; i++) m += x[i];
    m /= n;
    b.mean = m;
    // level values shifted by the mean (accuracy for nearly constant series)
    std::vector<double> y(x, x + n);
    for (double& v : y) v -= m;
    std::vector<double> e, de;  // e_k and its uncertainty
    for (int nk = n; nk >= 2; nk /= 2) {
        double s1 = 0, s2 = 0;
        for (int i = 0; i < nk; i++) {
            s1 += y[i];
            s2 += y[i] * y[i];
        }
        const double var = s2 / nk - (s1 / nk) * (s1 / nk);  // of the level's values
        const double ek = var > 0 ? std::sqrt(var / (nk - 1)) : 0;
        e.push_back(ek);
        de.push_back(ek / std::sqrt(2.0 * (nk - 1)));
        for (int i = 0; i < nk / 2; i++) y[i] = 0.5 * (y[2 * i] + y[2 * i + 1]);  // next level
    }
    if (!(e[0] > 0)) return b;
    b.valid = true;
    b.naive = e[0];
    const int levels = static_cast<int>(e.size());
    auto values = [n](int k) { return n >> k; };
    b.corrected = e[0];
    b.level = 0;
    for (int k = 0; k + 1 < levels && values(k + 1) >= MINLEVEL; k++) {
        // the next level stays within its uncertainty, and so does the one
        // after it (when there is one) within twice its own: a single lucky
        // dip of a still rising curve is not taken for the plateau
        const bool next2 = k + 2 >= levels || values(k + 2) < MINLEVEL || e[k + 2] - e[k] < 2 * de[k + 2];
        if (values(k) >= MINPLATEAU && e[k + 1] - e[k] < de[k + 1] && next2) {
            b.plateau = true;
            b.corrected = e[k];
            b.level = k;
            break;
        }
    }
    if (!b.plateau)  // the largest estimate is a lower bound of the true error
        for (int k = 0; k < levels && values(k) >= MINLEVEL; k++)
            if (e[k] > b.corrected) {
                b.corrected = e[k];
                b.level = k;
            }
    b.s = (b.corrected / b.naive) * (b.corrected / b.naive);
    return b;
}

}  // namespace partikum
