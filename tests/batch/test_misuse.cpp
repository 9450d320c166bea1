// The runner used as a careless or hostile user would: commands in an order
// nobody planned, outputs that are no plain files, states at the edge of what
// the loader takes. Every case ends with a clear status and no crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <utility>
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

namespace {

// A configuration of n disks on a grid in a box of side 20, with its method
// and boundaries, every disk pinned when asked.
std::string grid_sim(int n, int bcode, int method, bool pin_all) {
    char line[200];
    std::snprintf(line, sizeof line,
                  "%d %d 0 1 20 2.35619 0.02 0.5 %d 1 0.1 1 5 0 0 1.4 2 # N bc walls T L wall dt d method P dV tau "
                  "qtau g a b c\n#  x         y        vx        vy\n",
                  n, bcode, method);
    std::string s = line;
    for (int i = 0; i < n; i++) {
        std::snprintf(line, sizeof line, "%9.5f %9.5f %9.5f %9.5f\n", 2.0 + (i % 5) * 3, 2.0 + (i / 5) * 3, 0.0, 0.0);
        s += line;
    }
    if (pin_all)
        for (int i = 0; i < n; i++) s += (i % 16 == 0 ? std::string(i ? "\n" : "") + "# pinned " : " ") + std::to_string(i);
    return s + "\n";
}

// States whose numbers have no value as doubles: each quantity is mended at
// its cause or reported as not available, never printed as nan or inf.
TEST_F(Batch, NoNonFiniteNumberWritten) {
    std::ofstream(dir + "/pinned.sim") << grid_sim(20, 0, 4, true);
    std::ofstream(dir + "/creutz.sim") << grid_sim(20, 2, 1, false);
    const std::regex nonfinite("(^|[^a-z])[-+]?(nan|inf)", std::regex::icase);
    const char* cases[] = {
        "pinned.sim --frames=30 --record",                         // MD with every disk pinned
        "-Pff=2,a=0 creutz.sim --frames=30 --record",              // empty demon, ideal gas
        "-N1 -Pbc=1,method=3,P=100 --frames=200 --record",         // one disk in a slit, NPT MC
        "-PT=0.001 --frames=20 --record",                          // B2 beyond the doubles
        "-I16 -Pa=-1e6 --frames=20 --record",
    };
    for (const char* args : cases) {
        SCOPED_TRACE(args);
        ASSERT_EQ(batch(std::string(args) + " --csv"), 0) << err;
        const std::string txt = read(dir + "/partikum.txt"), csv = read(dir + "/partikum.csv");
        EXPECT_FALSE(std::regex_search(out, nonfinite)) << out;
        EXPECT_FALSE(std::regex_search(txt, nonfinite)) << txt;
        EXPECT_FALSE(std::regex_search(csv, nonfinite)) << csv;
    }
    // every disk pinned: nothing is put on another disk, the state saves and loads back
    ASSERT_EQ(batch("pinned.sim --frames=30 --save=x.sim"), 0) << err;
    EXPECT_EQ(batch("x.sim --frames=0"), 0) << err;
    EXPECT_EQ(err.find("read \""), std::string::npos) << err;
}

}  // namespace

namespace {

// Outputs that are no plain writable files: a pipe nobody reads is refused
// at once (not waited on for ever), a write-protected file is kept as the
// user's protection; each with a message naming it. The run fails, except
// for a summary file: the measurement then goes to the protocol alone.
TEST_F(Batch, OutputsThatCannotBeWritten) {
    struct Case {
        const char* what;
        const char* prepare;  // shell commands in the test directory
        const char* args;
        const char* says;     // on standard error
        const char* kept;     // a file that must keep its contents "old"
        int status;
    } cases[] = {
        {"pipe as protocol", "mkfifo p.txt", "-Op --frames=20 --record", "\"p.txt\": nobody reads", nullptr, 1},
        {"pipe as summary", "mkfifo p.csv", "-Op --frames=20 --record --csv", "\"p.csv\": nobody reads", nullptr, 0},
        {"pipe as --save", "mkfifo x.sim", "--frames=2 --save=x.sim", "\"x.sim\": nobody reads", nullptr, 1},
        {"protected protocol", "echo old >p.txt && chmod 444 p.txt", "-Op --frames=20 --record",
         "\"p.txt\": the file is write-protected", "p.txt", 1},
        {"protected summary", "echo old >p.csv && chmod 444 p.csv", "-Op --frames=20 --record --csv",
         "\"p.csv\": the file is write-protected", "p.csv", 0},
        {"protected --save", "echo old >x.sim && chmod 444 x.sim", "--frames=2 --save=x.sim",
         "\"x.sim\": the file is write-protected", "x.sim", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_EQ(shell(std::string("rm -f p.* x.sim && ") + k.prepare), 0);
        EXPECT_EQ(shell("timeout 20 " PARTIKUM_BATCH " -Z1 -N20 " + std::string(k.args)), k.status) << err;
        EXPECT_NE(err.find(k.says), std::string::npos) << err;
        if (k.kept) {
            EXPECT_EQ(read(dir + "/" + k.kept), "old\n");
        }
    }
}

}  // namespace

namespace {

// The pairs within the cutoff ("C") of the dump's direct list ("P" lines)
// and of its cell scan ("L" lines), each pair as (lower, higher) index.
void dump_pairs(const std::string& text, std::set<std::pair<int, int>>& direct, std::set<std::pair<int, int>>& cells) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        double dx, dy;
        int i, j;
        char tag[4];
        if (std::sscanf(line.c_str(), "%lf %lf %d %d %3s", &dx, &dy, &i, &j, tag) != 5) continue;
        const std::pair<int, int> p(std::min(i, j), std::max(i, j));
        if (!std::strcmp(tag, "PC")) direct.insert(p);
        if (!std::strcmp(tag, "LC")) cells.insert(p);
    }
}

// The linked-cell dump of a negative -D compares the same set of pairs
// (the scan searches the cutoff, whichever pair path ran before), then ends
// the run with its own message and the status that nothing was recorded.
TEST_F(Batch, LinkedCellDump) {
    for (const char* args : {"-I15 -N60 -Pmethod=10", "-I15 -Pmethod=4", "-I15 -N1000 -Pmethod=4"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(batch("-Z1 -D-1 " + std::string(args) + " --frames=3 --record"), 5);
        EXPECT_NE(err.find("nothing recorded"), std::string::npos) << err;
        std::set<std::pair<int, int>> direct, cells;
        dump_pairs(out, direct, cells);
        EXPECT_GT(direct.size(), 1000u);
        EXPECT_TRUE(direct == cells) << direct.size() << " pairs in the direct list, " << cells.size() << " in the scan";
        EXPECT_FALSE(exists("partikum.txt"));
    }
}

}  // namespace

namespace {

// Departures from what was asked are said: each MD failure and its recovery
// on standard error and in the protocol of the recording, a dropped -P list
// on standard error; a run without them says nothing of the kind.
TEST_F(Batch, DeparturesAreSaid) {
    struct Case {
        const char* args;
        const char* on_stderr;   // null: no failure line there
        bool protocol_line;
    } cases[] = {
        {"-Z1 -Pmethod=4,dt=0.06 --frames=300 --record", "MD/NVE: molecular dynamics failed; MC/NVT/Metropolis", true},
        {"-Z1 -N30 -Pmethod=12,dt=0.1,T=5 --frames=100 --record", "MD/NPT/Martyna et al.: molecular dynamics failed; MC/NPT",
         true},
        {"-Z1 -I15 -Pmethod=4 --frames=20 --record", nullptr, false},
        {"-Z1 -Pspeed=11.2 -Pdt=0.0178 --frames=20 --record", "option -Pdt=0.0178 replaces the earlier -Pspeed=11.2",
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args);
        ASSERT_EQ(batch(k.args), 0) << err;
        if (k.on_stderr) {
            EXPECT_NE(err.find(k.on_stderr), std::string::npos) << err;
        } else {
            EXPECT_EQ(err.find("failed"), std::string::npos) << err;
        }
        const std::string txt = read(dir + "/partikum.txt");
        EXPECT_EQ(txt.find("  recovery: ") != std::string::npos, k.protocol_line) << txt;
    }
}

}  // namespace
