// Program options: how a command line becomes start-up settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "io/options.h"
#include "model/outfile.h"

using namespace partikum;

namespace {
// The outcome of one parse: the return value of parse_options, the settings it filled in, and the
// text it wrote to its error stream. In these tests rc is -1 when start-up goes on, even with
// problems recorded, and 0 when the command line only asked for the usage.
struct Parsed {
    int rc;
    startup_s s;
    std::string err;
};

Parsed parse(std::vector<std::string> args) {
    // The program name goes in before any pointer is taken, because the insertion may move the
    // strings that argv is to point into.
    args.insert(args.begin(), "partikum");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so they hold only until this function returns;
    // argv gets no closing null, and the count passed along bounds it.
    for (auto& a : args) argv.push_back(&a[0]);
    Parsed p;
    FILE* err = std::tmpfile();
    p.rc = parse_options(static_cast<int>(args.size()), argv.data(), p.s, err);
    // A stream that was written must be repositioned before it is read; this also brings the
    // reading back to the first byte.
    std::rewind(err);
    // At most 4096 bytes are kept, so a search in err sees no text beyond them.
    char buf[4096];
    size_t n = std::fread(buf, 1, sizeof buf, err);
    p.err.assign(buf, n);
    std::fclose(err);
    return p;
}
}  // namespace

// A numeric -I leaves its text in file besides its number in init: -I16 gives 16 and "16", while
// -Iname.sim sets file and leaves init at 0. A bare -D counts as 1, and so does -D0.
TEST(Options, ValuesAndClamping) {
    struct Case {
        std::vector<std::string> args;
        int N, debug, init;
        std::string file;
    } cases[] = {
        {{"-N3000"}, 3000, 0, 0, ""},
        {{"-N1"}, 1, 0, 0, ""},
        {{"-D"}, 300, 1, 0, ""},
        {{"-D0"}, 300, 1, 0, ""},
        {{"-D-1"}, 300, -1, 0, ""},
        {{"-I16"}, 300, 0, 16, "16"},
        {{"-I7", "-N600"}, 600, 0, 7, "7"},
        {{"-Iname.sim"}, 300, 0, 0, "name.sim"},
        {{"-N100", "-N200"}, 200, 0, 0, ""},  // the last one applies
    };
    for (auto& c : cases) {
        Parsed p = parse(c.args);
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(p.rc, -1);
        EXPECT_TRUE(p.s.problems.empty());
        EXPECT_EQ(p.s.N, c.N);
        EXPECT_EQ(p.s.debug, c.debug);
        EXPECT_EQ(p.s.init, c.init);
        EXPECT_EQ(p.s.file, c.file);
    }
}

// A value that is no number of its kind, or outside its range, is a problem
// the front end reports (the window then starts with the default, the
// runner stops); it is never guessed at silently.
TEST(Options, BadValuesAreProblems) {
    struct Case {
        std::string arg;
        // N tells the two kinds of failure apart: a number out of range goes to the nearer limit
        // (-N0 gives 1, -N5000 gives 3000, and so do digits too many for an integer), while text
        // that is no whole number leaves the default 300.
        int N, init, seed;
        std::string says;
    } cases[] = {
        {"-I17", 300, 0, 0, "option -I17: no prepared system 0 ... 16"},
        {"-I-3", 300, 0, 0, "option -I-3: no prepared system"},
        {"-I-1", 300, 0, 0, "option -I-1: no prepared system"},
        {"-Iabc", 300, 0, 0, "option -Iabc: no prepared system"},
        {"-I7x", 300, 0, 0, "option -I7x: no prepared system"},
        {"-N-1", 1, 0, 0, "option -N-1: the number of particles is outside 1 ... 3000"},
        {"-N0", 1, 0, 0, "option -N0: the number of particles is outside"},
        {"-N5000", 3000, 0, 0, "option -N5000: the number of particles is outside"},
        {"-N99999999999", 3000, 0, 0, "option -N99999999999: the number of particles is outside"},
        {"-N999999999999999999999999", 3000, 0, 0, "the number of particles is outside"},
        {"-Nabc", 300, 0, 0, "option -Nabc: the number of particles is no whole number"},
        {"-N12.5", 300, 0, 0, "the number of particles is no whole number"},
        {"-O" + std::string(251, 'a'), 300, 0, 0, "option -O: filename too long (251 bytes"},
        {"-O" + std::string(PROTOCOL_NAME_MAX + 1, 'a'), 300, 0, 0, "option -O: filename too long"},
        {"-Zseed", 300, 0, 0, "option -Zseed: the seed is no whole number"},
        {"-D2x", 300, 0, 0, "option -D2x: the debug cycles are no whole number"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.arg.substr(0, 20));
        Parsed p = parse({c.arg});
        EXPECT_EQ(p.rc, -1);
        // Fatal on failure, since the next lines index the first problem.
        ASSERT_EQ(p.s.problems.size(), 1u);
        EXPECT_NE(p.s.problems[0].what.find(c.says), std::string::npos) << p.s.problems[0].what;
        EXPECT_FALSE(p.s.problems[0].fallback.empty());
        EXPECT_EQ(p.s.N, c.N);
        EXPECT_EQ(p.s.init, c.init);
        EXPECT_EQ(p.s.seed, c.seed);
        // A refused value must not linger as a name: -Iabc leaves no start-up file, and an
        // overlong -O no shortened protocol name.
        EXPECT_TRUE(p.s.file.empty());
        EXPECT_TRUE(p.s.protocol.empty());
    }
    // Exactly the limit passes, where the table above refuses one character more.
    Parsed ok = parse({"-O" + std::string(PROTOCOL_NAME_MAX, 'a') + ".txt"});  // ".txt" does not count
    EXPECT_TRUE(ok.s.problems.empty());
}

TEST(Options, StartupFileAndToolkitArguments) {
    // A single argument that is not an option is the start-up file, and the
    // toolkit gets nothing; with two arguments it goes to the toolkit.
    Parsed one = parse({"run.sim"});
    EXPECT_EQ(one.s.file, "run.sim");
    EXPECT_TRUE(one.s.fltk_args.empty());

    Parsed two = parse({"-N600", "run.sim"});
    EXPECT_EQ(two.s.file, "");
    EXPECT_EQ(two.s.N, 600);
    // The toolkit's list keeps the program name in front, as in an ordinary argv; -N600 was
    // consumed and is not passed on.
    ASSERT_EQ(two.s.fltk_args.size(), 2u);
    EXPECT_EQ(two.s.fltk_args[0], "partikum");
    EXPECT_EQ(two.s.fltk_args[1], "run.sim");

    Parsed g = parse({"-g", "1150x700", "-x"});
    EXPECT_EQ(g.s.fltk_args, (std::vector<std::string>{"partikum", "-g", "1150x700", "-x"}));
}

TEST(Options, DelaySeedAndCommands) {
    Parsed p = parse({"-U0.01", "-Z42", "-Pg=-0.02,tau=0.5", "-Pspeed=11"});
    // The delay is stored in millionths of the value given: 0.01 becomes 10000.
    EXPECT_EQ(p.s.delay, 10000);
    EXPECT_EQ(p.s.seed, 42);
    EXPECT_TRUE(p.s.have_commands);
    EXPECT_EQ(p.s.commands, "speed=11");  // a second -P replaces the first
}

TEST(Options, UsageAndExitStatuses) {
    Parsed h = parse({"-U0.01", "-H"});
    EXPECT_EQ(h.rc, 0);
    EXPECT_NE(h.err.find("PARTIKUM 09/2025 options (NO SPACE BEFORE NUMBER):\n"), std::string::npos);
    EXPECT_NE(h.err.find("[default=10000]"), std::string::npos);
    EXPECT_NE(h.err.find("-g 1192x736\n"), std::string::npos);
    EXPECT_EQ(parse({"-Q"}).rc, 0);

}

// The extension includes its dot and keeps its case. Only the last dot of the file name counts, so
// the one in "dir.d/run" yields nothing.
TEST(Options, FileExtension) {
    EXPECT_EQ(file_extension("run.sim"), ".sim");
    EXPECT_EQ(file_extension("dir.d/run"), "");
    EXPECT_EQ(file_extension("dir.d\\run.txt"), ".txt");
    EXPECT_EQ(file_extension("a.b.SIM"), ".SIM");
    EXPECT_EQ(file_extension("noext"), "");
}
