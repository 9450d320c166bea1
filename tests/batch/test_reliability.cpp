// Reliability in a lab class: files that cannot be written, names at the
// limit, a full disk, a student hammering N+, and options far out of range.
// Each case must end with its message, lose no measurement and not hang.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.h"

#include "cycle/frame.h"
#include "engine/methods.h"
#include "io/command.h"
#include "io/options.h"
#include "measure/blocks.h"
#include "measure/graphs.h"
#include "measure/protocol.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "model/outfile.h"
#include "model/potentials.h"
#include "model/question.h"
#include "model/random.h"
#include "io/reset.h"
#include "model/state.h"
#include "model/walls.h"
#include "prepare/initcfg.h"

using namespace partikum;

namespace {

std::vector<std::string> alerts;
int answer = 1;  // the end-of-recording dialog: "save"
void rec_alert(const char* s) { alerts.push_back(s); }
// Answers every question as it is asked, with `answer` (a path: cancelled).
void rec_answer() {
    if (pending_question().kind == QUESTION_CHOICE) answer_question(answer);
    else answer_question_path(nullptr);
}

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A fresh program with a small recording gas in MD, in a scratch directory.
class Reliability : public InScratchDir {
protected:
    void SetUp() override {
        reset_state();
        rndinit(0, 4711);
        alerts.clear();
        answer = 1;
        frontend.alert = rec_alert;
        answer_at_once = rec_answer;
        enter_scratch_dir("partikum-rel");
    }
    void TearDown() override {
        if (!mnt.empty()) std::system(("umount " + mnt + " 2>/dev/null").c_str());
        leave_scratch_dir();
    }
    void gas() {
        N = 40;
        setss(FF_LJ, 4);
        initcfg(CFG_GAS);
        incl->value(3);  // convergence profile and distribution too
        for (int k = 0; k < 15; k++) headless_tick();  // past the switch to MD
        ASSERT_EQ(method, MD_BUSSI);
    }
    // `blocks` blocks of 10 frames with the record button on.
    void record(int blocks) {
        buttons[BT_RECORD]->value(1);
        for (int k = 0; k < 10 * blocks; k++) headless_tick();
        headless_tick();  // the panel evaluates the last block before the next frame
    }
    // The record button released with "save" answered: the dialog's path.
    void stop() {
        buttons[BT_RECORD]->value(0);
        tick_before_flush();
    }
    // After a failed save: the message, the button still on, every block kept,
    // the numbering not advanced; then a save into the scratch directory holds
    // all blocks and the next one.
    void expect_kept_then_saved(int blocks) {
        ASSERT_FALSE(alerts.empty());
        EXPECT_EQ(alerts.back().rfind("cannot write the protocol\n", 0), 0u) << alerts.back();
        EXPECT_NE(alerts.back().find("still held"), std::string::npos) << alerts.back();
        EXPECT_EQ(buttons[BT_RECORD]->value(), 1);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(recorded_blocks(), blocks);
        EXPECT_EQ(files.num, 0);
        record(1);
        ASSERT_EQ(set_protocol_name((dir + "/kept").c_str()), 0);
        alerts.clear();
        stop();
        EXPECT_TRUE(alerts.empty()) << alerts.front();
        EXPECT_EQ(head, nullptr);
        char expect[64];
        std::snprintf(expect, sizeof expect, " %d blocks (block length=10", blocks + 1);
        EXPECT_NE(read(dir + "/kept.txt").find(expect), std::string::npos);
        EXPECT_NE(read(dir + "/kept.txt").find("# 1 ==="), std::string::npos);
    }
    // Runs partikum-batch in `wd` (a shell fragment may come first).
    int batch(const std::string& pre, const std::string& args) {
        std::string cmd = pre + PARTIKUM_BATCH " " + args + " >" + dir + "/out.txt 2>" + dir + "/err.txt";
        int rc = std::system(cmd.c_str());
        out = read(dir + "/out.txt");
        err = read(dir + "/err.txt");
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    std::string mnt, out, err;
};

// A working directory where nothing can be created (it has been removed,
// which stops root too), and a protocol name under a regular file: the
// save says "cannot write the protocol" and the recording goes on intact.
TEST_F(Reliability, UnwritableWorkingDirectory) {
    gas();
    record(2);
    ASSERT_EQ(mkdir("gone", 0755), 0);
    ASSERT_EQ(chdir("gone"), 0);
    ASSERT_EQ(rmdir((dir + "/gone").c_str()), 0);
    FILE* probe = std::fopen("probe", "w");
    const bool created = probe != nullptr;
    if (probe) std::fclose(probe);
    ASSERT_FALSE(created) << "a removed directory took a file";
    stop();
    expect_kept_then_saved(2);

    // a regular file where a directory should be
    ASSERT_EQ(chdir(dir.c_str()), 0);
    { std::ofstream("file") << "x"; }
    ASSERT_EQ(set_protocol_name("file/x"), 0);
    record(2);
    alerts.clear();
    stop();
    expect_kept_then_saved(2);

    // The runner in a removed directory: the message and a failing status.
    EXPECT_EQ(batch("mkdir " + dir + "/w && cd " + dir + "/w && rmdir " + dir + "/w && ",
                    "-Z3 -N30 --frames=40 --record"),
              1);
    EXPECT_NE(err.find("cannot write the protocol"), std::string::npos) << err;
    EXPECT_NE(err.find("the measurement could not be saved"), std::string::npos) << err;
}

// Protocol names at the one limit PROTOCOL_NAME_MAX (240 bytes: the longest
// suffix, "-lammps.table" or "-CRDP<k>.csv", still fits a file name of 255,
// and so does every temporary) and one byte over it (refused with "filename
// too long": the runner stops before writing anything, the program keeps
// its old name and saves the recording under it).
TEST_F(Reliability, ProtocolNameAtTheLimit) {
    const std::string nmax(PROTOCOL_NAME_MAX, 'p'), nover(PROTOCOL_NAME_MAX + 1, 'q');
    ASSERT_EQ(batch("cd " + dir + " && ",
                    "-Z3 -N30 -Pshow=7 -O" + nmax + " --frames=40 --record --include=both --export-ff --export-lammps"),
              0)
        << err;
    for (const char* suffix : {".txt", ".csv", "-CP1.csv", "-RDF1.csv", "-ff.csv", "-lammps.data", "-lammps.table",
                               "-lammps.in"})
        EXPECT_TRUE(exists(dir + "/" + nmax + suffix)) << suffix;

    ASSERT_EQ(batch("cd " + dir + " && ", "-Z3 -N30 -O" + nover + " --frames=40 --record"), 4) << err;
    EXPECT_NE(err.find("filename too long"), std::string::npos) << err;
    EXPECT_FALSE(exists(dir + "/partikum.txt"));

    // The same in the program: the old name stays, the recording is saved.
    gas();
    ASSERT_EQ(set_protocol_name(nmax.c_str()), 0);
    EXPECT_EQ(set_protocol_name(nover.c_str()), 1);
    EXPECT_EQ(alerts.back(), "filename too long");
    EXPECT_EQ(std::string(files.name), nmax);
    Show = showRDF;
    record(2);
    stop();
    EXPECT_EQ(head, nullptr);
    EXPECT_NE(read(nmax + ".txt").find(" 2 blocks"), std::string::npos);
    EXPECT_TRUE(exists(nmax + "-RDF1.csv"));
}

// A full disk: the files open but their contents do not reach the disk (on
// a 4 kB tmpfs filled up beforehand when this machine lets us mount one,
// and always through /dev/full behind each file name). The save notices it
// when closing, says "cannot write the protocol" and keeps the recording.
TEST_F(Reliability, DiskFullProtocolWrite) {
    gas();
    struct Place {
        const char* what;
        bool ready;
        std::string name;
    };
    std::vector<Place> places;
    // every file of the measurement lands on the full device
    for (const char* f : {"full.txt", "full.csv", "full-CP1.csv", "full-RDF1.csv"})
        ASSERT_EQ(symlink("/dev/full", f), 0);
    places.push_back({"/dev/full", true, dir + "/full"});
    mnt = dir + "/tmpfs";
    ASSERT_EQ(mkdir(mnt.c_str(), 0755), 0);
    bool mounted = std::system(("mount -t tmpfs -o size=4k tmpfs " + mnt + " 2>/dev/null").c_str()) == 0;
    if (mounted) {
        // fill it: the first page of the protocol can no longer be stored
        FILE* f = std::fopen((mnt + "/filler").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::string page(4096, 'f');
        while (std::fwrite(page.data(), 1, page.size(), f) == page.size() && std::fflush(f) == 0) {}
        std::fclose(f);
    } else {
        mnt.clear();
        std::fprintf(stderr, "note: no tmpfs can be mounted here; the full disk is /dev/full only\n");
    }
    places.push_back({"small tmpfs", mounted, mnt + "/run"});
    for (const Place& p : places) {
        if (!p.ready) continue;
        SCOPED_TRACE(p.what);
        Show = showRDF;
        ASSERT_EQ(set_protocol_name(p.name.c_str()), 0);
        record(2);
        alerts.clear();
        stop();
        expect_kept_then_saved(2);
        buttons[BT_RECORD]->value(0);
        headless_tick();
    }
}

// Changes the program allows keep every number finite: the periodic
// crystal switched to a box or a slit (its lattice has particles exactly on
// the old box edge, which become particles on a wall), the double well with
// the smallest cutoff the commands take (raised to where the potential is
// defined, with a message), a cutoff of 100 (named as slow, once). No nan
// or inf in a block line, the statistics or the protocol.
TEST_F(Reliability, ChangesStayFinite) {
    struct Case {
        const char* args;
        const char* says;  // on standard error, or null
    } cases[] = {
        {"-I15 -N300 -Pbc=0", nullptr},
        {"-I15 -N300 -Pbc=1", nullptr},
        {"-Pff=3,c=1", "The double well needs a cutoff c>=1.2"},
        {"-N60 -Pc=100", "the cutoff c=100 makes the run slow: about"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ASSERT_EQ(batch("cd " + dir + " && ", std::string("-Z5 ") + c.args + " --frames=120 --record --include=both"), 0)
            << err;
        const std::string protocol = read(dir + "/partikum.txt");
        ASSERT_NE(protocol.find("MEASUREMENT"), std::string::npos);
        for (const std::string* text : {static_cast<const std::string*>(&out), &protocol})
            for (const char* bad : {"nan", "inf"}) EXPECT_EQ(text->find(bad), std::string::npos) << *text;
        if (c.says) {
            EXPECT_NE(err.find(c.says), std::string::npos) << err;
            EXPECT_EQ(err.find(c.says), err.rfind(c.says)) << "said more than once: " << err;
        }
    }
}

// N+ pressed 3000 times into a box at close packing (hexagonal close
// packing: rho = 2/sqrt(3) for disks of diameter 1), by a fast hand: 100
// presses between two frames (the measurement pass of a frame at 3000
// particles visits all 4.5 million pairs, too slow for 3000 frames here),
// under MD: every insertion ends (its exclusion distance shrinks), the
// overlaps make MD fail and fall back to MC with the banner's message,
// the particle number stops at 3000, and the state stays finite.
constexpr int PRESSES_PER_FRAME = 100;
TEST_F(Reliability, NPlusIntoClosePacking) {
    N = 20;
    setss(FF_LJ, 4);
    initcfg(CFG_GAS);
    for (int k = 0; k < 10; k++) headless_tick();
    sliders[SL_RHO]->value(std::log(2 / std::sqrt(3.0)));
    sliders[SL_SPEED]->value(-5);  // one step per frame
    Show = showQuantities;         // no distribution to sample
    int failures = 0;
    for (int k = 1; k <= 3000; k++) {
        const double v = sliders[SL_N]->value();  // the N+ button
        sliders[SL_N]->value(std::cbrt(static_cast<int>(v * v * v + 1.5)));
        if (k % PRESSES_PER_FRAME) continue;
        headless_tick();
        if (lasterrmessage == 1) failures++;
        lasterrmessage = 0;
    }
    EXPECT_EQ(N, NMAX);
    EXPECT_TRUE(std::isfinite(L));
    EXPECT_NEAR(L2rho(L), 2 / std::sqrt(3.0), 1e-9);
    EXPECT_GT(failures, 0);
    for (int i = 0; i < N; i++) {
        ASSERT_TRUE(r[i].x >= 0 && r[i].x <= L && r[i].y >= 0 && r[i].y <= L) << i;
        ASSERT_TRUE(std::isfinite(v[i].x) && std::isfinite(v[i].y)) << i;
    }
}

// The Martyna-Tobias-Klein barostat at T = 1e-9: the box mass W is
// proportional to T, so one step could shrink the box to nothing (and the
// next step would scan c/L periodic images per pair). The box never gets
// smaller than 0.1 sqrt(N), where the failure recovery would call it lost;
// the failing MD falls back to MC and returns.
TEST_F(Reliability, BarostatAtZeroTemperatureKeepsTheBox) {
    N = 150;
    setss(FF_LJ, 4);
    initcfg(CFG_GAS);
    sliders[SL_T]->value(std::log(1e-9));
    sliders[SL_SPEED]->value(-5);  // one step per frame: L is seen after every step
    for (int k = 0; k < 70; k++) headless_tick();  // past the start in MC
    method_callback(MD_NPT_MTK)(nullptr, nullptr);
    const double Lmin = 0.1 * std::sqrt(150.0);
    int returns = 0;  // MC -> MTK again after a failure
    for (int k = 0; k < 1500; k++) {
        const int before = method;
        headless_tick();
        if (before != MD_NPT_MTK && method == MD_NPT_MTK) returns++;
        ASSERT_GE(L, Lmin) << "frame " << k;
        ASSERT_TRUE(std::isfinite(En.Epot)) << "frame " << k;
    }
    EXPECT_GE(returns, 2);
}

// Particles far outside the box during MD, until the frame wraps them:
// "L=0" shrinks the box without the coordinates (periodic, slit with walls,
// box), and an extreme setting can blow a step up to 1e31 or inf (a
// Berendsen factor exp((T - Tk) dt/tau) reaches e^1000 at T=100, tau=0.01,
// dt=0.1). The linked cells must address only their own grid (the sanitizer
// build checks), the frame must end (adding L to 1e31 changes nothing), a
// coordinate that is no number is an MD failure, and afterwards every
// particle is inside the box with finite energies.
TEST_F(Reliability, ParticlesFarOutsideTheBox) {
    struct Case {
        const char* what;
        int bc;
        const char* command;  // or null
        double blown;         // a coordinate set to this after a step, or 0
    } cases[] = {
        {"periodic box shrunk", BC_PERIODIC, "L=0", 0},
        {"slit shrunk", BC_SLIT, "L=0", 0},
        {"box shrunk", BC_BOX, "L=0", 0},
        {"periodic, blown up to 1e31", BC_PERIODIC, nullptr, 1e31},
        {"slit, blown up to -1e31", BC_SLIT, nullptr, -1e31},
        {"periodic, blown up to inf", BC_PERIODIC, nullptr, INFINITY},
        {"periodic, nan", BC_PERIODIC, nullptr, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_state();
        rndinit(0, 99);
        frontend.alert = rec_alert;
        N = 200;
        setss(FF_LJ, 4);
        initcfg(CFG_GAS);
        bc = c.bc;
        for (int k = 0; k < 10; k++) headless_tick();
        method_callback(MD_BUSSI)(nullptr, nullptr);
        std::string s = "rho=0.05";
        parse_cmd(&s[0]);
        headless_tick();
        ASSERT_EQ(method, MD_BUSSI);
        if (c.command) {
            s = c.command;
            parse_cmd(&s[0]);
        } else {
            r[7].x = c.blown;
        }
        headless_tick();
        if (!std::isfinite(c.blown) && !c.command) {
            EXPECT_NE(method, MD_BUSSI);  // MD has failed
        }
        for (int k = 0; k < 20; k++) headless_tick();
        for (int i = 0; i < N; i++)
            ASSERT_TRUE(r[i].x >= 0 && r[i].x <= L && r[i].y >= 0 && r[i].y <= L) << i;
        EXPECT_TRUE(std::isfinite(En.Epot));
        EXPECT_TRUE(std::isfinite(L));
    }
}

// Random sessions: a student clicking and typing anything between frames
// (commands with values from -1e9 to 1e300, wall, shift, record and CSV
// buttons, N+ and N-, every Method entry, every prepared system, the
// choices). Whatever the order, each frame ends with every particle inside
// the box and a finite box; under the sanitizers nothing is read or
// written outside its array. (This drive found the linked-cell and wrap
// faults of particles far outside the box.)
TEST_F(Reliability, RandomClicksAndCommands) {
    static const char* const names[] = {"T", "tau", "d", "g", "rho", "P", "speed", "block", "dt", "dV",
                                        "qtau", "wall", "ff", "a", "b", "nbr", "ncell", "method",
                                        "bc", "show", "L", "v", "trace", "circle"};
    static const double values[] = {-1e9, -10, -1, -0.5, 0, 1e-9, 0.001, 0.1, 0.5, 1,
                                    1.5, 2, 3, 4, 7, 11.2, 13, 100, 1e6, 1e300};
    for (unsigned seed = 1; seed <= 40; seed++) {
        SCOPED_TRACE(seed);
        std::mt19937 pick(seed);
        auto any = [&pick](int n) { return static_cast<int>(pick() % static_cast<unsigned>(n)); };
        reset_state();
        rndinit(0, static_cast<int>(seed));
        frontend.alert = rec_alert;
        answer_at_once = rec_answer;  // stopped recordings are saved in the scratch directory
        N = 20 + any(40);
        initcfg(static_cast<cfg_t>(any(17)));
        if (ss.ff == FF_NONE) ss.ff = FF_LJ;
        setss(ss.ff, 4.0);
        for (int k = 0; k < 200; k++) {
            switch (any(10)) {
                case 0: {
                    char cmd[64];
                    std::snprintf(cmd, sizeof cmd, "%s=%g", names[any(24)], values[any(20)]);
                    parse_cmd(cmd);
                    break;
                }
                case 1: {
                    const int b = any(12);
                    buttons[b]->value(1 - buttons[b]->value());
                    if (b == BT_INVERT) cb_invertwalls();
                    break;
                }
                case 2: method_callback(any(NMETHODS))(nullptr, nullptr); break;
                case 3:
                    if (any(8) == 0) initcfg(static_cast<cfg_t>(any(17)));
                    break;
                case 4: {  // N+ or N-
                    const double v = sliders[SL_N]->value();
                    sliders[SL_N]->value(std::cbrt(static_cast<int>(v * v * v + (any(2) ? 1.5 : -0.5))));
                    break;
                }
                case 5:
                    incl->value(any(4));
                    colormode->value(any(7));
                    break;
                default: break;
            }
            headless_tick();
            ASSERT_TRUE(std::isfinite(L) && L > 0) << "step " << k;
            for (int i = 0; i < N; i++)
                ASSERT_TRUE(r[i].x >= 0 && r[i].x <= L && r[i].y >= 0 && r[i].y <= L) << "step " << k << " particle " << i;
        }
    }
}

// Options far out of range are held, not undefined: a delay of 6000 s
// or of -1 s becomes one the microsecond int can hold and a timer can wait.
TEST(ReliabilityOptions, DelayHeld) {
    struct Case {
        const char* arg;
        double delay;
    } cases[] = {{"-U6000", 1e9}, {"-U-1", 0}, {"-Unan", 0}, {"-U0.5", 5e5}};
    for (const Case& c : cases) {
        std::vector<std::string> words{"partikum", c.arg};
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(&w[0]);
        argv.push_back(nullptr);
        startup_s s;
        FILE* sink = std::fopen("/dev/null", "w");
        EXPECT_EQ(parse_options(2, argv.data(), s, sink), -1) << c.arg;
        std::fclose(sink);
        EXPECT_EQ(s.delay, c.delay) << c.arg;
    }
}

}  // namespace
