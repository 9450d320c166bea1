// The simulation thread, its frame records and the queue of the window's actions.
#include "ui/simloop.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "ui/fltk_frontend.h"
#include "ui/infopanel.h"
#include "ui/menu.h"
#include "ui/panels.h"
#include "ui/resultpanel.h"
#include "ui/simulate.h"
#include "ui/widgets.h"

namespace partikum {

void on_record(void*);

namespace {

enum { DRAW_TRACES = 1, DRAW_LINES = 2 };

using action_t = std::function<void()>;

struct dialog_s {
    int kind;  // DIALOG_ALERT, DIALOG_MESSAGE
    std::string text;
};

// Everything shared by the two threads. Made once and never destroyed: a
// joinable thread must not meet the destructors of an exit.
struct loop_s {
    std::thread thread;
    std::mutex m;                     // guards everything up to `alerts`
    std::condition_variable wake;     // the simulation thread: an action, the stop, a record taken
    std::condition_variable arrived;  // the window's start: the first record
    std::deque<action_t> actions;
    unsigned long posted = 0;         // actions posted so far
    bool stop = false;
    frame_record_s mid;               // the newest record, not taken yet while `fresh`
    bool fresh = false;
    bool notified = false;            // a wake-up of the event loop is on its way
    std::deque<dialog_s> dialogs;     // the core's alerts and messages, in order

    // the simulation thread's own
    frame_record_s work;
    unsigned long applied = 0, answers = 0;
    long frames = 0, info_serial = 0, result_serial = 0;
    long frame_limit = -1;
    int last_error = 0;               // the banner of the last frame
    app::info_model_s last_info;
    int box = 698, info_w = 480, info_h = 92, result_w = 480, result_h = 250;

    // the window's own
    bool threaded = false;
    frame_record_s front;             // the record shown
    bool have_front = false;
    Simulate* view = nullptr;
    std::vector<Control*> widgets;    // per row of the control table: the widget (null: none)
    std::vector<Fl_Widget*> fltk;     // the same as FLTK widgets
    std::vector<ValueControl> values; // per row: the core's control now
    std::vector<std::string> ids;     // per row: its name (the callbacks' data points here)
    unsigned long answered = ~0UL;    // the question token answered last
    bool dialog_open = false, dialogs_allowed = true;
    long drawn_result = -1;           // the result picture the panel drew last
    double panels_drawn = 0;          // when the panels were last asked to redraw
    // what the view showed over its picture last: walls, banner
    int drawn_bc = -1, drawn_wall[4] = {0, 0, 0, 0}, drawn_error = -1;
    std::unordered_map<std::string, int> menu_index;
};

loop_s& shared() {
    static loop_s* l = new loop_s;
    return *l;
}

// ---- the simulation thread --------------------------------------------------

// Runs the posted actions in order. Returns whether there were any.
bool drain() {
    loop_s& l = shared();
    std::deque<action_t> batch;
    {
        std::lock_guard<std::mutex> g(l.m);
        batch.swap(l.actions);
    }
    for (action_t& a : batch) {
        a();
        l.applied++;
    }
    return !batch.empty();
}

void wake_window() {
    // one wake-up at a time: the event loop takes the newest record anyway
    if (Fl::awake(on_record, nullptr) != 0) {
        std::lock_guard<std::mutex> g(shared().m);
        shared().notified = false;  // the ring was full: the window's poll takes it
    }
}

// Fills the record from the core and hands it to the window. `frame`: a
// frame has just run (its picture is in work.picture, its models are new);
// otherwise actions changed the state between frames.
void publish(bool frame) {
    loop_s& l = shared();
    frame_record_s& w = l.work;
    w.frames = l.frames;
    w.applied = l.applied;
    if (frame) {
        l.last_error = w.picture.errmessage;
        l.last_info = app::info_model(l.info_w, l.info_h);  // one showing of the panel
        l.info_serial++;
    } else {
        take_picture(w.picture, false, l.box);
        w.picture.errmessage = l.last_error;  // the banner stays through the pause
    }
    w.info = l.last_info;
    w.info_serial = l.info_serial;
    // the picture of the last block: taken by the model after each block,
    // copied into a record only when it is not there yet
    const app::result_model_s& m = app::result_model(l.result_w, l.result_h);
    if (w.result_serial != l.result_serial || !w.result.valid) {
        w.result = m;
        w.result_serial = l.result_serial;
    }
    w.printline = app::printline();
    const std::vector<app::control_info_s>& table = app::control_table();
    w.controls.resize(table.size());
    for (size_t i = 0; i < table.size(); i++) {
        w.controls[i].value = l.values[i].value();
        w.controls[i].visible = l.values[i].visible();
    }
    const std::vector<app::menu_entry_s>& menu = app::menu_entries();
    w.menu_active.resize(menu.size());
    w.menu_switch.resize(menu.size());
    for (size_t i = 0; i < menu.size(); i++) {
        const bool item = menu[i].kind == app::MENU_ITEM && menu[i].id && menu[i].id[0];
        w.menu_active[i] = item ? app::menu_active(menu[i].id) : 1;
        w.menu_switch[i] = static_cast<signed char>(item ? app::menu_switch(menu[i].id) : -1);
    }
    w.question = app::question_pending();
    w.question_token = l.answers;
    if (w.question) w.q = app::question();
    w.quit = app::quit_requested();
    w.stopped = app::stopped();
    w.fps = app::frame_rate();

    std::unique_lock<std::mutex> g(l.m);
    // Traces and Lines add every painted frame to the picture: the window
    // takes each before the next comes (a moment at most).
    const bool adds = w.picture.drawmode == DRAW_TRACES || w.picture.drawmode == DRAW_LINES;
    if (adds && l.fresh && l.mid.picture.painted)
        l.wake.wait_for(g, std::chrono::milliseconds(500), [&] { return l.stop || !l.fresh; });
    // A picture not taken yet is not lost: the newer record paints it anew
    // (in Movie it is the whole picture of a later frame).
    if (l.fresh && l.mid.picture.painted && !w.picture.painted) w.picture.painted = true;
    std::swap(l.mid, w);
    l.fresh = true;
    const bool wake = !l.notified;
    l.notified = true;
    l.arrived.notify_all();
    g.unlock();
    if (wake) wake_window();
}

// Waits until an action comes or the stop (and at most `seconds`, when
// not negative). Returns false on the stop.
bool wait_for_action(double seconds) {
    loop_s& l = shared();
    std::unique_lock<std::mutex> g(l.m);
    auto ready = [&] { return l.stop || !l.actions.empty(); };
    if (seconds < 0) l.wake.wait(g, ready);
    else l.wake.wait_for(g, std::chrono::duration<double>(seconds), ready);
    return !l.stop;
}

bool stopping() {
    std::lock_guard<std::mutex> g(shared().m);
    return shared().stop;
}

// The window's timer, as a thread: one tick after the other at the period
// the tick returns, counted from the due time of the previous one.
void simulate(bool begun) {
    loop_s& l = shared();
    using clock = std::chrono::steady_clock;
    clock::time_point due = clock::now();
    for (;;) {
        if (drain()) publish(false);
        if (stopping()) return;
        const bool limited = l.frame_limit >= 0 && l.frames >= l.frame_limit;
        if (limited || app::stopped() || app::quit_requested() || app::question_pending()) {
            // nothing moves until the answer (or the end)
            if (!wait_for_action(-1)) return;
            continue;
        }
        if (!begun) {
            // a save that waits for another run's writing: tried again each tick
            if (app::save_waiting()) {
                retry_save_once();
                if (app::quit_requested()) {  // the save let Quit go on
                    publish(false);
                    continue;
                }
            }
            app::tick_begin();  // visibility, the recording switch (may ask)
            begun = true;
            if (app::question_pending()) {
                publish(false);
                continue;
            }
        }
        if (app::evaluate()) l.result_serial++;
        app::frame();
        take_picture(l.work.picture, picture_due(), l.box);
        app::banner_shown();
        const app::tick_s t = app::tick_end();
        l.frames++;
        begun = false;
        publish(true);
        // the next tick: due after the period; a long frame shortens the
        // wait, but a lag of more than 50 ms is not made up. At the highest
        // speed the frames follow each other at once, as without a window:
        // the timer's slack there (a fraction of a frame period) was room
        // for the events of a single thread, which the window has now of
        // its own. The pause after a banner and a stopped run keep theirs.
        // A waiting save keeps the period between its tries.
        const double next = app::max_speed() && !t.waiting && t.next == app::timer_period() ? 0.0 : t.next;
        due += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(next));
        clock::time_point now = clock::now();
        if (due < now - std::chrono::milliseconds(50)) due = now;
        while (now < due) {
            if (!wait_for_action(std::chrono::duration<double>(due - now).count())) return;
            if (drain()) publish(false);
            now = clock::now();
        }
    }
}

void post(action_t a) {
    loop_s& l = shared();
    {
        std::lock_guard<std::mutex> g(l.m);
        l.actions.push_back(std::move(a));
        l.posted++;
    }
    l.wake.notify_all();
}

// ---- the window's side --------------------------------------------------------

void cb_control(Fl_Widget*, void* data) {
    loop_s& l = shared();
    const size_t i = reinterpret_cast<size_t>(data);
    const std::string id = l.ids[i];
    const double v = l.widgets[i]->value();
    post([id, v] { app::set_control(id.c_str(), v); });
}

void cb_push(Fl_Widget*, void* data) {
    const std::string id = shared().ids[reinterpret_cast<size_t>(data)];
    post([id] { app::press(id.c_str()); });
}

// The cmd: field's Enter: the command runs on the simulation thread; the
// field is empty again at once, as the core leaves it.
void cb_input(Fl_Widget*, void* data) {
    loop_s& l = shared();
    Control* field = l.widgets[reinterpret_cast<size_t>(data)];
    const std::string text = field->text();
    field->text("");
    post([text] {
        if (Control* c = app::control("cmd")) c->text(text.c_str());
        app::command_field();
    });
}

// The record's control values and visibility into the widgets.
void mirror_controls(const frame_record_s& f) {
    loop_s& l = shared();
    unsigned long posted;
    {
        std::lock_guard<std::mutex> g(l.m);
        posted = l.posted;
    }
    // values only once every action posted before is in the record: a
    // slider does not jump back to a value it has just left
    const bool caught_up = f.applied == posted;
    const std::vector<app::control_info_s>& table = app::control_table();
    for (size_t i = 0; i < table.size() && i < f.controls.size(); i++) {
        Control* w = l.widgets[i];
        if (!w) continue;
        w->visible(f.controls[i].visible);
        const int kind = table[i].kind;
        if (kind == app::CONTROL_PUSH || kind == app::CONTROL_INPUT) continue;
        if (!caught_up || Fl::pushed() == l.fltk[i]) continue;
        if (w->value() != f.controls[i].value) w->value(f.controls[i].value);
    }
}

void show_dialogs() {
    loop_s& l = shared();
    if (l.dialog_open || !l.dialogs_allowed) return;
    l.dialog_open = true;
    // the core's alerts first, in order (a fatal condition's text before the window closes)
    for (;;) {
        dialog_s d;
        {
            std::lock_guard<std::mutex> g(l.m);
            if (l.dialogs.empty()) break;
            d = std::move(l.dialogs.front());
            l.dialogs.pop_front();
        }
        if (d.kind == DIALOG_MESSAGE) fl_message("%s", d.text.c_str());
        else fl_alert("%s", d.text.c_str());
    }
    // the pending question, once: its answer is posted, and the record
    // after it has the next question (or none)
    if (l.have_front && l.front.question && l.front.question_token != l.answered) {
        const question_s q = l.front.q;
        l.answered = l.front.question_token;
        if (q.kind == QUESTION_CHOICE) {
            const char* b[3] = {nullptr, nullptr, nullptr};
            for (int i = 0; i < q.nbuttons; i++) b[i] = q.button[i].c_str();
            const int button = choice_box(q.text.c_str(), b[0], b[1], b[2]);
            post([button] {
                // no such button: nothing saved or cleared, asked again
                if (app::answer(button) == 2) std::fputs("fl_choice: bad return value\n", stderr);
                shared().answers++;
            });
        } else {
            const std::string path = file_box(q.text.c_str(), q.pattern.c_str(), q.preset.c_str(),
                                              q.kind == QUESTION_SAVE_PATH);
            post([path] {
                app::answer_path(path.c_str());
                shared().answers++;
            });
        }
    }
    l.dialog_open = false;
    // Quit granted, or the core stopped: every window hidden, Fl::run returns
    if (l.have_front && (l.front.quit || l.front.stopped))
        while (Fl_Window* w = Fl::first_window()) w->hide();
}

bool take_record() {
    loop_s& l = shared();
    {
        std::lock_guard<std::mutex> g(l.m);
        l.notified = false;
        if (!l.fresh) return false;
        std::swap(l.mid, l.front);
        l.fresh = false;
    }
    l.wake.notify_all();  // a thread waiting for its painted frame to be taken
    l.have_front = true;
    const frame_picture_s& p = l.front.picture;
    // At maximum speed most records bring no new picture: the view is drawn
    // again only for a new picture or for what lies over it (pins that
    // move with their disks, the walls, the banner, which lies over the
    // information panel), and the panels at most at the frame rate (and
    // with every picture).
    const bool over = p.npinned > 0 || p.errmessage != 0 || p.bc != l.drawn_bc || p.errmessage != l.drawn_error ||
                      !std::equal(p.wall, p.wall + 4, l.drawn_wall);
    if (l.view) {
        l.view->paint_frame(p);
        if (p.painted || over) l.view->redraw();
        l.view->report_threaded_timing(l.front.frames);
    }
    l.drawn_bc = p.bc;
    l.drawn_error = p.errmessage;
    std::copy(p.wall, p.wall + 4, l.drawn_wall);
    const double now = app::now();
    const bool panels_due = p.painted || now - l.panels_drawn >= 0.9 / l.front.fps || now < l.panels_drawn;
    if (panels_due) {
        l.panels_drawn = now;
        if (panel) panel->request_redraws();
        update_menu_state();
    }
    mirror_controls(l.front);
    return true;
}

void poll(void*) {
    on_record(nullptr);
    Fl::repeat_timeout(0.1, poll);
}

}  // namespace

// The event loop's wake-up (Fl::awake) and its poll: the newest record,
// then the dialogs it asks for.
void on_record(void*) {
    // a wake-up still on its way when the thread has ended: its widgets may be gone
    if (!shared().threaded) return;
    take_record();
    show_dialogs();
}

void post_dialog(int kind, const char* text) {
    loop_s& l = shared();
    bool wake;
    {
        std::lock_guard<std::mutex> g(l.m);
        // the frames go on while a box is open: the same text asked again
        // meanwhile is shown once
        const std::string t = text ? text : "";
        for (const dialog_s& d : l.dialogs)
            if (d.kind == kind && d.text == t) return;
        l.dialogs.push_back({kind, t});
        wake = !l.notified;
        l.notified = true;
    }
    if (wake) wake_window();
}

void start_simulation_thread(bool begun) {
    loop_s& l = shared();
    if (l.threaded) return;
    // the toolkit's thread support, for Fl::awake (the lock itself stays
    // with this thread; taken once, the tests start the thread again)
    static const bool locked = (Fl::lock(), true);
    (void)locked;
    prepare_text_widths();
    l.view = nullptr;
    for (Fl_Window* w = Fl::first_window(); w && !l.view; w = Fl::next_window(w))
        for (int k = 0; k < w->children() && !l.view; k++) l.view = dynamic_cast<Simulate*>(w->child(k));
    l.box = boxsize;
    if (panel) {
        l.info_w = panel->info->w();
        l.info_h = panel->info->h();
        l.result_w = panel->result->w();
        l.result_h = panel->result->h();
    }
    // The core's controls: values of their own, starting where the widgets stand.
    const std::vector<app::control_info_s>& table = app::control_table();
    l.values.assign(table.size(), ValueControl());
    l.widgets.assign(table.size(), nullptr);
    l.fltk.assign(table.size(), nullptr);
    l.ids.clear();
    for (size_t i = 0; i < table.size(); i++) {
        const char* id = table[i].id;
        l.ids.emplace_back(id);
        Control* w = app::control(id);
        Fl_Widget* fw = w ? dynamic_cast<Fl_Widget*>(w) : nullptr;
        if (!fw && std::strcmp(id, "reset_view") == 0) fw = resetview;
        if (!fw && std::strcmp(id, "reset_graph") == 0) fw = resetgraph;
        if (w) {
            l.values[i].value(w->value());
            l.values[i].text(w->text());
            l.values[i].visible(w->visible());
        }
        l.widgets[i] = w;
        l.fltk[i] = fw;
        void* data = reinterpret_cast<void*>(i);
        if (!fw) continue;
        switch (table[i].kind) {
            case app::CONTROL_SLIDER:
                fw->callback(cb_control, data);
                fw->when(FL_WHEN_CHANGED);
                break;
            case app::CONTROL_LIGHT:
            case app::CONTROL_CHOICE: fw->callback(cb_control, data); break;
            case app::CONTROL_PUSH: fw->callback(cb_push, data); break;
            case app::CONTROL_INPUT: fw->callback(cb_input, data); break;
            default: break;
        }
    }
    for (size_t i = 0; i < table.size(); i++)
        if (l.widgets[i]) app::bind(table[i].id, &l.values[i]);
    const std::vector<app::menu_entry_s>& menu = app::menu_entries();
    for (size_t i = 0; i < menu.size(); i++)
        if (menu[i].kind == app::MENU_ITEM && menu[i].id) l.menu_index[menu[i].id] = static_cast<int>(i);
    if (l.view) Fl::remove_timeout(Simulate::timer_callback, l.view);

    // a fresh start (the tests start and stop the thread more than once)
    l.actions.clear();
    l.dialogs.clear();
    l.posted = l.applied = 0;
    l.fresh = l.notified = l.have_front = false;
    l.frames = 0;
    l.drawn_result = -1;
    l.panels_drawn = 0;
    l.drawn_bc = l.drawn_error = -1;
    l.answered = ~0UL;
    l.answers = 0;
    l.threaded = true;
    l.stop = false;
    l.thread = std::thread(simulate, begun);
    // the first frame, painted before the window goes on (no dialog yet)
    {
        std::unique_lock<std::mutex> g(l.m);
        l.arrived.wait_for(g, std::chrono::seconds(5), [&] { return l.fresh; });
    }
    l.dialogs_allowed = false;
    take_record();
    l.dialogs_allowed = true;
    Fl::add_timeout(0.1, poll);
}

void limit_simulation_frames(long k) { shared().frame_limit = k; }

void stop_simulation_thread() {
    loop_s& l = shared();
    if (!l.threaded) return;
    Fl::remove_timeout(poll);
    {
        std::lock_guard<std::mutex> g(l.m);
        l.stop = true;
    }
    l.wake.notify_all();
    if (l.thread.joinable()) l.thread.join();
    // the core is this thread's again, with the controls it had
    l.threaded = false;
}

bool simulation_threaded() { return shared().threaded; }

const frame_record_s* shown_record() { return shared().have_front ? &shared().front : nullptr; }

// ---- actions ------------------------------------------------------------------

void act_menu(const char* id) {
    if (!simulation_threaded()) {
        app::menu(id);
        after_action();
        return;
    }
    const std::string k = id;
    post([k] { app::menu(k.c_str()); });
}

void act_press(const char* id) {
    if (!simulation_threaded()) {
        app::press(id);
        return;
    }
    const std::string k = id;
    post([k] { app::press(k.c_str()); });
}

namespace {
void hand_push(double x, double y, double reach, bool right) {
    const int i = app::disk_at(x, y, reach);
    if (i < 0) return;
    if (right) app::toggle_pin(i);
    else app::grab(i);
}
}  // namespace

void act_hand_push(double x, double y, double reach, bool right) {
    if (!simulation_threaded()) hand_push(x, y, reach, right);
    else post([=] { hand_push(x, y, reach, right); });
}

void act_hand_move(double x, double y) {
    if (!simulation_threaded()) app::move_hand(x, y);
    else post([=] { app::move_hand(x, y); });
}

void act_hand_release() {
    if (!simulation_threaded()) app::release();
    else post([] { app::release(); });
}

// ---- what the panels show -------------------------------------------------------

const app::info_model_s& shown_info_model(int w, int h) {
    if (!simulation_threaded()) return app::info_model(w, h);
    static const app::info_model_s none;
    return shared().have_front ? shared().front.info : none;
}

const app::result_model_s& shown_result_model(int w, int h, bool* fresh) {
    if (!simulation_threaded()) {
        const bool e = app::evaluate();
        if (fresh) *fresh = e;
        return app::result_model(w, h);
    }
    static const app::result_model_s none;
    loop_s& l = shared();
    if (!l.have_front) {
        if (fresh) *fresh = false;
        return none;
    }
    if (fresh) *fresh = l.front.result_serial != l.drawn_result;
    l.drawn_result = l.front.result_serial;
    return l.front.result;
}

const char* shown_printline() {
    if (!simulation_threaded()) return app::printline();
    return shared().have_front ? shared().front.printline.c_str() : "";
}

bool shown_menu_active(const char* id) {
    if (!simulation_threaded()) return app::menu_active(id);
    loop_s& l = shared();
    auto it = l.menu_index.find(id);
    if (!l.have_front || it == l.menu_index.end() || it->second >= static_cast<int>(l.front.menu_active.size()))
        return true;
    return l.front.menu_active[it->second] != 0;
}

int shown_menu_switch(const char* id) {
    if (!simulation_threaded()) return app::menu_switch(id);
    loop_s& l = shared();
    auto it = l.menu_index.find(id);
    if (!l.have_front || it == l.menu_index.end() || it->second >= static_cast<int>(l.front.menu_switch.size()))
        return -1;
    return l.front.menu_switch[it->second];
}

}  // namespace partikum
