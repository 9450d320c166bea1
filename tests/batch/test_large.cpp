// Systems beyond the window's 3000 disks, which only the runner takes.
#include <string>

#include "batch_run.h"

namespace {

// 100000 disks: started, run by MD through the list and saved whole.
TEST_F(Batch, HundredThousandDisks) {
    ASSERT_EQ(batch("-I6 -N100000 -Z3 --method=4 --frames=2 --save=end.sim"), 0) << err;
    const std::string sim = read(dir + "/end.sim");
    size_t lines = 0;
    for (char c : sim) lines += c == '\n';
    EXPECT_GE(lines, 100002u);
    EXPECT_EQ(sim.compare(0, 7, "100000 "), 0) << sim.substr(0, 80);
}

}  // namespace
