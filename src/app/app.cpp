// The seam of every front end (see app.h): thin calls into the core.
#include "app/app.h"
#include "app/infomodel.h"
#include "app/resultmodel.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "cycle/frame.h"
#include "engine/linkcell.h"
#include "engine/mccells.h"
#include "engine/methods.h"
#include "engine/threads.h"
#include "engine/verlet.h"
#include "io/checkpoint.h"
#include "io/command.h"
#include "io/lammps.h"
#include "io/manual.h"
#include "io/reset.h"
#include "io/simfile.h"
#include "io/version.h"
#include "partikum_version.h"
#include "measure/blocks.h"
#include "measure/graphs.h"
#include "measure/measure.h"
#include "measure/protocol.h"
#include "model/arith.h"
#include "model/defaults.h"
#include "model/frontend.h"
#include "model/paths.h"
#include "model/potentials.h"
#include "model/random.h"
#include "model/speed.h"
#include "model/virial.h"
#include "model/walls.h"
#include "prepare/colors.h"
#include "prepare/hands.h"

namespace partikum::app {

void reset_menu_state();  // menu_table.cpp

// ---- start ------------------------------------------------------------------

int help_or_version(int argc, char** argv, const char* program, void (*usage)(FILE* out)) {
    return partikum::help_or_version(argc, argv, program, usage);
}
void print_usage(FILE* out, double delay) { partikum::print_usage(out, delay); }
void print_help_version_options(FILE* out) { partikum::print_help_version_options(out); }
int parse_options(int argc, char** argv, startup_s& s, FILE* err) {
    return partikum::parse_options(argc, argv, s, err);
}
std::string file_extension(const std::string& name) { return partikum::file_extension(name); }

void apply_options(const startup_s& s) { partikum::apply_options(s); }
int start_configuration(const startup_s& s, std::string* refused) {
    return partikum::start_configuration(s, refused);
}
int start_headless(const startup_s& s, std::string* refused) { return partikum::start_headless(s, refused); }
int resume_headless(const startup_s& s, const char* path, std::string* why, std::string* refused) {
    partikum::apply_options(s);
    if (read_checkpoint(path, why) != 0) return -1;
    if (!s.protocol.empty()) partikum::set_protocol_name(s.protocol.c_str());
    // commands change the continued run as typed into its "cmd:" field; the
    // force field is set up again only when they may have changed it
    if (s.have_commands) {
        if (run_commands(s.commands.c_str(), refused) > 0) return START_BAD_OPTION;
        setss(ss.ff, ss.c);
    }
    return START_OK;
}

int write_checkpoint(const char* path, std::string* why) { return partikum::write_checkpoint(path, why); }

void set_clamp_reporter(void (*report)(const char*)) { on_clamp = report; }

void allow_large_systems() { Nlimit = NCAP; }
void set_threads(int k) { partikum::set_threads(k); }
int threads_max() { return THREADS_MAX; }

void reset() {
    reset_state();
    reset_menu_state();
    reset_info_state();
    reset_result_state();
}

void set_arithmetic(bool reproducible, bool vector_loops) {
    arith = reproducible ? ARITH_REPRODUCIBLE : ARITH_NATIVE;
    verlet_wide(vector_loops);
    linkcell_wide(vector_loops);
    mcgrid_wide(vector_loops);
}

std::vector<std::string> manual_places() { return manual_candidates(); }
std::vector<std::string> icon_places() { return icon_candidates(); }
std::string missing_manual(const std::vector<std::string>& tried, const char* source) {
    return missing_manual_message(tried, source);
}

const char* version() { return PARTIKUM_VERSION; }

const char* title() { return "PARTIKUM 09/2025"; }

// The About box: what the program is, its licence line (as --version gives
// it), where the manual is.
const char* about_text() {
    static const std::string text = std::string(
                                        "PARTIKUM 09/2025\n"
                                        "\n"
                                        "Statistical mechanics of two-dimensional disks, live:\n"
                                        "Monte Carlo and molecular dynamics with thermostats and barostats,\n"
                                        "prepared systems from a gas to crystals with defects,\n"
                                        "and measurements with block averages and standard errors.\n"
                                        "\n"
                                        "Written for teaching in the lab class of statistical mechanics.\n") +
                                    LICENCE_LINE +
                                    "\n"
                                    "The manual: Help, Manual, or partikum.html in share/partikum/\n"
                                    "next to the program's folder (any web browser shows it).\n"
                                    "\n"
                                    "Thanks to the students and teaching assistants whose questions\n"
                                    "and bug reports shaped it.";
    return text.c_str();
}

// ---- the tick ---------------------------------------------------------------

namespace {
bool evaluated = false;  // a block was evaluated in this tick
}  // namespace

void tick_begin() {
    evaluated = false;
    tick_before_flush();
}

bool evaluate() {
    const bool e = evaluate_block() != 0;
    evaluated = evaluated || e;
    return e;
}

void frame() { partikum::frame(); }

tick_s tick_end() {
    tick_s t;
    t.next = tick_after_flush();
    t.block = evaluated;
    t.question = question_pending();
    t.waiting = partikum::save_waiting();
    t.quit = quit_requested();
    t.stopped = stopped();
    return t;
}

tick_s tick() {
    tick_begin();
    evaluate();
    frame();
    return tick_end();
}

bool stopped() { return core_stopped(); }
int stop_status() { return core_stop_status(); }
const char* stop_text() { return core_stop_text(); }

void run_frames(long equilibrate, long frames, bool record, void (*on_block)(void*), void* user) {
    run_equilibrated(equilibrate, frames, record, on_block, user);
}

namespace {
// What snprintf formats, whole however long (an energy of 1e300 takes 300
// characters in fixed-point form).
template <class F> std::string whole(F format) {
    char small[160];
    const int n = format(small, static_cast<int>(sizeof small));
    if (n < 0) return "";
    if (static_cast<size_t>(n) < sizeof small) return small;
    std::vector<char> line(static_cast<size_t>(n) + 1);
    format(line.data(), n + 1);
    return line.data();
}
}  // namespace

std::string block_line() { return whole(partikum::block_line); }
std::string block_header() { return whole(partikum::block_header); }
double now() { return mytime(); }

// ---- commands ---------------------------------------------------------------

int command(const char* text) { return text ? run_commands(text) : 1; }
void command_field() { cb_cmd(); }
const char* printline() { return printcmd; }

// ---- controls ---------------------------------------------------------------

namespace {

struct control_row_s {
    control_info_s info;
    Control** where;
};

Control* none = nullptr;

const std::vector<control_row_s>& rows() {
    static const std::vector<control_row_s> table = {
        {{"T", CONTROL_SLIDER, std::log(0.1), std::log(5.0)}, &sliders[SL_T]},
        {{"tau", CONTROL_SLIDER, std::log(0.1), std::log(10.0)}, &sliders[SL_TAU]},
        {{"d", CONTROL_SLIDER, -1, 0}, &sliders[SL_D]},
        {{"g", CONTROL_SLIDER, -0.2, 0.2}, &sliders[SL_G]},
        {{"c", CONTROL_SLIDER, 2, 6}, &sliders[SL_C]},
        {{"rho", CONTROL_SLIDER, std::log(0.01), std::log(1.13)}, &sliders[SL_RHO]},
        {{"P", CONTROL_SLIDER, 0.001, 2}, &sliders[SL_P]},
        {{"N", CONTROL_SLIDER, std::cbrt(2.0), 10}, &sliders[SL_N]},
        {{"speed", CONTROL_SLIDER, -5, 11.5}, &sliders[SL_SPEED]},
        {{"block", CONTROL_SLIDER, 0, 2}, &sliders[SL_BLOCK]},
        {{"left", CONTROL_LIGHT, 0, 1}, &buttons[BT_LEFT]},
        {{"top", CONTROL_LIGHT, 0, 1}, &buttons[BT_TOP]},
        {{"right", CONTROL_LIGHT, 0, 1}, &buttons[BT_RIGHT]},
        {{"bottom", CONTROL_LIGHT, 0, 1}, &buttons[BT_BOTTOM]},
        {{"shift_up", CONTROL_PUSH, 0, 0}, &buttons[BT_SHIFT_UP]},
        {{"shift_down", CONTROL_PUSH, 0, 0}, &buttons[BT_SHIFT_DOWN]},
        {{"shift_left", CONTROL_PUSH, 0, 0}, &buttons[BT_SHIFT_LEFT]},
        {{"shift_right", CONTROL_PUSH, 0, 0}, &buttons[BT_SHIFT_RIGHT]},
        {{"invert", CONTROL_PUSH, 0, 0}, &buttons[BT_INVERT]},
        {{"record", CONTROL_LIGHT, 0, 1}, &buttons[BT_RECORD]},
        {{"csv", CONTROL_LIGHT, 0, 1}, &buttons[BT_CSV]},
        {{"comma", CONTROL_LIGHT, 0, 1}, &buttons[BT_COMMA]},
        {{"cmd", CONTROL_INPUT, 0, 0}, &buttons[BT_CMD]},
        {{"N+", CONTROL_PUSH, 0, 0}, &Parms[PA_NPLUS]},
        {{"N-", CONTROL_PUSH, 0, 0}, &Parms[PA_NMINUS]},
        {{"g=0", CONTROL_PUSH, 0, 0}, &Parms[PA_GZERO]},
        {{"reset_view", CONTROL_PUSH, 0, 0}, &none},
        {{"reset_graph", CONTROL_PUSH, 0, 0}, &none},
        {{"molsize", CONTROL_CHOICE, 0, 3}, &molsize},
        {{"drawmode", CONTROL_CHOICE, 0, 3}, &drawmode},
        {{"colormode", CONTROL_CHOICE, 0, 6}, &colormode},
        {{"incl", CONTROL_CHOICE, 0, 3}, &incl},
        {{"run", CONTROL_LIGHT, 0, 1}, &partikum::run},
        {{"setd", CONTROL_LIGHT, 0, 1}, &setd},
    };
    return table;
}

const control_row_s* find(const char* id) {
    if (!id) return nullptr;
    for (const control_row_s& r : rows())
        if (std::strcmp(r.info.id, id) == 0) return &r;
    return nullptr;
}

// Periodic shift of every coordinate selected by `pick` by `step`, with one
// wrap back into [0, L).
void shift(double vector::*pick, double step) {
    for (int i = 0; i < N; i++) {
        double& q = r[i].*pick;
        q += step;
        if (step > 0 && q >= L) q -= L;
        if (step < 0 && q < 0) q += L;
    }
}

}  // namespace

const std::vector<control_info_s>& control_table() {
    static const std::vector<control_info_s> infos = [] {
        std::vector<control_info_s> v;
        for (const control_row_s& r : rows()) v.push_back(r.info);
        return v;
    }();
    return infos;
}

// By the slot in the table, not by the control in it: the same before the
// controls exist and after a front end binds its widgets.
const char* button_id(int k) {
    if (k < 0 || k >= NBUTTONS) return nullptr;
    for (const control_row_s& r : rows())
        if (r.where == &buttons[k]) return r.info.id;
    return nullptr;
}

int button_index(const char* id) {
    const control_row_s* r = find(id);
    for (int k = 0; r && k < NBUTTONS; k++)
        if (r->where == &buttons[k]) return k;
    return -1;
}

Control* control(const char* id) {
    const control_row_s* r = find(id);
    return r ? *r->where : nullptr;
}

int bind(const char* id, Control* c) {
    const control_row_s* r = find(id);
    if (!r || r->where == &none) return 1;
    *r->where = c;
    return 0;
}

double initial_value(const char* id) {
    const std::string k = id ? id : "";
    if (k == "d") return -0.5;
    if (k == "rho") return xlog(L2rho(L));
    if (k == "P") return P;
    if (k == "speed") return defaults::speed;
    if (k == "block") return defaults::block_slider;
    if (k == "csv" || k == "run" || k == "setd") return 1;
    return 0;
}

const control_info_s* control_info(const char* id) {
    const control_row_s* r = find(id);
    return r ? &r->info : nullptr;
}

void speed_from_slider() { slider2speed(sliders[SL_SPEED]->value()); }
double timer_period() { return speed.timer; }

double control_value(const char* id) {
    Control* c = control(id);
    return c ? c->value() : 0;
}

int set_control(const char* id, double v) {
    Control* c = control(id);
    if (!c) return 1;
    c->value(v);
    return 0;
}

bool control_visible(const char* id) {
    Control* c = control(id);
    return c && c->visible();
}

int press(const char* id) {
    if (!id) return 1;
    const std::string k = id;
    if (k == "N+") {
        // one particle more (or fewer) at the next frame: the slider holds N^(1/3)
        const double v = sliders[SL_N]->value();
        sliders[SL_N]->value(xcbrt(static_cast<int>(v * v * v + 1.5)));
    } else if (k == "N-") {
        const double v = sliders[SL_N]->value();
        sliders[SL_N]->value(xcbrt(static_cast<int>(v * v * v - 0.5)));
    } else if (k == "g=0") {
        sliders[SL_G]->value(0);
    } else if (k == "shift_down") {
        // down and right by L/8, up and left by L/13: two different steps,
        // so that repeated shifts reach new positions; velocities stay
        shift(&vector::y, L / 8);
    } else if (k == "shift_up") {
        shift(&vector::y, -L / 13);
    } else if (k == "shift_right") {
        shift(&vector::x, L / 8);
    } else if (k == "shift_left") {
        shift(&vector::x, -L / 13);
    } else if (k == "invert") {
        cb_invertwalls();
    } else if (k == "reset_view") {  // Movie, Black, Real
        drawmode->value(0);
        colormode->value(0);
        molsize->value(0);
    } else if (k == "reset_graph") {
        lastShow = 11;  // "no graph" as the previous choice: the next block restarts the history
    } else {
        return 1;
    }
    return 0;
}

void method_entry(int k) { method_callback(k)(nullptr, nullptr); }
int methods() { return NMETHODS; }
void set_walls(int mask) { walls_to_buttons(mask); }
int walls() { return walls_from_buttons(); }
void set_comma(bool on) {
    buttons[BT_COMMA]->value(on ? 1 : 0);
    files.sep = on ? ';' : ',';  // also for a force-field table written without a recording
}

// ---- painting ---------------------------------------------------------------

view_s view() {
    view_s w;
    w.n = N;
    w.r = r;
    w.colour = molcol;
    w.pinned = pinned;
    w.npinned = npinned;
    w.L = L;
    w.bc = bc;
    auto look = [](pairfn uw) { return uw == uwalla ? WALL_ATTRACTIVE : WALL_REPULSIVE; };
    w.wall[0] = bc == BC_BOX ? look(uwallx) : WALL_NONE;
    w.wall[1] = bc == BC_BOX ? look(uwallxL) : WALL_NONE;
    w.wall[2] = bc != BC_PERIODIC ? look(uwally) : WALL_NONE;
    w.wall[3] = bc != BC_PERIODIC ? look(uwallyL) : WALL_NONE;
    w.errmessage = errmessage;
    w.disk_style = circle[0];
    w.trace = trace;
    return w;
}

void colour_action() {
    circle[1] = circle[0];  // one cost for every method now: no cheaper one at maximum speed
    apply_colormode();
}

double random01() { return rnd(); }

const char* banner_line(int e, int k) {
    switch (e) {
        case 0: return nullptr;
        case 1: return k == 0 ? "Molecular Dynamics failed!" : "Switching temporarily to Monte Carlo\u2026";
        case 3: return k == 0 ? "Cannot follow periodic b.c.!" : "MSD turned off for now\u2026";
        default: return k == 0 ? "Too low density in NPT ensemble!" : "Switching to Metropolis MC\u2026";
    }
}

void banner_shown() { wasMDerror = errmessage == 1 ? 1 : 0; }

bool running() { return partikum::run->value() != 0; }
bool max_speed() { return speed.maxspeed; }
double frame_rate() { return speed.fps; }
int debug_level() { return debug; }

// ---- the hand ---------------------------------------------------------------

int disk_at(double x, double y, double reach) { return partikum::disk_at(x, y, reach); }
void grab(int i) { hand_grab(i); }
void move_hand(double x, double y) { hand_move(x, y); }
void release() { hand_release(); }
int held() { return hand_held(); }
void toggle_pin(int i) { partikum::toggle_pin(i); }

// ---- recording and files ----------------------------------------------------

bool recording() { return head != nullptr; }
static_assert(SAVE_DONE == int{partikum::SAVE_DONE} && SAVE_FAILED == int{partikum::SAVE_FAILED} &&
                  SAVE_BUSY == int{partikum::SAVE_BUSY},
              "the front ends' save results are the core's");
int save_recording() { return partikum::save_recording(); }
void busy_alert(double waited) { partikum::busy_alert(waited); }
bool save_waiting() { return partikum::save_waiting(); }
double save_waited() { return partikum::save_waited(); }
int retry_save() { return partikum::retry_save(); }
void give_up_save() { partikum::give_up_save(); }
const char* recording_stats() { return head ? partikum::recording_stats() : files.stats; }
const char* protocol_name() {
    if (files.ext) *files.ext = 0;  // no extension left behind by a save
    return files.name;
}
int set_protocol_name(const char* name) { return partikum::set_protocol_name(name); }
int continue_protocol() { return partikum::continue_protocol(); }
int load(const char* path) { return path ? loadsim(path) : 1; }
int save(const char* path) { return path ? savesim(path) : 1; }
int export_ff(std::string* written) { return partikum::export_ff(files.name, files.sep, written); }
int export_lammps(std::string* written) { return partikum::export_lammps(files.name, written); }

namespace {
std::string files_place;  // empty: the messages name the real folder
}  // namespace

void set_files_place(const char* place) { files_place = place ? place : ""; }

std::string written_message(const char* what, const std::string& names, const char* hint) {
    std::string bases;
    for (size_t from = 0; from <= names.size();) {
        size_t comma = names.find(", ", from);
        if (comma == std::string::npos) comma = names.size();
        const std::string one = names.substr(from, comma - from);
        bases += (bases.empty() ? "" : "\n  ") + std::string(base_name(one.c_str()));
        from = comma + 2;
    }
    const std::string place = !files_place.empty()
                                  ? files_place
                                  : "in the folder\n  " + folder_of(names.substr(0, names.find(", ")).c_str());
    return std::string(what) + " written:\n  " + bases + "\n" + place + hint;
}

bool folder_writable(const std::string& file) { return access(folder_of(file.c_str()).c_str(), W_OK | X_OK) == 0; }

void set_frontend(void (*alert)(const char*), void (*message)(const char*), double (*text_width)(const char*, int),
                  void (*fatal)(const char*)) {
    frontend = frontend_s{alert, message, text_width, fatal};
}

void alert(const std::string& text) { fe_alert("%s", text.c_str()); }

void set_messages(void (*alert)(const char*), void (*message)(const char*)) {
    install_headless_frontend();
    frontend.alert = alert;
    frontend.message = message;
}

namespace {
void (*recovery_reporter)(const char*) = nullptr;
void report_recovery(const recovery_s& e) {
    char line[320];
    std::snprintf(line, sizeof line, "t=%g: %s: %s", e.t, methodinfo[e.failed], e.what);
    if (recovery_reporter) recovery_reporter(line);
}
}  // namespace

void set_recovery_reporter(void (*report)(const char*)) {
    recovery_reporter = report;
    recovery_hook = report_recovery;
}

// ---- the question -----------------------------------------------------------

bool question_pending() { return partikum::question_pending(); }
const question_s& question() { return pending_question(); }
int answer(int button) { return answer_question(button); }
int answer_path(const char* path) { return answer_question_path(path); }

void answer_safely() {
    // a continuation may ask the next question (a path, then "Overwrite?"):
    // each is answered the same way, a few at most
    for (int k = 0; k < 8 && partikum::question_pending(); k++) {
        const question_s& q = pending_question();
        if (q.kind == QUESTION_CHOICE) answer_question(q.safe);
        else answer_question_path(nullptr);
    }
}

void answer_safely_at_once() { answer_at_once = answer_safely; }

}  // namespace partikum::app
