// Two NPT methods at one pressure sample one ensemble: the MTK barostat,
// driven by the same pressure the program reports (kinetic term N T/V),
// gives the density of NPT Monte Carlo. With N = 30 a barostat that took
// (N - 1) T/V instead would sit at P + T/V, about 3 % denser.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "batch_run.h"

namespace {

// The mean volume of the protocol's statistics ("V = <mean> ± ...").
double mean_volume(const std::string& protocol) {
    const size_t at = protocol.find("\nV = ");
    return at == std::string::npos ? NAN : std::atof(protocol.c_str() + at + 5);
}

struct seeds_s {
    double mean = 0, se = 0;
};

class NPT : public Batch {
protected:
    // N / <V> over independent seeds: their mean and its standard error.
    seeds_s density_over_seeds(const std::string& args, int seeds, int frames) {
        std::vector<double> rho;
        for (int z = 1; z <= seeds; z++) {
            EXPECT_EQ(batch("-Z" + std::to_string(z) + " -N30 " + args + " --equilibrate=200 --frames=" +
                            std::to_string(frames) + " --record"),
                      0);
            rho.push_back(30 / mean_volume(read(dir + "/partikum.txt")));
        }
        seeds_s s;
        for (double x : rho) s.mean += x / seeds;
        double var = 0;
        for (double x : rho) var += (x - s.mean) * (x - s.mean) / (seeds - 1);
        s.se = std::sqrt(var / seeds);
        return s;
    }
};

TEST_F(NPT, MTKDensityAgreesWithMonteCarlo) {
    const seeds_s mc = density_over_seeds("-Pbc=2,T=2,P=0.5,method=3", 6, 2500);
    const seeds_s mtk = density_over_seeds("-Pbc=2,T=2,P=0.5,method=12,tau=0.3,qtau=0.5", 6, 3000);
    const double sigma = std::sqrt(mc.se * mc.se + mtk.se * mtk.se);
    EXPECT_LT(std::fabs(mtk.mean - mc.mean), 2 * sigma)
        << "MC " << mc.mean << " ± " << mc.se << ", MTK " << mtk.mean << " ± " << mtk.se;
    EXPECT_LT(sigma, 0.01 * mc.mean);  // sharp enough to see a shift of a few per cent
}

}  // namespace
