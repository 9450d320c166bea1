// The simulation on a thread of its own, beside the window's event loop.
//
// Once the first configuration exists, the window hands the core to one
// thread, the simulation thread, which alone calls into it from then on: the
// tick, the block evaluation, the frame, the colour mode's action, the
// panels' models, the actions of the controls and menus and the answers to
// questions. The widgets stop being the core's controls: the core's control
// tables get plain value-holding controls (taken over with the widgets'
// values), and the widgets become their pictures.
//
// After every frame the thread copies what the window shows into a frame
// record (positions, colours and pins, the walls and banner, the fading
// points of Traces, the information and result panels' models, the print
// line, every control's value and visibility, the menu's greyed entries, the
// pending question, Quit and the core's stop), and hands it over in one swap
// under a mutex; Fl::awake wakes the event loop, which takes the newest
// record and paints it. Everything a window shows in one draw therefore
// comes from one and the same frame.
//
// The other way, the window posts actions (a slider moved, a button pushed,
// a menu entry, a drag of the hand, an answer) to a queue that the thread
// empties between frames, in the order they were posted. A control's widget
// takes the core's value again only once every action posted before has
// been applied, and never while the user holds it.
//
// The thread keeps the pace of the timer (the period the tick returns,
// counted from the due time, as the window's timer did; at the highest
// speed the frames follow each other at once, as without a window); a stopped run, a
// pending question and the pause after a failure banner wait on a condition
// variable, woken by the next action. Traces and Lines build their picture
// up frame by frame: there the thread lets the window take each painted
// frame before it publishes the next (in Movie only the newest counts).
#pragma once

#include <string>
#include <vector>

#include "app/app.h"
#include "app/infomodel.h"
#include "app/resultmodel.h"

namespace partikum {

// What the view paints of one frame (the configuration, walls, pins, banner).
struct frame_picture_s {
    bool painted = false;          // the picture is to be painted anew from this frame
    int drawmode = 0, molsize = 0;
    bool max_speed = false;
    int n = 0;
    std::vector<vector> r;
    std::vector<int> colour;
    std::vector<unsigned char> pinned;
    int npinned = 0;
    double L = 0;
    int bc = 0;
    int wall[4] = {0, 0, 0, 0};
    int errmessage = 0;            // the banner of this frame
    int disk_style = 0;
    int boxsize = 0;               // the side of the drawn box the fading points were drawn for
    std::vector<int> fades;        // Traces: x, y of every fading point, in view pixels
    int held = -1;                 // the disk in the hand
    bool running = false;
};

// The picture part of a frame, taken from the core after the frame (on the
// thread that runs the core): the colour mode's action and the fading
// points when `painted`, then the copy. `boxsize` is the drawn box's side
// for the fading points (the view's, kept from its previous painting).
void take_picture(frame_picture_s& p, bool painted, int boxsize);

// Whether this frame's picture is painted (the run on or a disk in the
// hand, a draw mode that draws, and at maximum speed at most the frame rate).
bool picture_due();

// One frame's record, as the window shows it.
struct frame_record_s {
    long frames = 0;               // frames run so far
    unsigned long applied = 0;     // actions applied so far
    frame_picture_s picture;
    app::info_model_s info;
    long info_serial = 0;
    app::result_model_s result;
    long result_serial = 0;        // renewed when the result panel's picture changed
    std::string printline;
    struct control_s {
        double value = 0;
        bool visible = true;
    };
    std::vector<control_s> controls;  // in app::control_table() order
    std::vector<signed char> menu_active, menu_switch;  // in app::menu_entries() order
    bool question = false;
    unsigned long question_token = 0;  // answers applied before this question
    question_s q;
    bool quit = false, stopped = false;
    double fps = 60;               // the frame rate of the view
};

// The window's side. All of these are called on the event loop's thread.

// Starts the simulation thread: takes over the core's controls (their
// widgets become pictures of them, their callbacks post actions) and runs
// frames from now on; `begun`: the first tick's first half (tick_begin)
// has been run already. Waits (a few seconds at most) until the first frame
// is there, takes it and draws the window once; no dialog is opened there.
void start_simulation_thread(bool begun);
// The thread runs at most k frames from its start, then waits (actions are
// still applied); negative: no limit. Before start_simulation_thread. For
// comparisons that need a known number of frames.
void limit_simulation_frames(long k);
// Ends the thread (Quit, the core's stop, the end of Fl::run).
void stop_simulation_thread();
bool simulation_threaded();

// The core's alerts and messages from the simulation thread: shown by the
// event loop, in order, as soon as it runs.
enum { DIALOG_ALERT, DIALOG_MESSAGE };
void post_dialog(int kind, const char* text);

// The record the window shows now (null before the first one).
const frame_record_s* shown_record();

// Actions to the core: at once without the thread, else posted.
void act_menu(const char* id);        // a menu entry, then its question or Quit
void act_press(const char* id);       // a push button
void act_hand_push(double x, double y, double reach, bool right);  // a disk under the mouse
void act_hand_move(double x, double y);
void act_hand_release();

// What the panels and the menu show: the shown record's, or the core's
// without the thread.
const app::info_model_s& shown_info_model(int w, int h);
// The result panel's picture; *fresh: a new block since the last call.
const app::result_model_s& shown_result_model(int w, int h, bool* fresh);
const char* shown_printline();
bool shown_menu_active(const char* id);
int shown_menu_switch(const char* id);

}  // namespace partikum
