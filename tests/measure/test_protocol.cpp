// The measurement protocol and the CSV files of a recording.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "cycle/frame.h"
#include "engine/methods.h"
#include "fixture.h"
#include "measure/blocks.h"
#include "measure/graphs.h"
#include "measure/measure.h"
#include "measure/protocol.h"
#include "model/outfile.h"
#include "model/paths.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "model/potentials.h"
#include "model/question.h"
#include "model/random.h"
#include "model/state.h"
#include "prepare/initcfg.h"

using namespace partikum;
using namespace partikum_test;

namespace {
std::vector<std::string> alerts, questions;
int answer = 1;
void rec_alert(const char* s) { alerts.push_back(s); }
std::string savebutton;
// Answers every question as it is asked, with `answer`, as a person at the
// window would; records its text and the "save" button.
void rec_answer() {
    const question_s& q = pending_question();
    questions.push_back(q.text);
    savebutton = q.nbuttons > 1 ? q.button[1] : "";
    answer_question(answer);
}

class Protocol : public Measure {
protected:
    void SetUp() override {
        Measure::SetUp();
        alerts.clear();
        questions.clear();
        answer = 1;
        frontend.alert = rec_alert;
        answer_at_once = rec_answer;
        N = 40;
        setss(FF_LJ, 4);
        initcfg(CFG_GAS);  // box, automatic MC -> MD start, RDF shown
        incl->value(3);    // convergence profile and distribution
        for (int k = 0; k < 15; k++) headless_tick();  // past the switch to MD (40 sweeps)
        ASSERT_EQ(method, MD_BUSSI);
    }
    // A recording of `blocks` blocks of 10 frames (the block slider at 1).
    void record(int blocks) {
        buttons[BT_RECORD]->value(1);
        for (int k = 0; k < 10 * blocks; k++) headless_tick();
        headless_tick();  // the panel evaluates the last block before the next frame
    }
    int count(const std::string& s, const std::string& what) {
        int n = 0;
        for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) n++;
        return n;
    }
};
}  // namespace

// A saved measurement: the protocol with version line, parameter block,
// walls of the box, statistics with errors, variances, the convergence
// profile and the RDF in their own CSV files, and the summary line.
TEST_F(Protocol, LayoutOfAShortRun) {
    record(6);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->n, 6);
    ASSERT_EQ(save_recording(), 0);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(measureVar, 0);
    auto txt = read_lines("partikum.txt");
    ASSERT_GT(txt.size(), 40u);
    const char* head_lines[] = {
        "PARTIKUM VERSION 09/2025",
        "",
        "=========== MEASUREMENT =========== # 1 ===========",
        "2D Lennard-Jones cutoff c=4",
        "Parameters:",
        "  N=40 number of particles",
        "  bc=Box boundary conditions",
        "  method=\"MD/NVT/Bussi CSVR\"",
    };
    for (size_t k = 0; k < sizeof head_lines / sizeof *head_lines; k++) EXPECT_EQ(txt[k], head_lines[k]) << k;
    EXPECT_EQ(txt[8].rfind("  Nf=80 degrees of freedom", 0), 0u);
    EXPECT_EQ(txt[9], "  qx,qy=1,1 kinetic pressure correction factors");
    EXPECT_EQ(txt[10].rfind("  T=3 temperature -> B=", 0), 0u);
    EXPECT_EQ(txt[11], "  P=1 pressure");
    EXPECT_EQ(txt[12], "  g=0 gravity");
    EXPECT_EQ(txt[13], "  walls:");
    EXPECT_EQ(txt[14], "    left=repulsive right=repulsive bottom=repulsive top=repulsive");
    EXPECT_EQ(txt[15], "    rho_wall=0.75 (number density of smoothed wall atoms)");
    EXPECT_EQ(txt[16].rfind("  L=", 0), 0u);
    EXPECT_EQ(txt[17].rfind("  rho=0.2  number density N/L²", 0), 0u);
    EXPECT_EQ(txt[18], "  c=4 a=1.25 b=1.4 potential cutoff and parameters");
    EXPECT_EQ(txt[19], "  tau=1 thermostat characteristic time (MD)");
    EXPECT_EQ(txt[24], "  stride=3 quantities are measured every 3rd MD step or MC sweep");
    EXPECT_EQ(txt[25], "  block=10 quantities are averaged in blocks by 10 measured points");
    EXPECT_EQ(txt[26], "");
    EXPECT_EQ(txt[27], "----------------------------------------");
    EXPECT_EQ(txt[28], " 6 blocks (block length=10, stride=3)");
    EXPECT_EQ(txt[30], "quantity = average ± standard error (relative standard error)");
    EXPECT_EQ(txt[31].rfind("Etot = ", 0), 0u);
    EXPECT_NE(txt[31].find(" ± "), std::string::npos);
    EXPECT_NE(txt[31].find(" %)"), std::string::npos);
    EXPECT_EQ(txt[32].rfind("Tkin = ", 0), 0u);
    const std::string all = read_all("partikum.txt");
    EXPECT_NE(all.find("MSDx = "), std::string::npos);
    EXPECT_NE(all.find(" (last time)\n"), std::string::npos);
    EXPECT_NE(all.find("P(left_wall) = "), std::string::npos);
    EXPECT_NE(all.find("\nVariances (61 points, stride=3)\n"), std::string::npos);
    EXPECT_NE(all.find("\nVar(V) = "), std::string::npos);
    EXPECT_NE(all.find("\nVar(Ekin) = "), std::string::npos);
    EXPECT_EQ(all.find("Convergence profile"), std::string::npos);  // it went to its CSV file

    auto csv = read_lines("partikum.csv");
    ASSERT_EQ(csv.size(), 2u);
    auto hdr = split(csv[0], ',');
    auto row = split(csv[1], ',');
    EXPECT_EQ(hdr[0], "#");
    // the momentum, then the heat capacities appended after it, each with its error
    ASSERT_GE(hdr.size(), 6u);
    EXPECT_EQ(hdr[hdr.size() - 6], "momentum");
    EXPECT_EQ(hdr[hdr.size() - 4], "Cv/N");
    EXPECT_EQ(hdr[hdr.size() - 2], "Cp/N");
    EXPECT_EQ(hdr.back(), "err");
    EXPECT_EQ(row.size(), hdr.size());  // every value and its error named
    {  // Bussi samples the canonical ensemble, but 61 frames are far too few for
        // its fluctuations: the protocol says so and the columns hold no value
        const size_t k = hdr.size() - 4;
        EXPECT_NE(all.find("\nCv/N: recording too short (61 frames"), std::string::npos);
        EXPECT_EQ(all.find("\nCv/N = "), std::string::npos);
        EXPECT_EQ(row[k], "n.a.");
        EXPECT_EQ(row[k + 1], "n.a.");
        EXPECT_EQ(row[k + 2], "n.a.");
        EXPECT_EQ(row[k + 3], "n.a.");
    }
    EXPECT_EQ(row[0], "1");
    EXPECT_EQ(row[1], "40");
    EXPECT_EQ(row[2], "0");
    EXPECT_EQ(row[3], "\"MD/NVT/Bussi CSVR\"");
    for (size_t k = 0; k < hdr.size(); k++) {
        if (hdr[k] == "enthalpy") {
            EXPECT_EQ(row[k], "n.a.");  // an NVT run has no recorded enthalpy
            EXPECT_EQ(row[k + 1], "n.a.");
        }
        if (hdr[k] == "Etot") {
            EXPECT_NE(row[k + 1], "n.a.");
        }
    }
    EXPECT_EQ(row.back(), "n.a.");

    auto cp = read_lines("partikum-CP1.csv");
    ASSERT_EQ(cp.size(), 7u);
    EXPECT_EQ(cp[0].rfind("#t,Etot,Tkin,Epot,V,Z,Pvir,Pxx,Pyy,γ,MSDx,MSDy,P(right_wall),P(left_wall),"
                          "P(bottom_wall),P(top_wall)", 0),
              0u)
        << cp[0];
    for (size_t k = 1; k < cp.size(); k++) {
        EXPECT_EQ(split(cp[k], ',').size(), split(cp[0], ',').size()) << k;
        EXPECT_NE(cp[k].back(), ',');
    }

    auto rdf = read_lines("partikum-RDF1.csv");
    ASSERT_EQ(rdf.size(), 430u);
    EXPECT_EQ(rdf[0], "#r,RDF,cumul");
    EXPECT_EQ(split(rdf[1], ',').size(), 3u);
    EXPECT_EQ(split(rdf[1], ',')[0], "0.01");
}

// The same seed gives byte-identical files; a second measurement under the
// same name is appended and numbered 2.
TEST_F(Protocol, DeterministicAndAppended) {
    record(3);
    ASSERT_EQ(save_recording(), 0);
    const std::string first = read_all("partikum.txt");
    const std::string firstcsv = read_all("partikum.csv");
    const std::string firstcp = read_all("partikum-CP1.csv");

    // the same run again from scratch in another directory
    ASSERT_EQ(mkdir("again", 0755), 0);
    ASSERT_EQ(chdir("again"), 0);
    reset_state();
    rndinit(0, 12345);
    frontend.alert = rec_alert;
    answer_at_once = rec_answer;
    N = 40;
    setss(FF_LJ, 4);
    initcfg(CFG_GAS);
    incl->value(3);
    for (int k = 0; k < 15; k++) headless_tick();
    record(3);
    ASSERT_EQ(save_recording(), 0);
    EXPECT_EQ(read_all("partikum.txt"), first);
    EXPECT_EQ(read_all("partikum.csv"), firstcsv);
    EXPECT_EQ(read_all("partikum-CP1.csv"), firstcp);

    buttons[BT_RECORD]->value(0);
    headless_tick();
    record(2);
    ASSERT_EQ(save_recording(), 0);
    const std::string both = read_all("partikum.txt");
    EXPECT_EQ(both.compare(0, first.size(), first), 0);
    EXPECT_EQ(count(both, "PARTIKUM VERSION"), 1);
    EXPECT_NE(both.find("=========== MEASUREMENT =========== # 2 ==========="), std::string::npos);
    auto csv = read_lines("partikum.csv");
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_EQ(csv[2].substr(0, 2), "2,");
    EXPECT_TRUE(exists("partikum-CP2.csv"));
    EXPECT_TRUE(exists("partikum-RDF2.csv"));
    ASSERT_EQ(chdir(".."), 0);
}

// Stopping after one block: the question "Not enough blocks have been
// recorded."; stopping saves quantities without standard errors.
TEST_F(Protocol, OneBlock) {
    record(1);
    ASSERT_EQ(head->n, 1);
    buttons[BT_RECORD]->value(0);
    answer = 0;  // "Stop recording"
    tick_before_flush();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Not enough blocks have been recorded.");
    EXPECT_EQ(buttons[BT_RECORD]->value(), 0);
    EXPECT_EQ(head, nullptr);
    const std::string all = read_all("partikum.txt");
    EXPECT_NE(all.find(" 1 blocks (block length=10"), std::string::npos);
    EXPECT_EQ(all.find("±"), all.find("quantity = average ± standard error") + 19);
    EXPECT_EQ(count(all, "±"), 1);
}

// The dialog's "continue" keeps everything and switches the button back on.
TEST_F(Protocol, ContinueKeepsRecording) {
    record(2);
    buttons[BT_RECORD]->value(0);
    answer = 0;  // "continue"
    tick_before_flush();
    EXPECT_EQ(buttons[BT_RECORD]->value(), 1);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->n, 2);
    EXPECT_NE(questions[0].find("2 blocks"), std::string::npos);
    EXPECT_FALSE(exists("partikum.txt"));
    answer = 2;  // "clear (data lost)"
    buttons[BT_RECORD]->value(0);
    tick_before_flush();
    EXPECT_EQ(head, nullptr);
    EXPECT_FALSE(exists("partikum.txt"));
}

// Quitting: with nothing recorded the program may end without a question;
// with unsaved blocks "cancel" (the answer of Escape) keeps them and the
// program, "save ... and quit" writes the protocol, "discard" loses them.
TEST_F(Protocol, QuitAsksWhileBlocksAreUnsaved) {
    static int quits = 0;
    quits = 0;
    auto quit = [] { quits++; };
    EXPECT_EQ(quit_recording(quit), 1);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(questions.empty());
    record(2);
    answer = 0;  // "cancel"
    EXPECT_EQ(quit_recording(quit), 0);
    EXPECT_EQ(quits, 1);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].rfind("The recording holds 2 unsaved blocks.\n\n", 0), 0u) << questions[0];
    EXPECT_EQ(savebutton, "save (overwrite \"partikum.{txt,csv}\") and quit");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->n, 2);
    EXPECT_FALSE(exists("partikum.txt"));
    answer = 2;  // "discard (data lost) and quit"
    quit_recording(quit);
    EXPECT_EQ(quits, 2);
    EXPECT_EQ(head, nullptr);
    EXPECT_FALSE(exists("partikum.txt"));
    record(2);
    answer = 1;  // "save ... and quit"
    quit_recording(quit);
    EXPECT_EQ(quits, 3);
    EXPECT_EQ(head, nullptr);
    EXPECT_NE(read_all("partikum.txt").find("=========== MEASUREMENT =========== # 1 ==========="),
              std::string::npos);
}

// Comma mode: ";" between fields, "," in numbers, headers split by ";" as
// well; the parameter block and statistics get decimal commas, the
// variances do not.
TEST_F(Protocol, CommaMode) {
    buttons[BT_COMMA]->value(1);
    record(3);
    ASSERT_EQ(save_recording(), 0);
    auto csv = read_lines("partikum.csv");
    ASSERT_EQ(csv.size(), 2u);
    EXPECT_EQ(csv[0].rfind("#;N;bc;method;T;P;g;walls;rho_wall;L;rho;c;a;b;tau;qtau;dt|d;dV;speed.stride;", 0), 0u);
    EXPECT_EQ(csv[0].find(','), std::string::npos);
    auto row = split(csv[1], ';');
    EXPECT_EQ(row.size(), split(csv[0], ';').size());
    EXPECT_EQ(row[3], "\"MD/NVT/Bussi CSVR\"");
    EXPECT_EQ(row[8], "0,75");  // rho_wall
    for (size_t k = 4; k < row.size(); k++) {
        if (row[k] != "n.a.") {
            EXPECT_EQ(row[k].find('.'), std::string::npos) << k << " " << row[k];
        }
    }
    const std::string all = read_all("partikum.txt");
    EXPECT_NE(all.find("  rho=0,2  number density"), std::string::npos);
    EXPECT_NE(all.find("    rho_wall=0,75 ("), std::string::npos);
    size_t var = all.find("Var(V) = ");
    ASSERT_NE(var, std::string::npos);
    EXPECT_EQ(all.find(',', var), std::string::npos);  // the variance lines keep "."
    auto cp = read_lines("partikum-CP1.csv");
    EXPECT_EQ(cp[0].rfind("#t;Etot;", 0), 0u);
    EXPECT_EQ(split(cp[1], ';').size(), split(cp[0], ';').size());
    auto rdf = read_lines("partikum-RDF1.csv");
    EXPECT_EQ(rdf[0], "#r;RDF;cumul");
    EXPECT_EQ(rdf[1].rfind("0,01;", 0), 0u);
}

// Quantities that a method does not have give "n.a." in both fields: a Monte
// Carlo run has no "Tkin", a periodic box no wall pressures.
TEST_F(Protocol, MissingQuantitiesNotAvailable) {
    bc = BC_PERIODIC;
    MCreset(MC_NVT);
    mauto = 0;  // stay with Monte Carlo
    put_data();
    record(3);
    ASSERT_EQ(save_recording(), 0);
    auto csv = read_lines("partikum.csv");
    auto hdr = split(csv[0], ',');
    auto row = split(csv[1], ',');
    auto col = [&hdr](const char* name) {
        for (size_t k = 0; k < hdr.size(); k++)
            if (hdr[k] == name) return k;
        return hdr.size();
    };
    EXPECT_EQ(row[3], "\"MC/NVT/Metropolis\"");
    EXPECT_EQ(row[col("Tkin")], "n.a.");
    EXPECT_EQ(row[col("Tkin") + 1], "n.a.");
    EXPECT_EQ(row[col("P(left_wall)")], "n.a.");
    EXPECT_NE(row[col("Epot")], "n.a.");
    EXPECT_EQ(read_all("partikum.txt").find("walls: not present (rho_wall=0.75)") != std::string::npos, true);
    EXPECT_NE(read_all("partikum.txt").find("\nVar(Tbag) = "), std::string::npos);
}

// A method switch during the recording adds a quantity in front of the
// registry; the block count (and the divisor of the recorded RDF) is still
// the number of blocks that were recorded. The profile, here in its text
// form, keeps every column under its letter: "Tkin" (A) is empty in the
// Monte Carlo lines, "Tbag" in the MD lines, and "Epot" holds the energies.
TEST_F(Protocol, BlockCountSurvivesMethodSwitch) {
    buttons[BT_CSV]->value(0);
    MCreset(MC_NVT);
    record(2);
    MDreset(MD_BUSSI);
    record(2);
    ASSERT_STRNE(head->name, "Etot");  // "Tkin" came in front
    EXPECT_EQ(recorded_blocks(), 4);
    ASSERT_EQ(save_recording(), 0);
    const std::string all = read_all("partikum.txt");
    EXPECT_NE(all.find(" 4 blocks (block length=10"), std::string::npos);
    size_t h = all.find("\ntime\tA=Tkin\tB=Etot\tC=Tbag\tD=Epot\t");
    ASSERT_NE(h, std::string::npos) << all;
    auto header = split(all.substr(h + 1, all.find('\n', h + 1) - h - 1), '\t');
    int lines = 0;
    for (size_t p = all.find('\n', h + 1); lines < 4; lines++) {
        size_t e = all.find('\n', p + 1);
        auto f = split(all.substr(p + 1, e - p - 1), '\t');
        ASSERT_EQ(f.size(), header.size()) << lines;
        EXPECT_EQ(f.back(), "CP1");
        EXPECT_EQ(f[1].empty(), lines < 2) << lines;  // Tkin
        EXPECT_EQ(f[3].empty(), lines >= 2) << lines;  // Tbag
        EXPECT_LT(std::atof(f[4].c_str()), 0) << lines;  // Epot: attraction wins at rho = 0.2
        p = e;
    }
}

// Pressing record starts with an empty block: the first recorded block holds
// only frames after the start, as long as every later one (the frames of the
// block in progress came before the recording).
TEST_F(Protocol, RecordingStartsWithAnEmptyBlock) {
    ASSERT_GT(iblock, 0);  // the set-up left a block half full
    record(2);
    ASSERT_NE(CPhead, nullptr);
    ASSERT_NE(CPhead->next, nullptr);
    const double t1 = CPhead->t, t2 = CPhead->next->t;
    EXPECT_NEAR(t1, t2 - t1, 1e-9 * t2);
    EXPECT_NEAR(t1, 10 * speed.stride * dt, 1e-9 * t1);
    EXPECT_EQ(measureVar, 21);  // the frames since the start: 2 blocks and the evaluating tick
}

// A protocol that cannot be written loses nothing: the message (which file,
// in which folder, why, that the recording is held and what to do), the
// recording goes on, and a save under another name holds every block.
TEST_F(Protocol, UnwritableProtocolKeepsRecording) {
    record(2);
    ASSERT_EQ(set_protocol_name("no-such-dir/run.txt"), 0);
    EXPECT_STREQ(files.name, "no-such-dir/run");
    buttons[BT_RECORD]->value(0);
    answer = 1;  // save
    tick_before_flush();
    ASSERT_FALSE(alerts.empty());
    const std::string& said = alerts.back();
    EXPECT_EQ(said.rfind("cannot write the protocol\n", 0), 0u) << said;
    for (const std::string& part : {std::string("\"run.txt\": ") + std::strerror(ENOENT) + "\n",
                                    "in the folder " + folder_of("no-such-dir/run.txt") + "\n", std::string("still held"),
                                    std::string("another name"), std::string("stop the recording again")})
        EXPECT_NE(said.find(part), std::string::npos) << part << " not in: " << said;
    EXPECT_NE(folder_of("no-such-dir/run.txt").find("/no-such-dir"), std::string::npos);
    EXPECT_EQ(buttons[BT_RECORD]->value(), 1);  // still recording
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->n, 2);
    EXPECT_EQ(files.num, 0);
    EXPECT_EQ(save_recording(), 1);  // the runner's save fails the same way
    for (int k = 0; k < 10; k++) headless_tick();
    headless_tick();
    EXPECT_EQ(head->n, 3);
    ASSERT_EQ(set_protocol_name("good"), 0);
    ASSERT_EQ(save_recording(), 0);
    EXPECT_NE(read_all("good.txt").find(" 3 blocks (block length=10"), std::string::npos);
    EXPECT_EQ(read_lines("good-CP1.csv").size(), 4u);
}

// A summary CSV that cannot be opened: the message, and the distribution
// table goes into the protocol in its text form (KEY RDF1); the convergence
// profile still has its own CSV file. A convergence-profile CSV that cannot
// be opened falls back to the text form (KEY CP1).
TEST_F(Protocol, UnwritableCsvFallsBackToText) {
    ASSERT_EQ(mkdir("partikum.csv", 0755), 0);  // a directory cannot be opened as a file
    record(2);
    ASSERT_EQ(save_recording(), 0);
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts[0], "cannot write the summary files.csv file");
    auto txt = read_lines("partikum.txt");
    const std::string all = read_all("partikum.txt");
    EXPECT_EQ(all.find("Convergence profile"), std::string::npos);
    EXPECT_EQ(read_lines("partikum-CP1.csv").size(), 3u);
    EXPECT_NE(all.find("Radial distribution function\n------------------------------\nr\tg(r)\tN(r)\tKEY\n"),
              std::string::npos);
    EXPECT_EQ(count(all, "\tRDF1\n"), 429);
    EXPECT_FALSE(exists("partikum-RDF1.csv"));

    ASSERT_EQ(set_protocol_name("second"), 0);
    ASSERT_EQ(mkdir("second-CP1.csv", 0755), 0);
    alerts.clear();
    buttons[BT_RECORD]->value(0);
    headless_tick();
    record(2);
    ASSERT_EQ(save_recording(), 0);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "cannot write to CSV file (will use TXT)");
    const std::string s = read_all("second.txt");
    EXPECT_NE(s.find("\n----------------------------------------------------\n"
                     "Convergence profile (time development of quantities)\n"
                     "----------------------------------------------------\n"
                     "time\tA=Etot\tB=Tkin\tC=Epot\tD=V\t"),
              std::string::npos);
    EXPECT_EQ(count(s, "\tCP1\n"), 2);
    EXPECT_NE(s.find("\tCP1\n\n"), std::string::npos);  // one more empty line after the table
    EXPECT_EQ(count(s, "\tRDF1\n"), 0);  // the RDF had its own file
    EXPECT_TRUE(exists("second-RDF1.csv"));
    EXPECT_EQ(read_lines("second.csv").size(), 2u);
}

// Protocol names: ".txt" is cut off, other extensions stay; a name over 243
// bytes is refused and the old one kept; long names give buttons without the
// name.
TEST_F(Protocol, ProtocolNames) {
    EXPECT_EQ(set_protocol_name("dir.v1/run.dat"), 0);
    EXPECT_STREQ(files.name, "dir.v1/run.dat");
    EXPECT_EQ(set_protocol_name("dir.v1/run"), 0);
    EXPECT_STREQ(files.name, "dir.v1/run");
    EXPECT_EQ(set_protocol_name("exp.txt"), 0);
    EXPECT_STREQ(files.name, "exp");
    // the longest name leaves room for the longest suffix ("-lammps.table",
    // "-CRDP<k>.csv") within a file name of 255 bytes; ".txt" does not count
    std::string longname(PROTOCOL_NAME_MAX + 1, 'x');
    EXPECT_EQ(set_protocol_name(longname.c_str()), 1);
    EXPECT_EQ(alerts.back(), "filename too long");
    EXPECT_STREQ(files.name, "exp");
    EXPECT_EQ(set_protocol_name((std::string(PROTOCOL_NAME_MAX, 'z') + ".txt").c_str()), 0);
    std::string ok(PROTOCOL_NAME_MAX, 'y');
    EXPECT_EQ(set_protocol_name(ok.c_str()), 0);
    record(2);
    buttons[BT_RECORD]->value(0);
    answer = 1;
    tick_before_flush();
    EXPECT_EQ(savebutton, "save (overwrite protocol) and clear");
    EXPECT_TRUE(exists(ok + ".txt"));
    EXPECT_TRUE(exists(ok + "-RDF1.csv"));
    ASSERT_EQ(set_protocol_name("short"), 0);
    buttons[BT_RECORD]->value(1);
    record(2);
    buttons[BT_RECORD]->value(0);
    tick_before_flush();
    EXPECT_EQ(savebutton, "save (overwrite \"short.{txt,csv}\") and clear");
    buttons[BT_RECORD]->value(1);
    record(2);
    buttons[BT_RECORD]->value(0);
    tick_before_flush();
    EXPECT_EQ(savebutton, "append to \"short.{txt,csv}\" and clear");
}
