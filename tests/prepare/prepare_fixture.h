// Common set-up of the preparation tests: a freshly started program with a
// fixed seed, and small geometric helpers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "measure/graphs.h"
#include "model/random.h"
#include "io/reset.h"
#include "model/state.h"

class Prepare : public ::testing::Test {
protected:
    void SetUp() override {
        partikum::reset_state();
        partikum::rndinit(0, 12345);
    }
};

// Squared distance under the minimum-image convention in both directions.
inline double mi_dist2(const partikum::vector& p, const partikum::vector& q) {
    using partikum::L;
    using partikum::Lh;
    const double dx = Lh - std::fabs(Lh - std::fabs(p.x - q.x));
    const double dy = Lh - std::fabs(Lh - std::fabs(p.y - q.y));
    return dx * dx + dy * dy;
}
