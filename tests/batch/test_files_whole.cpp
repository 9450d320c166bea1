// Files are replaced whole, never rewritten in place: an interrupted save
// (kill -9 at any moment) or a full disk leaves every old file byte for byte
// as it was, or the new one complete; never a cut, empty or mixed file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.h"

#include "cycle/frame.h"
#include "io/lammps.h"
#include "io/reset.h"
#include "io/simfile.h"
#include "measure/blocks.h"
#include "measure/protocol.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "model/outfile.h"
#include "model/potentials.h"
#include "model/random.h"
#include "model/state.h"
#include "model/virial.h"
#include "prepare/initcfg.h"

using namespace partikum;

namespace {

std::vector<std::string> alerts;
void rec_alert(const char* s) { alerts.push_back(s); }

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Temporaries left in the working directory.
int temporaries() {
    int n = 0;
    DIR* d = opendir(".");
    if (!d) return -1;
    while (dirent* e = readdir(d))
        if (std::strncmp(e->d_name, ".partikum-", 10) == 0) n++;
    closedir(d);
    return n;
}

// A full disk behind the chosen names: the write of a file whose name
// contains `full_at` fails as flushing it to a full disk would.
std::string full_at;
int disk_full(const char* path) { return std::strstr(path, full_at.c_str()) ? ENOSPC : 0; }

class FilesWhole : public InScratchDir {
protected:
    void SetUp() override {
        reset_state();
        rndinit(0, 2718);
        alerts.clear();
        frontend.alert = rec_alert;
        enter_scratch_dir("partikum-whole");
    }
    void TearDown() override {
        out_write_fault = nullptr;
        leave_scratch_dir();
    }
    // A small recording without running the cycle: `blocks` blocks of three
    // quantities, each with its convergence-profile line.
    void fake_recording(int blocks) {
        incl->value(3);
        for (int k = 0; k < blocks; k++) {
            addM("Etot", -1.0 - 0.001 * k);
            addM("Epot", -2.0 + 0.002 * k);
            addM("V", 400.0);
            addM(nullptr, 0);
        }
    }
};

// The writer itself: a new file, a replaced one (its permissions kept), a
// continued one (the old contents first), a symbolic link (the file it
// points to is replaced, the link stays), a device (written directly), and
// a failing write or a name beyond the file-name limit (the old file stays,
// no temporary is left).
TEST_F(FilesWhole, Writer) {
    outfile_s o;
    ASSERT_TRUE(out_open(o, "a.txt"));
    std::fputs("new\n", o.fp);
    ASSERT_TRUE(out_commit(o));
    EXPECT_EQ(read("a.txt"), "new\n");

    ASSERT_EQ(chmod("a.txt", 0640), 0);
    ASSERT_TRUE(out_open(o, "a.txt"));
    std::fputs("second\n", o.fp);
    ASSERT_TRUE(out_commit(o));
    EXPECT_EQ(read("a.txt"), "second\n");
    struct stat st;
    ASSERT_EQ(stat("a.txt", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ASSERT_TRUE(out_open(o, "a.txt", true));
    std::fputs("more\n", o.fp);
    ASSERT_TRUE(out_commit(o));
    EXPECT_EQ(read("a.txt"), "second\nmore\n");

    ASSERT_EQ(mkdir("real", 0755), 0);
    write("real/b.txt", "old b\n");
    ASSERT_EQ(symlink("real/b.txt", "link.txt"), 0);
    ASSERT_TRUE(out_open(o, "link.txt"));
    std::fputs("new b\n", o.fp);
    ASSERT_TRUE(out_commit(o));
    ASSERT_EQ(lstat("link.txt", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read("real/b.txt"), "new b\n");

    ASSERT_TRUE(out_open(o, "/dev/null"));
    std::fputs("gone\n", o.fp);
    EXPECT_TRUE(out_commit(o));
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    full_at = "a.txt";
    out_write_fault = disk_full;
    ASSERT_TRUE(out_open(o, "a.txt", true));
    std::fputs("lost\n", o.fp);
    EXPECT_FALSE(out_commit(o));
    EXPECT_EQ(o.err, ENOSPC);
    EXPECT_EQ(read("a.txt"), "second\nmore\n");
    out_write_fault = nullptr;

    const std::string toolong(FILE_NAME_MAX + 1, 'n');
    EXPECT_FALSE(out_open(o, toolong.c_str()));
    EXPECT_EQ(o.err, ENAMETOOLONG);
    EXPECT_FALSE(out_open(o, "no/such/dir/x"));
    EXPECT_EQ(temporaries(), 0);
}

// A full disk under every file the program writes, one file at a time: the
// writer says so, every old file of that output keeps its contents byte
// for byte, and no temporary is left. For the protocol the failure of any
// one of its files (text, summary, convergence profile, distribution
// table) keeps all of them: the measurement is taken back whole.
TEST_F(FilesWhole, FullDiskKeepsOldFiles) {
    N = 60;
    setss(FF_LJ, 4);
    initcfg(CFG_GAS);
    for (int k = 0; k < 3; k++) headless_tick();
    const std::vector<std::string> protocol_files = {"p.txt", "p.csv", "p-CP1.csv", "p-RDF1.csv"};
    const std::vector<std::string> export_files = {"p-ff.csv", "p-lammps.data", "p-lammps.table", "p-lammps.in"};
    std::vector<std::string> all = protocol_files;
    all.insert(all.end(), export_files.begin(), export_files.end());
    all.push_back("c.sim");
    for (const std::string& f : all) write(f, "old " + f + "\n");
    ASSERT_EQ(set_protocol_name("p"), 0);
    buttons[BT_CSV]->value(1);
    Show = showRDF;

    struct Case {
        const char* full;       // the file whose write fails
        int (*save)();          // the writer
        std::vector<std::string> kept;
    };
    auto save_protocol = []() {
        files.num = 0;  // the first measurement under the name: overwrite
        return save_recording();
    };
    const Case cases[] = {
        {"c.sim", [] { return savesim("c.sim"); }, {"c.sim"}},
        {"p.txt", save_protocol, protocol_files},
        {"p.csv", save_protocol, protocol_files},
        {"p-CP1", save_protocol, protocol_files},
        {"p-RDF1", save_protocol, protocol_files},
        {"p-ff.csv", [] { return export_ff("p", ','); }, {"p-ff.csv"}},
        {"p-lammps.table", [] { return export_lammps("p"); }, export_files},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        if (!head) fake_recording(4);
        alerts.clear();
        full_at = c.full;
        out_write_fault = disk_full;
        EXPECT_NE(c.save(), 0);
        out_write_fault = nullptr;
        if (std::string(c.full) != "c.sim") {
            EXPECT_FALSE(alerts.empty());  // (savesim's callers say it)
        }
        for (const std::string& f : c.kept) EXPECT_EQ(read(f), "old " + f + "\n") << f;
        EXPECT_EQ(temporaries(), 0);
    }
    // the same writers without the fault replace every file
    ASSERT_EQ(savesim("c.sim"), 0);
    ASSERT_EQ(save_protocol(), 0);
    ASSERT_EQ(export_ff("p", ','), 0);
    ASSERT_EQ(export_lammps("p"), 0);
    for (const std::string& f : all) EXPECT_NE(read(f), "old " + f + "\n") << f;
    EXPECT_NE(read("p.txt").find("MEASUREMENT =========== # 1"), std::string::npos);

    // A continued protocol (the second measurement, or --append) on a full
    // disk: the text and the summary keep the first measurement alone.
    const std::string txt1 = read("p.txt"), csv1 = read("p.csv");
    for (const char* full : {"p.txt", "p.csv"}) {
        SCOPED_TRACE(full);
        fake_recording(4);
        full_at = full;
        out_write_fault = disk_full;
        EXPECT_NE(save_recording(), 0);
        out_write_fault = nullptr;
        EXPECT_EQ(files.num, 1);
        EXPECT_EQ(read("p.txt"), txt1);
        EXPECT_EQ(read("p.csv"), csv1);
        EXPECT_EQ(temporaries(), 0);
        free_recording();
    }
    fake_recording(4);
    ASSERT_EQ(save_recording(), 0);
    EXPECT_EQ(read("p.txt").compare(0, txt1.size(), txt1), 0);  // the first one copied, the second after it
    EXPECT_NE(read("p.txt").find("MEASUREMENT =========== # 2"), std::string::npos);
}

// A configuration with a number that is not finite is not saved: the
// message, and the old file stays.
TEST_F(FilesWhole, NonFiniteStateIsNotSaved) {
    N = 20;
    setss(FF_LJ, 4);
    initcfg(CFG_GAS);
    write("c.sim", "old\n");
    struct Case {
        const char* what;
        double* value;
        const char* says;
    } cases[] = {
        {"a velocity", &v[7].y, "particle 8 has a coordinate or velocity that is not a number"},
        {"a coordinate", &r[3].x, "particle 4"},
        {"the temperature", &T, "T is not a number"},
        {"the box", &L, "L is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double keep = *c.value;
        *c.value = NAN;
        alerts.clear();
        EXPECT_EQ(savesim("c.sim"), 2);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_NE(alerts[0].find(c.says), std::string::npos) << alerts[0];
        EXPECT_EQ(read("c.sim"), "old\n");
        *c.value = keep;
    }
    EXPECT_EQ(savesim("c.sim"), 0);
}

// kill -9 of a child that writes, again and again, a configuration of 3000
// particles (two states in turn) and a protocol that grows by one
// measurement per save (each one continuing the file), at random moments.
// After every kill the configuration is one of the two complete files and
// the protocol one of the complete versions it passed through, byte for
// byte; at worst a temporary is left beside them.
TEST_F(FilesWhole, KilledWhileSaving) {
    N = NMAX;
    bc = BC_PERIODIC;
    L = rho2L(0.7);
    for (int i = 0; i < N; i++) {
        r[i] = {L * rnd(), L * rnd()};
        v[i] = {rndgauss(), rndgauss()};
    }
    buttons[BT_CSV]->value(0);  // the convergence profile goes into the protocol
    ASSERT_EQ(set_protocol_name("run"), 0);
    constexpr int SAVES = 12, CPLINES = 400;
    // Each round of the child: the state flipped, then saved, then one more
    // measurement added to the protocol. The versions are recorded first.
    auto one_round = [&]() {
        for (int i = 0; i < 5; i++) std::swap(r[i].x, r[i].y);  // the other of the two states
        if (savesim("big.sim") != 0) _exit(3);
        fake_recording(CPLINES);
        if (save_recording() != 0) _exit(4);
    };
    std::vector<std::string> sims, protocols;
    sims.push_back(read("big.sim"));
    protocols.push_back(read("run.txt"));
    for (int k = 0; k < SAVES; k++) {
        one_round();
        if (k < 2) sims.push_back(read("big.sim"));
        protocols.push_back(read("run.txt"));
    }
    ASSERT_GT(sims[1].size(), 100000u);  // large enough to be cut by a kill
    const std::string prot0 = protocols[1];

    std::mt19937 delays(1234);
    int interrupted = 0;
    for (int round = 0; round < 16; round++) {
        SCOPED_TRACE(round);
        // the same starting point each round: no configuration file, the
        // protocol after its first measurement, the numbering after it
        std::remove("big.sim");
        write("run.txt", prot0);
        files.num = 1;
        // (the reference run made SAVES flips, an even number: the state is
        // that of its first round again)
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int k = 1; k < SAVES; k++) one_round();
            pause();
            _exit(0);
        }
        usleep(std::uniform_int_distribution<int>(500, 40000)(delays));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << status;
        const std::string sim = read("big.sim"), prot = read("run.txt");
        bool sim_ok = !exists("big.sim");
        for (const std::string& s : sims) sim_ok = sim_ok || sim == s;
        EXPECT_TRUE(sim_ok) << "big.sim of " << sim.size() << " bytes is no complete version";
        bool prot_ok = false;
        for (const std::string& p : protocols) prot_ok = prot_ok || prot == p;
        EXPECT_TRUE(prot_ok) << "run.txt of " << prot.size() << " bytes is no complete version";
        int t = temporaries();
        if (t > 0) interrupted++;
        std::system("rm -f .partikum-*");
    }
    std::fprintf(stderr, "note: %d of 16 kills interrupted a write\n", interrupted);
    free_recording();
}

}  // namespace
