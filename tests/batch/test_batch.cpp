// The headless runner end to end: it runs the window's frames, records,
// saves and exports, deterministically for a seed, and refuses bad options.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A fresh empty working directory per test.
class Batch : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/partikum-batch-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

    // Runs partikum-batch with `args` in the test directory; returns the exit
    // status, standard output in `out` and standard error in `err`.
    int batch(const std::string& args, std::string sub = "") {
        std::string wd = dir + (sub.empty() ? "" : "/" + sub);
        std::string cmd = "cd " + wd + " && " PARTIKUM_BATCH " " + args + " >out.txt 2>err.txt";
        int rc = std::system(cmd.c_str());
        out = read(wd + "/out.txt");
        err = read(wd + "/err.txt");
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool exists(const std::string& name) { return access((dir + "/" + name).c_str(), F_OK) == 0; }

    std::string dir, out, err;
};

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

    // An export that cannot be written writes nothing and says so.
    ASSERT_EQ(mkdir((dir + "/ro").c_str(), 0555), 0);
    if (geteuid() != 0) {  // root writes anywhere
        EXPECT_NE(batch("-Z5 --export-ff", "ro"), 0);
        EXPECT_FALSE(err.empty());
    }
    EXPECT_NE(batch("-Z5 -Ono/such/dir/x --export-ff"), 0);
    EXPECT_FALSE(err.empty());
}

TEST_F(Batch, BadOptions) {
    struct Case {
        const char* args;
        int status;
        const char* says;  // in standard error
    } cases[] = {
        {"-H", 0, "PARTIKUM 09/2025 options"},
        {"-Q", 0, "PARTIKUM 09/2025 options"},
        {"-O", 0, ""},
        {"--frames=-3", 2, "--frames"},
        {"--frames=abc", 2, "--frames"},
        {"--method=14", 2, "--method"},
        {"--walls=16", 2, "--walls"},
        {"--include=all", 2, "--include"},
        {"--bogus", 2, "unknown option"},
        {"-x", 2, "not understood"},
        {"a.sim b.sim", 2, "two start-up files"},
        // a value the options cannot take: said, and nothing is run
        {"-I17", 4, "partikum-batch: option -I17: no prepared system"},
        {"-Iabc", 4, "partikum-batch: option -Iabc: no prepared system"},
        {"-I-1", 4, "partikum-batch: option -I-1: no prepared system"},
        {"-N-1", 4, "partikum-batch: option -N-1: the number of particles is outside 1 ... 3000"},
        {"-N0", 4, "partikum-batch: option -N0: the number of particles is outside"},
        {"-N5000", 4, "partikum-batch: option -N5000: the number of particles is outside"},
        {"-N99999999999", 4, "partikum-batch: option -N99999999999: the number of particles is outside"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(batch(c.args), c.status);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
    EXPECT_EQ(batch("-O" + std::string(251, 'n')), 4);
    EXPECT_NE(err.find("partikum-batch: option -O: filename too long (251 bytes"), std::string::npos) << err;
}

TEST_F(Batch, ParticleNumberAtItsLimits) {
    // -N1 gives one particle, -N3000 the maximum.
    ASSERT_EQ(batch("-Z1 -N1 --frames=10 --save=one.sim"), 0) << err;
    EXPECT_EQ(read(dir + "/one.sim").rfind("1 ", 0), 0u);
    ASSERT_EQ(batch("-Z1 -N3000 -D"), 0) << err;
    EXPECT_EQ(out.rfind("# initial cfg: N=3000 cfg=0\n", 0), 0u) << out.substr(0, 100);
}

}  // namespace
