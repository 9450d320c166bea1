// The seam of the front ends, driven as a front end drives it: through the
// C face (partikum_app.h) where a web page would, the core's state read only
// to check what the seam promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/infomodel.h"
#include "app/partikum_app.h"
#include "app/resultmodel.h"
#include "batch/scratch_dir.h"
#include "measure/blocks.h"
#include "measure/measure.h"
#include "model/arith.h"
#include "model/paths.h"
#include "model/state.h"
#include "model/walls.h"

using namespace partikum;

namespace {

std::string read_all(const std::string& path) {
    std::string s;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

bool exists(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (f) std::fclose(f);
    return f != nullptr;
}

// The average of a quantity in the section that begins with `section`
// ("name = value ..." lines), NAN when it is not there.
double mean_in(const std::string& text, const std::string& section, const std::string& name) {
    const size_t at = text.find(section);
    if (at == std::string::npos) return NAN;
    const size_t line = text.find("\n" + name + " = ", at);
    if (line == std::string::npos) return NAN;
    return std::atof(text.c_str() + line + name.size() + 4);
}

class Seam : public InScratchDir {
protected:
    void SetUp() override {
        enter_scratch_dir("partikum-app");
        const char* argv[] = {"partikum", "-Z5", "-N60", "-I0"};
        ASSERT_EQ(pk_start(4, argv), 0);
    }
    void TearDown() override {
        pk_reset();
        leave_scratch_dir();
    }
    // Ticks until `frames` frames ran (a question stops them).
    void ticks(int n) {
        for (int k = 0; k < n; k++) pk_tick();
    }
    // A recording of about `blocks` blocks of 10 frames.
    void record(int blocks) {
        pk_control_set("record", 1);
        ticks(10 * blocks + 1);
    }
};

// Quit with unsaved blocks: while the question is open nothing moves (the
// time, the block in progress, the frame count of the variances), and "save
// and quit" writes one state: the statistics, the blocking analysis and the
// variances all cover the same blocks.
TEST_F(Seam, QuitQuestionStopsTheSimulationAndSavesOneState) {
    ticks(60);  // past the Monte Carlo start
    record(4);
    ASSERT_EQ(pk_recording(), 1);
    ASSERT_EQ(pk_menu("file.quit"), 0);
    ASSERT_EQ(pk_question_pending(), 1);
    EXPECT_STREQ(pk_question_id(), "quit");
    EXPECT_EQ(pk_question_buttons(), 3);
    EXPECT_STREQ(pk_question_button(pk_question_safe()), "cancel");
    const double t0 = t;
    const int frames0 = measureVar, ib0 = iblock, blocks0 = recorded_blocks();
    for (int k = 0; k < 50; k++) EXPECT_EQ(pk_tick() & (PK_TICK_QUESTION | PK_TICK_BLOCK), PK_TICK_QUESTION);
    EXPECT_EQ(t, t0);
    EXPECT_EQ(measureVar, frames0);
    EXPECT_EQ(iblock, ib0);
    EXPECT_EQ(recorded_blocks(), blocks0);

    ASSERT_EQ(pk_answer(1), 0);  // save and quit
    EXPECT_EQ(pk_question_pending(), 0);
    EXPECT_NE(pk_tick() & PK_TICK_QUIT, 0);
    const std::string p = read_all("partikum.txt");
    int blocks = 0, length = 0, points = 0;
    const size_t b = p.find(" blocks (block length=");
    ASSERT_NE(b, std::string::npos);
    ASSERT_EQ(std::sscanf(p.c_str() + p.rfind('\n', b) + 1, "%d blocks (block length=%d", &blocks, &length), 2);
    const size_t v = p.find("Variances (");
    ASSERT_NE(v, std::string::npos);
    ASSERT_EQ(std::sscanf(p.c_str() + v, "Variances (%d points", &points), 1);
    EXPECT_EQ(blocks, blocks0);
    // the frames of the variances: the recorded blocks and the one in progress
    EXPECT_GE(points, blocks * length);
    EXPECT_LE(points, (blocks + 1) * length);  // a block complete, evaluated at the next tick
    for (const char* q : {"Etot", "Epot", "Pvir"})
        EXPECT_EQ(mean_in(p, "quantity = average ± standard error", q),
                  mean_in(p, "Correlation-corrected standard errors", q))
            << q;
}

// Every question of the seam from the C face: what it asks, its safe answer
// and what each answer does.
TEST_F(Seam, EveryQuestionAnsweredThroughTheCFace) {
    ticks(60);
    // the end of a recording with one block: "Stop recording" saves
    record(1);
    pk_control_set("record", 0);
    EXPECT_NE(pk_tick() & PK_TICK_QUESTION, 0);
    EXPECT_STREQ(pk_question_id(), "not_enough_blocks");
    EXPECT_STREQ(pk_question_text(), "Not enough blocks have been recorded.");
    EXPECT_STREQ(pk_question_button(1), "Continue");
    EXPECT_EQ(pk_answer(7), 2);  // no such button: still asked
    ASSERT_EQ(pk_answer(1), 0);  // "Continue": recording again
    EXPECT_EQ(pk_control_get("record"), 1);
    ticks(20);
    // more blocks: continue, save, clear
    pk_control_set("record", 0);
    pk_tick();
    EXPECT_STREQ(pk_question_id(), "end_of_recording");
    EXPECT_EQ(std::string(pk_question_text()).find("blocks (block length="), 3u);
    EXPECT_STREQ(pk_question_button(0), "continue");
    EXPECT_STREQ(pk_question_button(1), "save (overwrite \"partikum.{txt,csv}\") and clear");
    EXPECT_STREQ(pk_question_button(2), "clear (data lost)");
    EXPECT_EQ(pk_question_safe(), 0);
    ASSERT_EQ(pk_answer(1), 0);
    EXPECT_TRUE(exists("partikum.txt"));
    EXPECT_EQ(pk_recording(), 0);
    EXPECT_EQ(pk_control_get("record"), 0);

    // the protocol name: a path to write, ".txt" cut off, a notice
    ASSERT_EQ(pk_menu("file.protocol"), 0);
    EXPECT_EQ(pk_question_kind(), 3);
    EXPECT_STREQ(pk_question_id(), "protocol_name");
    EXPECT_STREQ(pk_question_pattern(), "TEXT\t*.txt");
    EXPECT_STREQ(pk_question_default_path(), ".");
    ASSERT_EQ(pk_answer(0), 1);  // a path question takes no button
    ASSERT_EQ(pk_answer_path("lesson.txt"), 0);
    EXPECT_STREQ(pk_protocol_name(), "lesson");
    ASSERT_EQ(pk_alert_count(), 1);
    EXPECT_EQ(std::string(pk_alert_take()).rfind("The protocol name has changed!", 0), 0u);
    pk_menu("file.protocol");
    pk_answer_path("");  // cancelled: the name stays
    EXPECT_STREQ(pk_protocol_name(), "lesson");

    // save as: ".sim" added; onto an existing file "Overwrite?" (safe: No)
    ASSERT_EQ(pk_menu("file.save"), 0);
    EXPECT_STREQ(pk_question_id(), "save_as");
    pk_answer_path("conf");
    EXPECT_TRUE(exists("conf.sim"));
    const std::string before = read_all("conf.sim");
    ticks(5);
    pk_menu("file.save");
    pk_answer_path("conf.sim");
    EXPECT_STREQ(pk_question_id(), "overwrite");
    EXPECT_STREQ(pk_question_text(), "File \"conf.sim\" exists. Overwrite?");
    EXPECT_STREQ(pk_question_button(pk_question_safe()), "No");
    pk_answer(pk_question_safe());
    EXPECT_EQ(read_all("conf.sim"), before);
    pk_menu("file.save");
    pk_answer_path("conf.sim");
    pk_answer(1);  // "Yes"
    EXPECT_NE(read_all("conf.sim"), before);

    // load: a path of a file to open
    pk_command("N=80");
    ticks(2);
    ASSERT_EQ(pk_menu("file.load"), 0);
    EXPECT_EQ(pk_question_kind(), 2);
    EXPECT_STREQ(pk_question_id(), "load");
    pk_answer_path("conf.sim");
    EXPECT_EQ(pk_particle_count(), 60);

    // quit: cancel keeps everything, discard loses the blocks and quits
    record(3);
    pk_menu("file.quit");
    EXPECT_STREQ(pk_question_id(), "quit");
    pk_answer(0);
    EXPECT_EQ(pk_recording(), 1);
    EXPECT_EQ(pk_tick() & PK_TICK_QUIT, 0);
    pk_menu("file.quit");
    pk_answer(2);
    EXPECT_EQ(pk_recording(), 0);
    EXPECT_NE(pk_tick() & PK_TICK_QUIT, 0);
}

// One question at a time; the runner's answers (the safe button, a path
// cancelled) given at once.
TEST_F(Seam, OneQuestionAtATimeAndTheRunnersAnswers) {
    ticks(60);
    record(3);
    pk_menu("file.quit");
    EXPECT_EQ(pk_menu("file.protocol"), 0);  // refused while "quit" is open
    EXPECT_STREQ(pk_question_id(), "quit");
    app::answer_safely();
    EXPECT_EQ(pk_question_pending(), 0);
    EXPECT_EQ(pk_recording(), 1);  // "cancel"
    app::answer_safely_at_once();
    pk_control_set("record", 0);
    pk_tick();
    EXPECT_EQ(pk_question_pending(), 0);
    EXPECT_EQ(pk_control_get("record"), 1);  // "continue"
    pk_menu("file.save");
    EXPECT_EQ(pk_question_pending(), 0);  // cancelled at once
}

// The menu table: every entry has an action (or is the front end's own),
// unknown names are refused, the speed distribution is greyed without
// velocities; every control name has a control behind it.
TEST_F(Seam, MenuAndControlTables) {
    std::set<std::string> ids;
    int depth = 0;
    for (int k = 0; k < pk_menu_count(); k++) {
        if (pk_menu_kind(k) == 1) depth++;
        if (pk_menu_kind(k) == 2) depth--;
        if (pk_menu_kind(k) != 0) continue;
        const std::string id = pk_menu_id(k);
        EXPECT_TRUE(ids.insert(id).second) << id;
        EXPECT_NE(pk_menu_label(k)[0], 0) << id;
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(ids.size(), 75u);
    // the switch of the reproducible arithmetic, on and off again, with its check box
    EXPECT_EQ(app::menu_switch("tinker.arith"), 0);
    EXPECT_EQ(pk_menu("tinker.arith"), 0);
    EXPECT_EQ(arith, ARITH_REPRODUCIBLE);
    EXPECT_EQ(app::menu_switch("tinker.arith"), 1);
    pk_menu("tinker.arith");
    EXPECT_EQ(arith, ARITH_NATIVE);
    EXPECT_EQ(app::menu_switch("tinker.reverse"), -1);
    EXPECT_EQ(pk_menu("no.such"), 1);
    EXPECT_EQ(pk_menu("help.about"), 1);  // the front end's own
    pk_menu("method.mc_nvt");
    EXPECT_EQ(pk_menu_active("show.speed"), 0);
    EXPECT_EQ(pk_menu("show.speed"), 2);
    pk_menu("method.md_nve");
    EXPECT_EQ(pk_menu("show.speed"), 0);
    EXPECT_EQ(Show, showSpeed);

    for (int k = 0; k < pk_control_count(); k++) {
        const std::string id = pk_control_id(k);
        if (id == "reset_view" || id == "reset_graph") continue;
        EXPECT_NE(app::control(id.c_str()), nullptr) << id;
        EXPECT_LE(pk_control_min(k), pk_control_max(k)) << id;
    }
    EXPECT_EQ(pk_control_set("nothing", 1), 1);
    pk_control_set("g", 0.1);
    pk_press("g=0");
    EXPECT_EQ(pk_control_get("g"), 0);
}

// The Vicsek model lives on a torus: while it runs, a Box chosen in the
// menu holds until the next molecular-dynamics step, which makes the
// boundaries periodic again (no failure, no restart of the prepared system).
// Any other method keeps the box.
TEST_F(Seam, VicsekRunsPeriodicWhateverTheMenuSays) {
    pk_menu("prepare.vicsek");
    ticks(30);  // past its Monte Carlo start
    ASSERT_EQ(method, MD_VICSEK);
    const double t0 = t;
    pk_menu("bc.box");
    EXPECT_EQ(pk_boundary(), BC_BOX);  // only the value, until the next frame
    ticks(1);
    EXPECT_EQ(pk_boundary(), BC_PERIODIC);
    EXPECT_EQ(method, MD_VICSEK);
    EXPECT_EQ(wasMDerror, 0);
    EXPECT_GT(t, t0);  // the run went on, not started anew
    pk_menu("method.md_langevin");
    pk_menu("bc.box");
    ticks(1);
    EXPECT_EQ(pk_boundary(), BC_BOX);
}

// The exports' messages say where the files went: the real folder, or the
// place a front end names instead (the web page's folder is in memory, its
// files are downloaded), and the real folder again when that is cleared.
TEST_F(Seam, ExportMessagesNameWhereTheFilesAre) {
    ticks(60);  // no overlaps left for the LAMMPS export
    const std::string folder = folder_of("partikum-ff.csv");
    ASSERT_EQ(folder[0], '/');
    const std::string here = "in the folder\n  " + folder;
    const std::string place = "among the page's downloads\n  (File, Downloads...)";
    struct {
        const char* entry;
        std::string before, after;  // around the folder
    } cases[] = {
        {"file.export_ff", "Force field written:\n  partikum-ff.csv\n", ""},
        {"file.export_lammps",
         "LAMMPS files written:\n  partikum-lammps.data\n  partikum-lammps.table\n  partikum-lammps.in\n",
         "\nRun them there with\n  lmp -in partikum-lammps.in"},
    };
    while (pk_alert_count() > 0) pk_alert_take();
    for (const auto& c : cases) {
        for (const char* set : {static_cast<const char*>(nullptr), place.c_str(), ""}) {
            pk_set_files_place(set);
            ASSERT_EQ(pk_menu(c.entry), 0);
            ASSERT_EQ(pk_alert_count(), 1) << c.entry;
            const bool named = set && *set;
            EXPECT_EQ(pk_alert_take(), c.before + (named ? place : here) + c.after) << c.entry;
        }
    }
}

// The panels as models: the information panel's four lines, a changed
// value highlighted; the result panel's picture of a block (text lines,
// title, bars, the Maxwell-Boltzmann reference, the notice without
// velocities) as meaning and as a display list.
TEST_F(Seam, PanelModels) {
    ticks(60);
    pk_info_count();
    pk_command("T=1.5");
    ticks(1);
    const int n = pk_info_count();
    std::set<int> rows;
    bool highlighted = false;
    for (int k = 0; k < n; k++) {
        rows.insert(pk_info_row(k));
        if (std::strncmp(pk_info_text(k), "T=1.5000", 8) == 0) {
            highlighted = pk_info_highlight(k) == 1;
            EXPECT_EQ(pk_info_rgb(k), 0xD55E00u);
        }
    }
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_TRUE(highlighted);
    EXPECT_EQ(std::string(pk_info_text(1)).rfind("N=60 ", 0), 0u);

    struct row {
        const char* show;
        const char* title;
        bool bars, reference;
        const char* notice;
    };
    const row rows_[] = {
        {"show.rdf", "RDF", true, false, ""},
        {"show.vertical_profile", "Vertical density profile", true, true, ""},
        {"show.speed", "Speed distribution", true, true, ""},
        {"show.energy", "Energy", false, false, ""},
        {"show.volume", "", false, false, "Volume is not available"},
    };
    pk_menu("method.md_bussi");
    for (const row& c : rows_) {
        pk_menu(c.show);
        ticks(40);  // the history restarts over two blocks
        pk_result_update();
        const app::result_model_s& m = app::result_model(480, 250);
        ASSERT_TRUE(m.valid) << c.show;
        EXPECT_EQ(m.title, c.title) << c.show;
        EXPECT_EQ(m.bars.size(), c.bars ? 429u : 0u) << c.show;
        EXPECT_EQ(!m.reference.empty(), c.reference) << c.show;
        EXPECT_EQ(m.notice, c.notice) << c.show;
        EXPECT_EQ(m.xticks.empty(), !c.bars) << c.show;  // a distribution's axis is labelled
        EXPECT_GE(m.lines.size(), 2u) << c.show;
        EXPECT_EQ(m.lines[0].rfind("Tkin=", 0), 0u) << c.show;
        ASSERT_GT(pk_result_count(), 3) << c.show;
        bool title_drawn = !c.bars;  // the convergence graph names its quantity on the axis
        for (int k = 0; k < pk_result_count(); k++)
            if (pk_result_op(k) == app::OP_TEXT && std::string(pk_result_text(k)) == c.title) title_drawn = true;
        EXPECT_TRUE(title_drawn) << c.show;
    }
    pk_menu("method.mc_nvt");
    pk_menu("show.speed");  // greyed under Monte Carlo: the choice stays
    EXPECT_EQ(Show, showVolume);
}

// The vertical profile's reference, the ideal gas in the disks' field,
// against the laws of the ideal gas: the bins hold n particles in all; away
// from repulsive walls the density falls by exp(-g dy/T) from bin to bin
// (the barometric law), without gravity it is flat; an attractive wall
// gathers the gas above the bulk density; without walls (periodic) it is
// n/L^2 everywhere.
TEST_F(Seam, IdealGasProfileFollowsTheIdealGasLaws) {
    struct row {
        int bc;
        int walls;  // attractive walls, model/walls.h bits
        double g, T;
    };
    const row rows_[] = {
        {BC_SLIT, 0, 0.1, 0.8}, {BC_BOX, 0, -0.2, 1.5}, {BC_SLIT, 0, 0.0, 1.0},
        {BC_SLIT, WALL_Y0 | WALL_YL, 0.05, 0.5}, {BC_PERIODIC, 0, 0.0, 1.0},
    };
    const int n = 300;
    const double Lbox = 40, h = Lbox / 429;
    for (const row& c : rows_) {
        SCOPED_TRACE(testing::Message() << "bc=" << c.bc << " walls=" << c.walls << " g=" << c.g << " T=" << c.T);
        bc = c.bc;
        partikum::walls = c.walls;
        setwalls();
        gravity = c.g;
        const std::vector<double> rho = app::ideal_gas_profile(n, Lbox, c.T);
        ASSERT_EQ(rho.size(), 429u);
        double count = 0;
        for (double r : rho) count += r * Lbox * h;  // a bin's strip is L x h
        EXPECT_NEAR(count, n, 1e-9 * n);
        if (c.bc == BC_PERIODIC) {
            for (double r : rho) EXPECT_DOUBLE_EQ(r, n / (Lbox * Lbox));
            continue;
        }
        // bin k + 1 lies h lower than bin k
        int bulk = 0;
        for (int k = 0; k + 1 < 429; k++) {
            const double ylow = Lbox - (k + 2) * h, yhigh = Lbox - k * h;
            if (ylow < 8 || yhigh > Lbox - 8) continue;  // the repulsive walls' reach
            bulk++;
            if (c.walls == 0) {
                EXPECT_NEAR(rho[k + 1] / rho[k], std::exp(c.g * h / c.T), 1e-6) << k;
            }
        }
        EXPECT_GT(bulk, 250);  // 24 of the 40 units of height
        if (c.walls != 0) {
            const double wallmax = std::max(*std::max_element(rho.begin(), rho.begin() + 40),
                                            *std::max_element(rho.end() - 40, rho.end()));
            EXPECT_GT(wallmax, 2 * rho[214]);  // adsorbed at the walls
        }
    }
    EXPECT_TRUE(app::ideal_gas_profile(n, Lbox, 0).empty());
}

// The same reference against a simulated ideal gas (Metropolis, no pair
// forces, gravity 0.2 at T = 1 between the walls of a slit, 200 disks): the mean
// height of the disks, averaged per run over independent seeds, agrees
// with the curve's within four standard errors of those runs. The curve's
// height scale T/g = 5 is a sixth of the box, so a flipped or misplaced
// curve is far outside.
TEST_F(Seam, IdealGasProfileAgreesWithASimulatedIdealGas) {
    std::vector<double> means;
    double exact = 0;
    for (const char* seed : {"-Z11", "-Z12", "-Z13", "-Z14", "-Z15", "-Z16"}) {
        pk_reset();
        const char* argv[] = {"partikum", seed, "-N200", "-I0"};
        ASSERT_EQ(pk_start(4, argv), 0);
        pk_menu("ff.ig");
        pk_menu("bc.slit");
        ASSERT_EQ(pk_command("T=1,g=0.2"), 0);
        // past the prepared system's automatic switch to molecular dynamics:
        // its global thermostat does not make an ideal gas canonical (every
        // disk keeps its own energy but for the common scaling)
        ticks(300);
        pk_menu("method.mc_nvt");
        ASSERT_EQ(app::status().mauto, 0);
        ticks(300);
        double sum = 0;
        const int frames = 300;
        for (int k = 0; k < frames; k++) {
            pk_tick();
            const app::view_s w = app::view();
            double s1 = 0;
            for (int i = 0; i < w.n; i++) s1 += w.r[i].y;
            sum += s1 / w.n;
        }
        means.push_back(sum / frames);
        const app::view_s w = app::view();
        const std::vector<double> rho = app::ideal_gas_profile(w.n, w.L, 1.0);
        ASSERT_EQ(rho.size(), 429u);
        double m0 = 0, m1 = 0;
        for (int k = 0; k < 429; k++) {
            m0 += rho[k];
            m1 += rho[k] * (w.L - (k + 0.5) * w.L / 429);  // bin k's middle height
        }
        exact = m1 / m0;
    }
    double mean = 0, var = 0;
    for (double m : means) mean += m / means.size();
    for (double m : means) var += (m - mean) * (m - mean) / (means.size() - 1);
    const double se = std::sqrt(var / means.size());
    std::printf("note: mean height %.3f +- %.3f over %zu seeds, the ideal gas's %.3f\n", mean, se, means.size(),
                exact);
    EXPECT_NEAR(mean, exact, 4 * se + 1e-9) << "se " << se;
    EXPECT_LT(se, 0.2);
    EXPECT_LT(exact, 6.0);  // gathered at the bottom (y = 0), the box being ~32 high
}

}  // namespace
