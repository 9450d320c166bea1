// The threaded pair loops: the same files for every number of threads.
#include <ostream>
#include <string>

#include "batch_run.h"

namespace {

// Six systems through the list's loops: a liquid with the RDF shown
// (Bussi), the dense liquid under NVE, both barostats (the pair virial in
// the step), another force field, walls on every side (Langevin), and a
// liquid large enough for the loops over the particles to share them out
// (the move, the drift, the velocity and box scaling of NPT Berendsen).
struct system_s {
    const char* args;
    int frames;  // enough for lists to be built and refreshed many times
};
const system_s systems[] = {
    {"-I10 -N1000 --method=10", 60},
    {"-I6 -N800 --method=4", 60},
    {"-I15 -N900 --method=12", 60},
    {"-I10 -N500 -Pff=2 --method=11", 60},
    {"-I10 -N600 --walls=15 -Pbc=0 --method=9", 60},
    {"-I10 -N2600 --method=11", 20},  // (the large one is slow under the sanitizers)
};
void PrintTo(const system_s& s, std::ostream* os) { *os << '"' << s.args << '"'; }

class Threads : public Batch, public ::testing::WithParamInterface<system_s> {};

// Every file of a recorded run, and standard output, byte for byte the same
// on 1, 2, 4 and 8 threads.
TEST_P(Threads, SameFilesForEveryCount) {
    std::string first;
    for (int k : {1, 2, 4, 8}) {
        const std::string sub = "k" + std::to_string(k);
        ASSERT_EQ(shell("mkdir " + sub), 0);
        const system_s& c = GetParam();
        ASSERT_EQ(batch(std::string(c.args) + " -Z7 -Oprot --frames=" + std::to_string(c.frames) +
                            " --record --include=both --save=end.sim --threads=" + std::to_string(k),
                        sub),
                  0)
            << err;
        const std::string files = read(dir + "/" + sub + "/prot.txt") + read(dir + "/" + sub + "/end.sim") + out;
        ASSERT_GT(files.size(), 1000u);
        if (k == 1) first = files;
        else EXPECT_EQ(files, first) << "threads=" << k;
    }
}

INSTANTIATE_TEST_SUITE_P(SixSystems, Threads, ::testing::ValuesIn(systems));

// A run on the threaded loops beyond the window's 3000 disks, stopped in a
// checkpoint and resumed (without naming the threads again), ends in the
// file of the run that never stopped.
TEST_F(Batch, ThreadedLargeRunResumesExactly) {
    const std::string start = "-I10 -N4000 -Z5 --method=10 --threads=2";
    ASSERT_EQ(batch(start + " --frames=30 --save=whole.sim"), 0) << err;
    ASSERT_EQ(batch(start + " --frames=15 --checkpoint=half.chk"), 0) << err;
    ASSERT_EQ(batch("--resume=half.chk --frames=15 --save=resumed.sim"), 0) << err;
    const std::string whole = read(dir + "/whole.sim");
    ASSERT_GT(whole.size(), 4000u * 30);
    EXPECT_EQ(read(dir + "/resumed.sim"), whole);
}

// The option takes 0 ... 64 and refuses anything else with its range.
TEST_F(Batch, ThreadsOptionRange) {
    EXPECT_EQ(batch("-I10 -N100 --frames=2 --threads=0"), 0) << err;
    for (const char* bad : {"-1", "65", "two", ""}) {
        EXPECT_NE(batch(std::string("-I10 -N100 --frames=2 --threads=") + bad), 0) << bad;
        EXPECT_NE(err.find("--threads takes 0 ... 64"), std::string::npos) << err;
    }
}

}  // namespace
