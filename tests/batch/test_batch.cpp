// The headless runner end to end: it runs the window's frames, records,
// saves and exports, deterministically for a seed, and refuses bad options.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "batch/batch_run.h"

namespace {

TEST_F(Batch, RecordingIsDeterministic) {
    const char* run = "-Z7 -I10 --frames=400 --record --include=both";
    ASSERT_EQ(batch(run), 0) << err;
    for (const char* f : {"partikum.txt", "partikum.csv", "partikum-CP1.csv", "partikum-RDF1.csv"})
        EXPECT_TRUE(exists(f)) << f;
    std::string out1 = out, txt1 = read(dir + "/partikum.txt"), rdf1 = read(dir + "/partikum-RDF1.csv");
    EXPECT_NE(out1.find("quantity = average ± standard error"), std::string::npos);
    // the speed of the run goes to standard error, never into the deterministic output
    EXPECT_NE(err.find("frames per second"), std::string::npos) << err;
    EXPECT_EQ(out1.find("frames per second"), std::string::npos);

    // The same seed again: identical output and files (a new program run
    // starts the numbering anew and overwrites its first measurement).
    ASSERT_EQ(batch(run), 0) << err;
    EXPECT_EQ(out, out1);
    EXPECT_EQ(read(dir + "/partikum.txt"), txt1);
    EXPECT_EQ(read(dir + "/partikum-RDF1.csv"), rdf1);

    // Another seed gives another run.
    ASSERT_EQ(batch("-Z8 -I10 --frames=400"), 0);
    EXPECT_NE(out, out1);
}

// New files get 0666 less the umask the runner started with, for every
// kind of file it writes (the WebAssembly build's C library knows no umask:
// its files once came out mode 0000).
TEST_F(Batch, NewFilesTakeTheUmask) {
    for (const char* mask : {"022", "077"}) {
        const unsigned want = 0666 & ~std::strtoul(mask, nullptr, 8);
        std::system(("rm -f " + dir + "/*").c_str());
        ASSERT_EQ(shell("umask " + std::string(mask) + " && " + runner() +
                        " -I10 -N100 --frames=30 --record --save=c.sim --export-ff"),
                  0)
            << err;
        for (const char* f : {"partikum.txt", "partikum.csv", "c.sim"}) {
            struct stat st;
            ASSERT_EQ(stat((dir + "/" + f).c_str(), &st), 0) << f;
            EXPECT_EQ(st.st_mode & 0777, want) << f << " under umask " << mask;
        }
    }
}

TEST_F(Batch, SavedStateRunsOn) {
    ASSERT_EQ(batch("-I11 -N300 -Z3 --frames=50 --save=c.sim"), 0) << err;
    ASSERT_TRUE(exists("c.sim"));
    ASSERT_EQ(batch("c.sim -Z4 --frames=50 --save=d.sim"), 0) << err;
    // The crystal of 331 particles continued: N survives, and the run moved on.
    std::string c = read(dir + "/c.sim"), d = read(dir + "/d.sim");
    EXPECT_NE(c, d);
    EXPECT_NE(out.find(" 331 "), std::string::npos) << out;
}

// A configuration file opened at start-up keeps its cutoff (the protocol's
// parameters show it); commands given with it still come after the file.
TEST_F(Batch, StartupFileKeepsItsCutoff) {
    ASSERT_EQ(batch("-I0 -N40 -Z3 -Pc=3 --frames=5 --save=c3.sim"), 0) << err;
    ASSERT_EQ(batch("c3.sim -Z4 -Pblock=2 --frames=4 --record"), 0) << err;
    EXPECT_NE(read(dir + "/partikum.txt").find("  c=3 a="), std::string::npos);
    ASSERT_EQ(batch("c3.sim -Z4 -Pc=3.5,block=2 --frames=4 --record"), 0) << err;
    EXPECT_NE(read(dir + "/partikum.txt").find("  c=3.5 a="), std::string::npos);
}

// The "value" of a statistics line "name = value ..." of the output.
double statistic(const std::string& out, const std::string& name) {
    const size_t at = out.find("\n" + name + " = ");
    return at == std::string::npos ? NAN : std::atof(out.c_str() + at + name.size() + 4);
}

// Monte Carlo reports temperatures: an ideal gas (penetrable disks of height
// 0) accepts every move, so Creutz's demon keeps the energy T it started
// with. Its "Tbag" is that T, not N T; the pressure has the kinetic term of
// that temperature, P = rho T exactly, so Z = 1; Metropolis reports its T.
TEST_F(Batch, MonteCarloTbagIsATemperature) {
    ASSERT_EQ(batch("-I0 -N50 -Z3 -Pbc=2,ff=2,a=0,T=0.8,rho=0.3,method=2 --frames=5 --save=gas.sim"), 0) << err;
    const double L = 12.9099;  // as saved
    for (int m : {1, 2}) {
        SCOPED_TRACE(m);
        ASSERT_EQ(batch("gas.sim -Z4 -Pff=2,a=0,block=5 --method=" + std::to_string(m) + " --frames=30 --record"),
                  0)
            << err;
        EXPECT_DOUBLE_EQ(statistic(out, "Tbag"), 0.8);
        EXPECT_NEAR(statistic(out, "Pvir"), 50 * 0.8 / (L * L), 1e-6);
        EXPECT_NEAR(statistic(out, "Z"), 1, 1e-6);
    }
}

TEST_F(Batch, ForceFieldExport) {
    ASSERT_EQ(batch("-Z5 --export-ff"), 0) << err;
    std::string ff = read(dir + "/partikum-ff.csv");
    EXPECT_EQ(ff.rfind("#r,ufull(r),u(r),ffull(r),f(r),-du(r)/dr_numeric\n", 0), 0u);
    EXPECT_NE(ff.find("\n0.29,"), std::string::npos);
    EXPECT_NE(ff.find("\n4.09,"), std::string::npos);
    EXPECT_EQ(ff.find("\n4.10,"), std::string::npos);
    EXPECT_NE(ff.find("#params:,a,b,c\n#,1.25,1.4,4\n"), std::string::npos);
    // decimal commas: ";" between the fields, also without a recording
    ASSERT_EQ(batch("-Z5 --comma --export-ff"), 0) << err;
    ff = read(dir + "/partikum-ff.csv");
    EXPECT_EQ(ff.rfind("#r;ufull(r);u(r);ffull(r);f(r);-du(r)/dr_numeric\n", 0), 0u);
    EXPECT_NE(ff.find("\n0,29;"), std::string::npos);

    // An export that cannot be written writes nothing and says so.
    ASSERT_EQ(mkdir((dir + "/ro").c_str(), 0555), 0);
    if (geteuid() != 0) {  // root writes anywhere
        EXPECT_NE(batch("-Z5 --export-ff", "ro"), 0);
        EXPECT_FALSE(err.empty());
    }
    EXPECT_NE(batch("-Z5 -Ono/such/dir/x --export-ff"), 0);
    EXPECT_FALSE(err.empty());
}

// A start the runner cannot honour writes nothing: it says why on standard
// error and ends with 4 for a bad option, 2 for a file it cannot use, and
// the protocol of an earlier run stays byte for byte. Each case would record
// and save if it started (usage and an empty -O end at once with 0).
TEST_F(Batch, FailedStartsWriteNothing) {
    const std::string protocol =
        "PARTIKUM VERSION 09/2025\n\n=========== MEASUREMENT =========== # 1 ===========\n";
    const std::string summary = "#,N,bc\n1,300,0\n";
    auto put = [this](const char* name, const std::string& text) {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    };
    put("partikum.txt", protocol);
    put("partikum.csv", summary);
    put("bad.sim", "300 0 0 1 20\n");
    put("notes.txt", "not a protocol\n");
    auto files = [this]() {  // the directory's listing, sorted
        shell("ls -A | grep -v -x -e out.txt -e err.txt");
        return out;
    };
    const std::string before = files();
    const std::string rec = " -Z1 -N30 --frames=25 --record --include=both --export-ff";
    const std::string n244(244, 'n'), n250(250, 'n'), n251(251, 'n');
    struct Case {
        std::string args;
        int status;
        const char* says;  // in standard error
    } cases[] = {
        {"-H", 0, "PARTIKUM 09/2025 options"},
        {"-Q", 0, "PARTIKUM 09/2025 options"},
        {"-O", 0, ""},
        {"--frames=-3" + rec, 4, "--frames"},
        {"--frames=abc" + rec, 4, "--frames"},
        {"--equilibrate=-1" + rec, 4, "--equilibrate"},
        {"--method=14" + rec, 4, "--method"},
        {"--walls=16" + rec, 4, "--walls"},
        {"--include=all" + rec, 4, "--include"},
        {"--bogus" + rec, 4, "unknown option"},
        {"-x" + rec, 4, "not understood"},
        {"a.sim b.sim" + rec, 4, "two start-up files"},
        {"-O" + n244 + rec, 4, "option -O: filename too long (244 bytes"},
        {"-O" + n250 + rec, 4, "option -O: filename too long (250 bytes"},
        {"-O" + n251 + rec, 4, "option -O: filename too long (251 bytes"},
        // a value the options cannot take
        {"-I17" + rec, 4, "partikum-batch: option -I17: no prepared system"},
        {"-Iabc" + rec, 4, "partikum-batch: option -Iabc: no prepared system"},
        {"-I-1" + rec, 4, "partikum-batch: option -I-1: no prepared system"},
        {"-N-1" + rec, 4, "partikum-batch: option -N-1: the number of particles is outside 1 ... 100000"},
        {"-N0" + rec, 4, "partikum-batch: option -N0: the number of particles is outside"},
        {"-N100001" + rec, 4, "partikum-batch: option -N100001: the number of particles is outside"},
        {"-N99999999999" + rec, 4, "partikum-batch: option -N99999999999: the number of particles is outside"},
        {"-Pnosuch=3" + rec, 4, "\"nosuch=3\" is not understood"},
        {"-PT=0.5,b=x" + rec, 4, "\"b=x\""},
        {"missing.sim" + rec, 2, "file \"missing.sim\" unreadable or not found"},
        {"-Imissing.sim" + rec, 2, "cannot start from \"missing.sim\""},
        {"bad.sim" + rec, 2, "is not a PARTIKUM file"},
        {"notes.txt" + rec, 2, "no .sim file"},
        {"-Ono/such/dir/x" + rec, 2, "cannot write files named \"no/such/dir/x...\""},
        {"--save=no/such/dir/x.sim" + rec, 2, "--save"},
        {"-Onotes --append" + rec, 2, "\"notes.txt\" is not a measurement protocol"},
        {"--comma --append" + rec, 2, "separated by \",\", not \";\""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.args.substr(0, 80));
        EXPECT_EQ(batch(c.args), c.status);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(out.find("MEASUREMENT"), std::string::npos);
        EXPECT_EQ(files(), before);
        EXPECT_EQ(read(dir + "/partikum.txt"), protocol);
        EXPECT_EQ(read(dir + "/partikum.csv"), summary);
    }
}

TEST_F(Batch, HelpAndVersion) {
    // --help and --version answer on standard output with status 0, also
    // beside options that would be refused
    for (const char* args : {"--help", "--bogus --help", "-I3 --help --frames=x"}) {
        SCOPED_TRACE(args);
        ASSERT_EQ(batch(args), 0);
        EXPECT_EQ(out.rfind("partikum-batch: the simulation cycle of partikum without a window\n", 0), 0u) << out;
        for (const char* o : {"--frames=", "--record", "--include=", "--csv", "--no-csv", "--comma", "--method=",
                              "--walls=", "--save=", "--export-ff", "--export-lammps", "--help", "--version"})
            EXPECT_NE(out.find(" " + std::string(o)), std::string::npos) << o;
        EXPECT_EQ(err, "");
    }
    ASSERT_EQ(batch("--version"), 0);
    EXPECT_EQ(out.rfind("partikum-batch 20", 0), 0u) << out;
    EXPECT_NE(out.find("(PARTIKUM 09/2025)\narithmetic: "), std::string::npos) << out;
    EXPECT_EQ(err, "");
}

TEST_F(Batch, ParticleNumberAtItsLimits) {
    // -N1 gives one particle, -N3000 the maximum.
    ASSERT_EQ(batch("-Z1 -N1 --frames=10 --save=one.sim"), 0) << err;
    EXPECT_EQ(read(dir + "/one.sim").rfind("1 ", 0), 0u);
    ASSERT_EQ(batch("-Z1 -N3000 -D"), 0) << err;
    EXPECT_EQ(out.rfind("# initial cfg: N=3000 cfg=0\n", 0), 0u) << out.substr(0, 100);
}

}  // namespace
