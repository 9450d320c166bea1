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
