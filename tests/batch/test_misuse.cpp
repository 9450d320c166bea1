// The runner used as a careless or hostile user would: commands in an order
// nobody planned, outputs that are no plain files, states at the edge of what
// the loader takes. Every case ends with a clear status and no crash.
#include <gtest/gtest.h>

#include <string>

#include "batch_run.h"

namespace {

// Turning the motion round before the first frame: the MD step's hooks
// (wall forces, pair forces, time step) must be set from every path.
TEST_F(Batch, ReverseBeforeTheFirstFrame) {
    const char* cases[] = {
        "-Z1 -Pmethod=4,reverse --frames=0",
        "-Z1 -Pbc=0,method=4,reverse --frames=2",
        "-Z1 -Pbc=1,method=6,reverse --frames=0",
        "-Z1 -Pbc=2,method=12,reverse --frames=0",
        "-Z1 -I5 -Pmethod=9,reverse,reverse --frames=1",
        "-Z1 -Pmethod=13,reverse --frames=0",
        "-Z1 -Pmethod=2,reverse --frames=0",
    };
    for (const char* args : cases) {
        SCOPED_TRACE(args);
        EXPECT_EQ(batch(args), 0) << err;
    }
}

}  // namespace

namespace {

// Whatever state a run reaches, the configuration it saves loads back
// without a word: the velocities of an exploded MD step are replaced in the
// recovery, the barostats stop at the densities the loader takes.
TEST_F(Batch, ReachedStatesLoadBack) {
    const char* cases[] = {
        "-Z1 -N100 -Pmethod=9,dt=0.06 --frames=60",   // Langevin explodes
        "-Z1 -N100 -Pmethod=7,dt=0.1 --frames=60",    // Andersen
        "-Z1 -N100 -Pmethod=8,dt=0.1 --frames=60",    // Maxwell-Boltzmann
        "-Z2 -N300 -Pmethod=6,dt=0.1 --frames=30",    // Nose-Hoover
        "-Z1 -N30 -Pmethod=3,P=-1 --frames=300",      // MC NPT at negative pressure
        "-Z1 -N30 -Pmethod=11,P=-5 --frames=300",     // Berendsen NPT
        "-Z1 -N30 -Pmethod=12,P=-5 --frames=300",     // MTK
        "-Z1 -N30 -Pmethod=3,P=100 --frames=300",     // squeezed against the walls
        "-Z1 -N30 -Pbc=1,method=3,P=100 --frames=300",
        "-Z1 -N30 -Pmethod=11,P=100 --frames=300",
    };
    for (const char* args : cases) {
        SCOPED_TRACE(args);
        ASSERT_EQ(batch(std::string(args) + " --save=x.sim"), 0) << err;
        EXPECT_EQ(batch("x.sim --frames=0"), 0) << err;
        EXPECT_EQ(err.find("read \""), std::string::npos) << err;
    }
}

}  // namespace
