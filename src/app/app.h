// app/: the one seam every front end uses (the window, partikum-batch, the
// Python module, the web page). Above io, below the front ends.
//
// Everything a front end does goes through here: the start with the
// program options, the tick, commands, menu actions by identifier, control
// values with their visibility, what to paint (positions, colours, walls,
// the banner), the hand, recording and files by path, the pending question
// and its answer, the content of the information and result panels as
// models (infomodel.h, resultmodel.h). The front end owns its event loop,
// timer, dialogs, file choosers, drawing and exit status; nothing here
// blocks, sleeps or waits for a person.
//
// One program-wide simulation: no handle. The plain C face over this
// interface is partikum_app.h.
//
// The life of a question (model/question.h): an action or the tick posts
// it; the tick then reports it (tick_s::question) and the simulation stands
// still; the front end shows it and calls answer() or answer_path(); the
// answer continues what asked (saves, clears, quits, asks the next question).
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "io/options.h"      // startup_s: the program options
#include "io/startup.h"      // start_status_e
#include "model/controls.h"  // Control: the seam type a front end's widgets implement
#include "model/question.h"  // question_s
#include "model/state.h"     // vector, bc codes

namespace partikum::app {

// ---- start ------------------------------------------------------------------

// --help and --version (before anything is built): see io/version.h.
int help_or_version(int argc, char** argv, const char* program, void (*usage)(FILE* out));
void print_usage(FILE* out, double delay);
void print_help_version_options(FILE* out);
// The program options into s; see io/options.h (returns -1 to go on, or an exit status).
int parse_options(int argc, char** argv, startup_s& s, FILE* err);
std::string file_extension(const std::string& name);

// The window's start, in two steps around building its widgets:
// apply_options before (the speed slider's default needs the frame rate),
// start_configuration once the controls are bound (put_data writes them).
void apply_options(const startup_s& s);
int start_configuration(const startup_s& s, std::string* refused = nullptr);
// The start of a program without a window on a state fresh from reset():
// apply_options, the speed stride, the configuration.
int start_headless(const startup_s& s, std::string* refused = nullptr);
// The start of a program without a window from a checkpoint (io/checkpoint.h),
// on a state fresh from reset(): apply_options, the checkpoint's whole state,
// then -O and the -P commands on top (the force field set up again after
// them). Returns START_OK, START_BAD_OPTION (a refused command, the first in
// *refused), or -1 when the checkpoint is refused (the reason in *why).
int resume_headless(const startup_s& s, const char* path, std::string* why, std::string* refused = nullptr);
// The whole state into a checkpoint file; 0, or 1 with the reason in *why.
int write_checkpoint(const char* path, std::string* why = nullptr);
// Where the command language says that it did not take a value as given
// (one line each, "T=99 clamped to 5"-like); null: nowhere.
void set_clamp_reporter(void (*report)(const char* line));
// Back to the state of a freshly started program without a window.
void reset();
// The arithmetic (model/arith.h): reproducible or the processor's own, and
// whether the pair loops may use the processor's vectors (off: as on a
// processor without AVX2). Before the first configuration for a whole run.
void set_arithmetic(bool reproducible, bool vector_loops);
// A front end without a window takes systems up to NCAP particles (the
// window keeps NMAX); kept through reset().
void allow_large_systems();
// The threads of the pair loops (engine/threads.h): 0 the serial loops,
// K >= 1 the loops that give the same numbers on any K threads.
void set_threads(int k);
int threads_max();

// Where the installed manual and icon may be, and the text when none is found.
std::vector<std::string> manual_places();
std::vector<std::string> icon_places();
std::string missing_manual(const std::vector<std::string>& tried, const char* source);
// The program's version ("1.2.3", as --version gives it).
const char* version();
// The window's title and the About text.
const char* title();
const char* about_text();

// ---- the tick ---------------------------------------------------------------

struct tick_s {
    double next = 0;        // seconds until the next tick
    bool block = false;     // a block was evaluated (block_line() has it)
    bool question = false;  // a question is pending: nothing moves until it is answered
    bool waiting = false;   // a save waits for the folder (save_waiting): nothing moves
    bool quit = false;      // Quit was asked and nothing stands in its way: end the program
    bool stopped = false;   // the core stopped (see stopped()): end the program
};

// One whole tick without painting, in the window's order.
tick_s tick();
// The same tick split for a front end that paints between: tick_begin()
// (visibility, recording switch; may post the end-of-recording question),
// the result panel's evaluate() and the view's frame(), then tick_end().
void tick_begin();
bool evaluate();  // the block, when one is complete; true then
void frame();     // one frame (nothing while a question is pending)
tick_s tick_end();
// A run without a window (the runner, Python): see cycle/frame.h run_equilibrated.
void run_frames(long equilibrate, long frames, bool record, void (*on_block)(void* user) = nullptr, void* user = nullptr);
// Whether Quit has been granted (the front end then ends the program).
bool quit_requested();
// The core's stop instead of a process exit (model/frontend.h core_stop):
// its status is the exit status to end with (model/frontend.h: after the
// dump of a negative -D, or a condition it cannot go on from, whose text was
// shown as a fatal alert). The front end ends its loop and
// reports it its own way (the window closes, the runner's exit status,
// Python's exception).
bool stopped();
int stop_status();
const char* stop_text();

// The line of the last evaluated block and its header (the runner prints them).
std::string block_line();
std::string block_header();
// Wall-clock seconds since the program started.
double now();

// ---- commands and menu ------------------------------------------------------

// One command of the command language (or a comma list, as -P); returns 0
// when every command was understood. The print line holds the answer.
int command(const char* text);
// The cmd: field's Enter: its text is run and the field cleared as the window does.
void command_field();
const char* printline();

// The menu: one table for every front end. Entries in order; a submenu
// starts with an entry whose id is empty and kind MENU_SUBMENU and ends
// with an entry of kind MENU_END.
enum menu_kind_e { MENU_ITEM, MENU_SUBMENU, MENU_END };
struct menu_entry_s {
    int kind;
    const char* id;     // "file.quit", "prepare.gas", "method.md_nve", "show.rdf", ...
    const char* label;  // with '&' before the underlined letter, trailing blanks exact
    char alt;           // submenu: the Alt shortcut letter
    bool divider;       // a line after this entry
};
const std::vector<menu_entry_s>& menu_entries();
// Does what the entry does. Returns 0, 1 for an unknown id, 2 for an entry
// that is greyed now. An entry that needs an answer posts a question.
// "help.manual" and "help.about" are the front end's (it returns 1 for them).
int menu(const char* id);
// Whether the entry can be chosen now (the speed distribution needs velocities).
bool menu_active(const char* id);
// An entry that switches a setting (drawn with a check box): 1 on, 0 off;
// -1 for the other entries.
int menu_switch(const char* id);

// ---- controls ---------------------------------------------------------------

// The controls by name: sliders "T" "tau" "d" "g" "c" "rho" "P" "N" "speed"
// "block" (their stored, transformed values: ln T, ...), light buttons
// "left" "top" "right" "bottom" "record" "csv" "comma" "run" "setd", push
// buttons "shift_up" "shift_down" "shift_left" "shift_right" "invert" "N+"
// "N-" "g=0" "reset_view" "reset_graph", choices "molsize" "drawmode"
// "colormode" "incl" (the item's index), the input "cmd".
enum control_kind_e { CONTROL_SLIDER, CONTROL_LIGHT, CONTROL_PUSH, CONTROL_CHOICE, CONTROL_INPUT };
struct control_info_s {
    const char* id;
    int kind;
    double min, max;  // slider: its ends as stored; choice: 0 ... items - 1
};
const std::vector<control_info_s>& control_table();
// The control behind a name (null for an unknown name or a control that is no table entry).
Control* control(const char* id);
// A front end's widget becomes the control behind the name (the window binds
// every widget of its panel so). Returns 0, or 1 for an unknown name.
int bind(const char* id, Control* c);
// The value a control starts with (as the headless controls do).
double initial_value(const char* id);
const control_info_s* control_info(const char* id);
// The stride and timer period from the speed slider as it stands (the
// window's panel, once its speed slider exists).
void speed_from_slider();
// The timer period of the simulation speed, in seconds.
double timer_period();
double control_value(const char* id);  // 0 for an unknown name
int set_control(const char* id, double v);  // 0, or 1 for an unknown name
bool control_visible(const char* id);
// A push button's action ("N+", "shift_up", "reset_graph", ...). Returns 0, or 1 for an unknown name.
int press(const char* id);
// The Method menu entry with value k (0 ... methods() - 1), with its resets.
void method_entry(int k);
int methods();
// The four wall buttons as a bit set (model/walls.h: 1 left, 2 right, 4 top, 8 bottom).
void set_walls(int mask);
int walls();
// The comma button with the CSV separator that goes with it.
void set_comma(bool on);

// ---- painting ---------------------------------------------------------------

enum wall_look_e { WALL_NONE = 0, WALL_ATTRACTIVE = 1, WALL_REPULSIVE = 2 };
// What the view paints, pointing straight at the state (no copy per frame).
struct view_s {
    int n;
    const vector* r;               // positions in [0, L]
    const int* colour;             // per particle: rgbcolor() or an index colour (prepare/colors.h)
    const unsigned char* pinned;   // per particle: PIN_ bits
    int npinned;
    double L;
    int bc;                        // BC_BOX, BC_SLIT, BC_PERIODIC
    int wall[4];                   // left, right, top, bottom: wall_look_e
    int errmessage;                // this frame's failure (1 MD, 2 NPT, 3 MSD), 0 none
    int disk_style;                // circle[0]: 0 pie, 1 outline, 2 spans
    double trace;                  // pixels per fading point of the Traces mode
};
view_s view();
// The colour mode's action of this frame (before the disks are painted).
void colour_action();
// A random number in [0, 1) of the simulation's generator (the fading points).
double random01();
// The banner lines of a failure (errmessage 1, 2, 3), null for none.
const char* banner_line(int errmessage, int k);
// After the banner was painted (the MD failure's banner counts as shown).
void banner_shown();
// Whether the frame ran the simulation (the run button is on).
bool running();
// The speed slider at its right end: frames are not all painted.
bool max_speed();
double frame_rate();
// The -D level: timing lines on standard error when not 0.
int debug_level();

// ---- the hand ---------------------------------------------------------------

int disk_at(double x, double y, double reach);  // -1 for none
void grab(int i);
void move_hand(double x, double y);
void release();
int held();  // the disk in the hand, -1 for none
void toggle_pin(int i);

// ---- recording and files ----------------------------------------------------

bool recording();
// The "save" answer of the end-of-recording question: SAVE_DONE (0), SAVE_FAILED
// (1, with an alert), or SAVE_BUSY (2): another run is writing into the
// folder (its lock, model/outfile.h). Nothing is written or changed then,
// and nothing waits: the front end tries again (a runner may sleep between)
// and, after save_wait_limit seconds, gives up with busy_alert().
int save_recording();
constexpr int SAVE_DONE = 0, SAVE_FAILED = 1, SAVE_BUSY = 2;
// The bound every front end gives a busy folder before it gives up, seconds.
constexpr double save_wait_limit = 30;
// "cannot write the protocol: ... is being written by another run (waited ... s)"
void busy_alert(double waited);
// A save answer of a question (end of a recording, Quit) that found the
// folder busy: the save waits, the recording stays as the question showed it
// and nothing moves (tick_s::waiting). The front end calls retry_save() on
// its timer (SAVE_DONE: written, cleared or Quit granted; SAVE_FAILED: the
// alert given, the recording goes on; SAVE_BUSY: still waiting) and, after
// save_wait_limit seconds (save_waited()), give_up_save(): the alert, the
// recording goes on, nothing lost. The information panel says it waits.
bool save_waiting();
double save_waited();
int retry_save();
void give_up_save();
const char* recording_stats();  // the statistics text as the question shows it
const char* protocol_name();
int set_protocol_name(const char* name);
int continue_protocol();
int load(const char* path);     // a .sim file; 0 on success
int save(const char* path);     // a .sim file; 0 on success
// The exports beside the protocol; *written gets the names ("a, b, c").
int export_ff(std::string* written = nullptr);
int export_lammps(std::string* written = nullptr);
// The text an export reports: the file names and their folder.
std::string written_message(const char* what, const std::string& names, const char* hint);
// Where that text says the files are, for a front end whose working folder
// is not one the user sees (the web page's lives in memory, its files are
// downloaded): the line that stands instead of "in the folder" and the
// folder's name. Null or "": the real folder (the default). A setting of
// the front end, kept over reset().
void set_files_place(const char* place);
bool folder_writable(const std::string& file);

// The front end's hooks for the core's messages: an alert box, an
// information box, the width in pixels of Helvetica text of a size, and the
// end of a program that cannot go on (see model/frontend.h).
void set_frontend(void (*alert)(const char*), void (*message)(const char*), double (*text_width)(const char*, int),
                  void (*fatal)(const char*));

// The hooks of a front end without a window (alerts and messages to standard
// error, widths estimated), then its own alert and message hooks.
void set_messages(void (*alert)(const char*), void (*message)(const char*));
// Where a failure of molecular dynamics and its recovery is told: one line
// "t=<time>: <failed method>: <what was done>" (the runner's on standard error).
void set_recovery_reporter(void (*report)(const char* line));

// An alert through the front end's hook (the window's box, the runner's standard error).
void alert(const std::string& text);

// ---- state, particles, results (a front end that reads numbers) -------------

// The state a front end shows or checks, in one call.
struct status_s {
    int N;
    double L, t, dt;
    int bc, method, mauto;  // mauto: the MD method an automatic start switches to, 0 none
    int block;              // frames per block
    int show;               // the graph choice (show_e)
    int threads;            // of the pair loops (set_threads)
    int stride;             // sweeps or steps per frame
    int walls;              // the wall bits the state uses (model/walls.h)
    int measurement;        // the number of the last measurement saved under the protocol name
};
status_s status();
// The method labels of the Method menu's values (the protocol's "method=").
const char* method_name(int k);
// The largest N this front end takes (NMAX, or NCAP after allow_large_systems).
int particle_limit();
// The velocities, beside view().r (no copy).
const vector* velocities();
// Positions (and velocities, or null: Maxwell-Boltzmann ones) as a .sim file
// gives them; 0, or 1 with the reason in *why and nothing changed.
int set_particles(int n, const vector* pos, const vector* vel, std::string* why);
// The prepared system with -I number k (cfg_t), as the Prepare menu builds it.
void prepare(int k);
// What a query of `name` in the command language reports, at full precision
// (name, value per result), the print line left as it was. False for a name
// the language does not know.
bool query(const char* name, std::vector<std::pair<std::string, double>>* values);
// The control name of the light or push button with index k of the core's
// button table ("record", "csv", ...; null past its end), and back (-1).
const char* button_id(int k);
int button_index(const char* id);
// Whether a colour (view_s::colour) is an index of the colour map (else RGB, colour_rgb).
bool colour_is_index(int c);
// The longest protocol name that set_protocol_name takes.
size_t protocol_name_max();
// The state of a checkpoint in place of the present one (io/checkpoint.h):
// 0, or 1 with the reason in *why (the state then that of reset()).
int read_checkpoint(const char* path, std::string* why = nullptr);
// The exports under another name than the protocol's (the comma button's
// separator for the table).
int export_ff_as(const char* name);
int export_lammps_as(const char* name);
// The block values of a recording one by one, as the registry takes them:
// observe(name, value) per quantity, then observe(null, t) when the block's
// entries are complete. Null: nobody listens.
void observe_blocks(void (*observe)(const char* name, double value));
// Ends the recording without saving (the "clear" answer), the record button off.
void discard_recording();

// Everything a recording holds, for a front end that keeps numbers.
struct recording_summary_s {
    struct stat_s {
        std::string name;
        double mean;
        bool has_se;
        double se;
        bool msd;     // a mean-square displacement: mean = its last value at `time`
        double time;
    };
    std::vector<stat_s> stats;  // in the order of the protocol
    struct error_s {
        std::string name;
        double mean, naive, corrected, s;  // the blocking analysis
    };
    std::vector<error_s> errors;
    std::vector<std::string> cp;  // convergence-profile lines: time, then the values, tab after each
    int nblocks = 0, block = 0, stride = 0, include = 0;
    // the recorded distribution when "include" has it: tag, axis letter, table
    bool has_distribution = false;
    std::string tag, axis;
    std::vector<double> x, value, cumul;
    std::vector<std::pair<std::string, double>> variances;
    // heat capacity: kind 1 Cv/N, 2 Cp/N with value and error; else none,
    // with the protocol's sentence why in `heatcap_text`
    bool has_heatcap = false;
    int heatcap_kind = 0;
    double heatcap_value = 0, heatcap_error = 0;
    std::string heatcap_text;
    std::string text;  // the statistics text
};
recording_summary_s recording_summary();

// The averages of the last evaluated block (the runner's block line as numbers).
struct block_values_s {
    double t;
    int method, N;
    double L, T;
    const char* Tname;  // "Tbag" (Monte Carlo) or "Tkin"
    double Tshown;      // the value of Tname
    double Epot, Etot, Pvir, Pxx, Pyy, V, rho, H, Z, acc;
};
block_values_s last_block();

// ---- the question -----------------------------------------------------------

bool question_pending();
const question_s& question();
int answer(int button);            // see model/question.h answer_question
int answer_path(const char* path);  // null or "" = Cancel
// The answer of a front end without a person (the runner): the safe
// button, a path question cancelled.
void answer_safely();
// From now on every question is answered so the moment it is asked (the
// runner: nobody is there to answer; "save" comes from --record).
void answer_safely_at_once();

}  // namespace partikum::app
