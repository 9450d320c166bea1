// The chi-square draw of the Bussi thermostat (statistical: fixed seed,
// tolerances from the standard errors of the sample moments).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/thermostats.h"
#include "engine_testing.h"

namespace partikum {
namespace {

// A chi-square variable with n degrees of freedom has mean n and variance
// 2n; both the one-by-one sum (small n) and the gamma draw (large n) must
// reproduce them, and the draw is never negative.
TEST(ChiSquare, MeanAndVariance) {
    testing_support::fresh(31);
    const int ns[] = {1, 7, 31, 32, 33, 100, 5999};
    const int M = 20000;
    for (int n : ns) {
        SCOPED_TRACE(n);
        double s = 0, q = 0;
        for (int k = 0; k < M; k++) {
            const double x = chisquare(n);
            ASSERT_GE(x, 0);
            s += x;
            q += x * x;
        }
        const double mean = s / M, var = q / M - mean * mean;
        const double mu4 = 12.0 * n * (n + 4);  // fourth central moment
        EXPECT_NEAR(mean, n, 5 * std::sqrt(2.0 * n / M));
        EXPECT_NEAR(var, 2.0 * n, 5 * std::sqrt((mu4 - 4.0 * n * n) / M));
    }
    EXPECT_EQ(chisquare(0), 0);
}

}  // namespace
}  // namespace partikum
