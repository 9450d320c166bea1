// Runs that share a folder: concurrent appends to one protocol queue on the
// folder's lock and number on from each other; a run killed anywhere in its
// save leaves a protocol and summary that the next append continues without
// writing a number twice or losing a row.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "batch_run.h"
#include "scratch_dir.h"

#include "cycle/frame.h"
#include "engine/methods.h"
#include "io/reset.h"
#include "measure/blocks.h"
#include "measure/graphs.h"
#include "measure/protocol.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "model/outfile.h"
#include "model/potentials.h"
#include "model/question.h"
#include "model/random.h"
#include "model/state.h"
#include "prepare/initcfg.h"

using namespace partikum;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The measurement numbers of a protocol, in file order.
std::vector<int> protocol_numbers(const std::string& path) {
    std::vector<int> k;
    std::istringstream in(slurp(path));
    std::string line;
    while (std::getline(in, line)) {
        int n;
        if (std::sscanf(line.c_str(), "=========== MEASUREMENT =========== # %d ===========", &n) == 1) k.push_back(n);
    }
    return k;
}

// The measurement numbers of the summary rows, in file order.
std::vector<int> summary_numbers(const std::string& path) {
    std::vector<int> k;
    std::istringstream in(slurp(path));
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') k.push_back(std::atoi(line.c_str()));
    return k;
}

bool exists_file(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::vector<int> one_to(int n) {
    std::vector<int> k;
    for (int i = 1; i <= n; i++) k.push_back(i);
    return k;
}

// The state a kill may leave: the protocol numbered 1 ... n, the summary the
// same rows and at most the one row n + 1 of the save that was cut short
// (not committed: its protocol was never renamed).
void expect_consistent_after_kill(const std::string& name) {
    const std::vector<int> txt = protocol_numbers(name + ".txt");
    std::vector<int> csv = summary_numbers(name + ".csv");
    const int n = static_cast<int>(txt.size());
    EXPECT_EQ(txt, one_to(n));
    if (static_cast<int>(csv.size()) == n + 1) {
        EXPECT_EQ(csv.back(), n + 1);
    }
    csv.resize(std::min(csv.size(), txt.size()));
    EXPECT_EQ(csv, one_to(n));
}

void expect_same_numbers(const std::string& name, int n) {
    EXPECT_EQ(protocol_numbers(name + ".txt"), one_to(n));
    EXPECT_EQ(summary_numbers(name + ".csv"), one_to(n));
}

// 4 runs at a time, 5 rounds, all appending to one name: 20 measurements
// numbered 1 ... 20, 20 summary rows, every exit 0.
TEST_F(Batch, ConcurrentAppendsQueue) {
    std::string script;
    for (int round = 0; round < 5; round++) {
        for (int p = 0; p < 4; p++)
            script += "( " PARTIKUM_BATCH " -Z" + std::to_string(10 * round + p + 1) +
                      " -N20 --frames=20 --record --append --csv --include=cp -Oshared >/dev/null 2>&1; echo $? >>rc ) & ";
        script += "wait; ";
    }
    ASSERT_EQ(shell("bash -c '" + script + "'"), 0) << err;
    std::string all_zero;
    for (int i = 0; i < 20; i++) all_zero += "0\n";
    EXPECT_EQ(slurp(dir + "/rc"), all_zero);
    expect_same_numbers(dir + "/shared", 20);
    for (int k = 1; k <= 20; k++) EXPECT_TRUE(exists("shared-CP" + std::to_string(k) + ".csv")) << k;
}

// Runs under one name without --append, at once: whichever saves last
// overwrites, and its protocol and summary come from the same run (told
// apart by their N).
TEST_F(Batch, ConcurrentOverwritesKeepOneRunsSet) {
    for (int round = 0; round < 5; round++) {
        std::string script;
        for (int p = 0; p < 4; p++)
            script += "( " PARTIKUM_BATCH " -Z" + std::to_string(round + 1) + " -N" + std::to_string(20 + p) +
                      " --frames=20 --record --csv -Oone >/dev/null 2>&1 ) & ";
        ASSERT_EQ(shell("bash -c '" + script + "wait'"), 0);
        const std::string txt = slurp(dir + "/one.txt");
        const size_t at = txt.find("  N=");
        ASSERT_NE(at, std::string::npos);
        const int n = std::atoi(txt.c_str() + at + 4);
        const std::vector<int> rows = summary_numbers(dir + "/one.csv");
        ASSERT_EQ(rows, one_to(1));
        std::istringstream csv(slurp(dir + "/one.csv"));
        std::string header, row;
        std::getline(csv, header);
        std::getline(csv, row);
        EXPECT_EQ(std::atoi(row.c_str() + row.find(',') + 1), n) << row;
    }
}

// Runs killed with SIGKILL after fixed delays, wherever they are then: after
// each kill the set is consistent, and the append that follows numbers on.
TEST_F(Batch, KilledAppendsLeaveAConsistentSet) {
    int n = 0;
    for (int delay_us : {0, 300, 700, 1500, 2500, 4000, 6000, 9000}) {
        SCOPED_TRACE(delay_us);
        shell("bash -c '" PARTIKUM_BATCH " -Z5 -N20 --frames=30 --record --append --csv -Okilled & p=$!; "
              "sleep " + std::to_string(delay_us / 1e6) + "; kill -9 $p; wait $p'");
        expect_consistent_after_kill(dir + "/killed");
        n = static_cast<int>(protocol_numbers(dir + "/killed.txt").size());
        ASSERT_EQ(batch("-Z6 -N20 --frames=10 --record --append --csv -Okilled"), 0) << err;
        expect_same_numbers(dir + "/killed", n + 1);
    }
}

std::vector<std::string> alerts;
void rec_alert(const char* s) { alerts.push_back(s); }
// Every question answered at once with its second button ("save").
void rec_answer() { answer_question(1); }

int kill_at = 0, seen = 0;
void kill_here(const char*) {
    if (++seen == kill_at) raise(SIGKILL);
}
int kill_at_finish(const char* path) {
    kill_here(path);
    return 0;
}

// The same inside the program, at every point of a save: a process that has
// recorded is forked and killed as it finishes or renames its k-th file.
class KilledSave : public InScratchDir {
protected:
    void SetUp() override {
        reset_state();
        rndinit(0, 4711);
        alerts.clear();
        frontend.alert = rec_alert;
        answer_at_once = rec_answer;
        enter_scratch_dir("partikum-kill");
        N = 30;
        setss(FF_LJ, 4);
        initcfg(CFG_GAS);
        incl->value(3);
        Show = showRDF;
        for (int k = 0; k < 15; k++) headless_tick();
    }
    void TearDown() override {
        out_write_fault = nullptr;
        out_before_rename = nullptr;
        leave_scratch_dir();
    }
    void record() {
        buttons[BT_RECORD]->value(1);
        for (int k = 0; k < 21; k++) headless_tick();
    }
};

TEST_F(KilledSave, EveryPointOfTheSave) {
    ASSERT_EQ(set_protocol_name("run"), 0);
    files.cont = true;
    record();
    ASSERT_EQ(save_recording(), 0);
    int n = 1;
    // four files (protocol, summary, profile, table): finished, then renamed
    for (int point = 1; point <= 8; point++) {
        SCOPED_TRACE(point);
        record();
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            seen = 0;
            if (point <= 4) {
                kill_at = point;
                out_write_fault = kill_at_finish;
            } else {  // the finishes pass, the kill comes at a rename
                kill_at = point - 4;
                out_before_rename = kill_here;
            }
            save_recording();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not cut short";
        expect_consistent_after_kill("run");
        ASSERT_EQ(save_recording(), 0);
        n++;
        expect_same_numbers("run", n);
        EXPECT_TRUE(exists_file("run-CP" + std::to_string(n) + ".csv"));
    }
}

// A save that finds the folder's lock held says "busy" at once, with no
// alert and nothing touched (the waiting is the front end's); the front end
// that gives up says why; with the lock free again it saves.
TEST_F(KilledSave, LockHeldByAnotherRun) {
    ASSERT_EQ(set_protocol_name("run"), 0);
    record();
    int fd = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_EQ(save_recording(), SAVE_BUSY);
    EXPECT_TRUE(alerts.empty());
    EXPECT_NE(head, nullptr);
    EXPECT_FALSE(exists_file("run.txt"));
    busy_alert(30);
    ASSERT_FALSE(alerts.empty());
    EXPECT_NE(alerts.back().find("\"run.txt\" is being written by another run (waited 30 s)"), std::string::npos)
        << alerts.back();
    close(fd);
    EXPECT_EQ(save_recording(), SAVE_DONE);
    expect_same_numbers("run", 1);
}

bool quit_granted = false;
void grant_quit() { quit_granted = true; }

// The "save" answer of the end-of-recording question and of Quit while
// another run holds the folder: the save waits with the recording as the
// question showed it and nothing moving; given up, the recording goes on
// (Quit stays) with nothing lost; once the lock is free, the next try
// writes it and clears (or lets Quit go on).
TEST_F(KilledSave, SaveAnswerWaitsForTheFolder) {
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "end of recording");
        ASSERT_EQ(set_protocol_name(quit ? "quitrun" : "stoprun"), 0);
        const std::string txt = quit ? "quitrun.txt" : "stoprun.txt";
        record();
        int fd = open(".", O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, LOCK_EX), 0);
        // the questions are answered "save" the moment they are asked
        auto stop_and_save = [&] {
            quit_granted = false;
            if (quit) {
                quit_recording(grant_quit);
            } else {
                buttons[BT_RECORD]->value(0);
                headless_tick();
            }
        };
        stop_and_save();
        ASSERT_TRUE(save_waiting());
        EXPECT_FALSE(question_pending());
        EXPECT_TRUE(alerts.empty());
        const double t_asked = t;
        const int blocks = recorded_blocks();
        for (int k = 0; k < 12; k++) headless_tick();
        EXPECT_EQ(t, t_asked);
        EXPECT_EQ(recorded_blocks(), blocks);
        EXPECT_EQ(retry_save(), SAVE_BUSY);
        EXPECT_FALSE(exists_file(txt));

        give_up_save();
        EXPECT_FALSE(save_waiting());
        ASSERT_FALSE(alerts.empty());
        EXPECT_NE(alerts.back().find("being written by another run"), std::string::npos) << alerts.back();
        EXPECT_NE(alerts.back().find("nothing is lost"), std::string::npos) << alerts.back();
        EXPECT_EQ(recorded_blocks(), blocks);
        EXPECT_FALSE(quit_granted);
        if (!quit) { EXPECT_EQ(buttons[BT_RECORD]->value(), 1); }  // the recording goes on

        stop_and_save();
        ASSERT_TRUE(save_waiting());
        close(fd);
        EXPECT_EQ(retry_save(), SAVE_DONE);
        EXPECT_FALSE(save_waiting());
        EXPECT_EQ(head, nullptr);
        EXPECT_EQ(quit_granted, quit);
        expect_same_numbers(quit ? "quitrun" : "stoprun", 1);
        alerts.clear();
    }
    // discarded while it waits (Quit's "discard"): the wait ends, nothing is written
    ASSERT_EQ(set_protocol_name("gone"), 0);
    record();
    int fd = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    buttons[BT_RECORD]->value(0);
    headless_tick();
    ASSERT_TRUE(save_waiting());
    free_recording();
    close(fd);
    EXPECT_EQ(retry_save(), SAVE_DONE);
    EXPECT_FALSE(save_waiting());
    EXPECT_FALSE(exists_file("gone.txt"));
}

}  // namespace
