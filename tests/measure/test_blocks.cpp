// The registry of block averages and its estimators.
#include <cmath>
#include <cstring>

#include "fixture.h"
#include "measure/blocks.h"
#include "measure/measure.h"
#include "model/state.h"

using namespace partikum;
using partikum_test::Measure;

// The standard error of the mean of n block averages is
// sqrt(sum (x - mean)^2 / (n (n - 1))); the registry's running sums must give
// the same as the direct two-pass computation.
TEST_F(Measure, EstimatorsMatchDirectComputation) {
    const std::vector<std::vector<double>> series = {
        {1, 2, 3, 4, 5},
        {-3.5, -3.25, -3.75, -3.4, -3.6, -3.55},
        {1e3 + 0.1, 1e3 - 0.2, 1e3 + 0.05},
        {0.01, -0.02, 0.015, -0.01},  // |mean| < se: no relative error
    };
    for (const auto& x : series) {
        free_recording();
        for (double v : x) addM("Epot", v);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->n, static_cast<int>(x.size()));
        double m = 0;
        for (double v : x) m += v;
        m /= x.size();
        double ss = 0;
        for (double v : x) ss += (v - m) * (v - m);
        double se = std::sqrt(ss / (x.size() * (x.size() - 1.0)));
        estimate_s e = estimate(head);
        EXPECT_NEAR(e.mean, m, 1e-12 * std::fmax(1, std::fabs(m)));
        ASSERT_TRUE(e.has_se);
        EXPECT_NEAR(e.se, se, 1e-6 * se);
        EXPECT_EQ(e.has_rel, std::fabs(m) > se);
        if (e.has_rel) {
            EXPECT_NEAR(e.rel, 100 * se / std::fabs(m), 1e-6 * e.rel);
        }
    }
}

// One block or a constant series carries no statistical error.
TEST_F(Measure, NoErrorForOneBlockOrZeroVariance) {
    addM("V", 400);
    EXPECT_FALSE(estimate(head).has_se);
    addM("V", 400);
    addM("V", 400);
    EXPECT_EQ(head->n, 3);
    EXPECT_FALSE(estimate(head).has_se);
}

// Frame-level variance with the first sample as shift equals the textbook
// sample variance (m - 1 in the denominator).
TEST_F(Measure, RecordingVarianceIsSampleVariance) {
    const double x[] = {10.5, 10.7, 10.2, 10.9, 10.4, 10.6};
    const int m = 6;
    measureVar = 0;
    for (double v : x) {
        if (measureVar == 0) { sum0[2] = v; sums[2] = sumq[2] = 0; }
        measureVar++;
        sums[2] += v - sum0[2];
        sumq[2] += (v - sum0[2]) * (v - sum0[2]);
    }
    double mean = 0;
    for (double v : x) mean += v / m;
    double var = 0;
    for (double v : x) var += (v - mean) * (v - mean) / (m - 1);
    EXPECT_NEAR(recording_variance(2), var, 1e-12);
}

// The mean-square displacements are not averaged: the last value counts,
// with the time it was taken.
TEST_F(Measure, MsdKeepsLastValueAndTime) {
    t = 5;
    EXPECT_EQ(addM("MSDx", 0.3), 1);
    t = 9;
    EXPECT_EQ(addM("MSDx", 0.7), 1);
    estimate_s e = estimate(head);
    EXPECT_TRUE(e.msd);
    EXPECT_DOUBLE_EQ(e.mean, 0.7);
    EXPECT_DOUBLE_EQ(e.time, 9);
    EXPECT_FALSE(e.has_se);
}

// A convergence-profile line reads: time, then the values in the order of
// the registry (newest quantity first), joined by the separator with none at
// the end; a quantity that appears later has an empty field in the lines
// from before it, one that is no longer entered in the lines after. Without
// the convergence profile selected no line is stored.
TEST_F(Measure, ConvergenceProfileLines) {
    incl->value(1);
    t = 2.5;
    addM("A", 1);
    addM("B", 2.25);
    EXPECT_EQ(addM(nullptr, 0), 0);
    ASSERT_NE(CPhead, nullptr);
    EXPECT_EQ(CPhead->next, nullptr);
    EXPECT_STREQ(head->name, "B");  // newest first
    char buf[64];
    EXPECT_EQ(cpline_text(CPhead, '\t', buf, sizeof buf), 10);
    EXPECT_STREQ(buf, "2.5\t2.25\t1");
    t = 3;
    addM("C", -7);  // a new quantity, "A" no longer entered
    addM("B", 4);
    addM(nullptr, 0);
    ASSERT_NE(CPhead->next, nullptr);
    cpline_text(CPhead, ',', buf, sizeof buf);
    EXPECT_STREQ(buf, "2.5,,2.25,1");  // columns C, B, A
    cpline_text(CPhead->next, ',', buf, sizeof buf);
    EXPECT_STREQ(buf, "3,-7,4,");
    // a buffer too short is cut, and the whole length still returned
    EXPECT_EQ(cpline_text(CPhead->next, ',', buf, 4), 7);
    EXPECT_STREQ(buf, "3,-");
    free_recording();
    incl->value(2);
    addM("A", 1);
    EXPECT_EQ(addM(nullptr, 0), 0);
    EXPECT_EQ(CPhead, nullptr);
}
