// The simulation on its own thread beside a real window: the window's
// actions reach the core in the order given, every record it shows is one
// frame (its picture and its panels agree), and the widgets follow the
// core's values without undoing what the user has just done.
// gtest before FLTK: the X11 headers define None.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "io/options.h"
#include "model/frontend.h"
#include "ui/infopanel.h"
#include "ui/panels.h"
#include "ui/simloop.h"
#include "ui/simulate.h"
#include "ui/widgets.h"

namespace partikum {
namespace {

double width16(const char* s, int size) { return 0.55 * size * std::char_traits<char>::length(s); }

// The window as main builds it, up to its first frame: the configuration
// of 300 disks with seed 7, the control values given, the first half of
// the first tick done.
struct window_s {
    std::unique_ptr<Fl_Double_Window> win;
    Simulate* view = nullptr;
    ~window_s() {
        if (win) win->hide();
        win.reset();
        Fl::wait(0.01);
        app::reset();
    }
};

void open_window(window_s& w, const std::vector<std::pair<const char*, double>>& controls) {
    app::reset();
    frontend.text_width = width16;
    startup_s s;
    s.N = 300;
    s.seed = 7;
    app::apply_options(s);
    w.win.reset(new Fl_Double_Window(1192, 736, "frames"));
    new Panel(712, 24, 480, 712);
    w.view = new Simulate(0, 24, 712, 712);
    w.view->hold(true);
    w.win->end();
    w.win->show();
    for (int i = 0; i < 200 && !w.win->visible_r(); i++) Fl::wait(0.02);
    for (int i = 0; i < 10; i++) Fl::wait(0.01);  // its exposure, while the view is held
    ASSERT_EQ(app::start_configuration(s), 0);
    for (const auto& c : controls) app::set_control(c.first, c.second);
    app::tick_begin();
    w.view->hold(false);
}

class SimLoop : public ::testing::Test {
protected:
    void SetUp() override {
        open_window(w, {});
        win = w.win.get();
        start_simulation_thread(true);
    }
    void TearDown() override { stop_simulation_thread(); }
    // Runs the event loop until `done` holds for the shown record (10 s at most).
    bool until(const std::function<bool(const frame_record_s&)>& done) {
        for (int i = 0; i < 500; i++) {
            Fl::wait(0.02);
            const frame_record_s* f = shown_record();
            if (f && done(*f)) return true;
        }
        return false;
    }
    template <class W> W* find_widget() {
        for (int k = 0; k < win->children(); k++)
            if (W* w = dynamic_cast<W*>(win->child(k))) return w;
        return nullptr;
    }
    // The N of the information panel's first line ("N=300 LJ ...").
    static int info_n(const frame_record_s& f) {
        for (const app::info_span_s& s : f.info.spans)
            if (s.row == 0 && s.text.compare(0, 2, "N=") == 0) return std::atoi(s.text.c_str() + 2);
        return -1;
    }
    window_s w;
    Fl_Double_Window* win = nullptr;
};

// Twenty pushes of N+ while the frames run: each is applied once and in
// turn (N ends at 320), and in every record shown on the way the picture's
// disks and the information panel's N are those of one frame.
TEST_F(SimLoop, PushesArriveInOrderAndEveryRecordIsOneFrame) {
    ASSERT_TRUE(until([](const frame_record_s& f) { return f.frames > 0; }));
    int seen = 0, torn = 0, last = 0;
    for (int k = 0; k < 20; k++) {
        act_press("N+");
        Fl::wait(0.005);
        if (const frame_record_s* f = shown_record()) {
            seen++;
            torn += f->picture.n != static_cast<int>(f->picture.r.size()) || info_n(*f) != f->picture.n;
            EXPECT_GE(f->picture.n, last) << "N never goes back";
            last = f->picture.n;
        }
    }
    ASSERT_TRUE(until([](const frame_record_s& f) { return f.picture.n == 320; })) << "N=" << last;
    const frame_record_s& f = *shown_record();
    EXPECT_EQ(info_n(f), 320);
    EXPECT_EQ(torn, 0) << "of " << seen << " records";
    // the frames go on at their own pace after the actions
    const long frames = f.frames;
    EXPECT_TRUE(until([&](const frame_record_s& g) { return g.frames > frames + 3; }));
}

// Two commands typed one after the other: the second one wins, and the T
// slider, which the core moved, shows it once both are applied.
TEST_F(SimLoop, CommandsInTheirOrderAndTheSliderFollowsTheCore) {
    Input* cmd = find_widget<Input>();
    ASSERT_NE(cmd, nullptr);
    FillSlider* t = nullptr;
    for (int k = 0; k < win->children() && !t; k++) {
        FillSlider* s = dynamic_cast<FillSlider*>(win->child(k));
        if (s && std::string(s->label()) == "T") t = s;
    }
    ASSERT_NE(t, nullptr);
    for (const char* text : {"T=0.5", "T=0.7"}) {
        cmd->text(text);
        cmd->do_callback();
        EXPECT_STREQ(cmd->text(), "") << "the field is empty again at once";
    }
    const size_t it = [] {
        const auto& table = app::control_table();
        for (size_t i = 0; i < table.size(); i++)
            if (std::string(table[i].id) == "T") return i;
        return table.size();
    }();
    ASSERT_TRUE(until([&](const frame_record_s& f) {
        return it < f.controls.size() && std::fabs(f.controls[it].value - std::log(0.7)) < 1e-9;
    }));
    ASSERT_TRUE(until([&](const frame_record_s&) { return std::fabs(t->value() - std::log(0.7)) < 1e-9; }));
    // a slider the user moves is not put back by the records that come
    // before its action is applied (a few, as the frames keep their pace)
    for (double v : {1.5, 2.0, 2.5}) {
        t->value(std::log(v));
        t->do_callback();
        bool back = false;
        ASSERT_TRUE(until([&](const frame_record_s& f) {
            back = back || std::fabs(t->value() - std::log(v)) > 1e-12;
            return std::fabs(f.controls[it].value - std::log(v)) < 1e-9 && f.frames > 0;
        }));
        EXPECT_FALSE(back) << "T=" << v;
        EXPECT_NEAR(t->value(), std::log(v), 1e-12);
    }
}

// The run switch off: the frames go on at the timer (the controls are read,
// nothing moves); the thread waits between them instead of spinning, and
// the picture of the last frame stays.
TEST_F(SimLoop, StoppedRunWaitsAndKeepsThePicture) {
    LightButton* run = nullptr;
    for (int k = 0; k < win->children() && !run; k++) {
        LightButton* b = dynamic_cast<LightButton*>(win->child(k));
        if (b && std::string(b->label()) == "run") run = b;
    }
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(until([](const frame_record_s& f) { return f.frames > 2; }));
    run->value(0);
    run->do_callback();
    ASSERT_TRUE(until([](const frame_record_s& f) { return !f.picture.running; }));
    const std::vector<vector> r = shown_record()->picture.r;
    const long frames = shown_record()->frames;
    ASSERT_TRUE(until([&](const frame_record_s& f) { return f.frames > frames + 5; }));
    const frame_record_s& f = *shown_record();
    ASSERT_EQ(f.picture.r.size(), r.size());
    for (size_t i = 0; i < r.size(); i++) {
        EXPECT_EQ(f.picture.r[i].x, r[i].x);
        EXPECT_EQ(f.picture.r[i].y, r[i].y);
    }
}

// What the frames leave: every coordinate and the next random number.
std::vector<double> outcome() {
    const app::view_s v = app::view();
    std::vector<double> o;
    for (int i = 0; i < v.n; i++) {
        o.push_back(v.r[i].x);
        o.push_back(v.r[i].y);
        o.push_back(v.colour[i]);
    }
    o.push_back(app::random01());
    return o;
}

// Forty frames on the simulation thread end exactly where forty frames of
// the window's own timer end (the view's draw ran the frame there): the
// same calls of the core in the same order, also where painting draws the
// simulation's random numbers (the fading points of Traces, the colours of
// Random) and under Monte Carlo.
TEST(SimLoopFrames, SameFramesAsWithoutTheThread) {
    const long K = 40;
    const std::vector<std::vector<std::pair<const char*, double>>> cases = {
        {},
        {{"drawmode", 1}, {"colormode", 4}},
        {{"drawmode", 2}, {"colormode", 5}, {"speed", 0.5}},
    };
    for (size_t c = 0; c < cases.size(); c++) {
        SCOPED_TRACE(c);
        std::vector<double> timer, thread;
        {
            window_s w;
            open_window(w, cases[c]);
            w.win->redraw();
            Fl::flush();  // the first frame, as main draws it
            for (long k = 1; k < K; k++) Simulate::timer_callback(w.view);
            Fl::remove_timeout(Simulate::timer_callback, w.view);
            timer = outcome();
        }
        {
            window_s w;
            open_window(w, cases[c]);
            limit_simulation_frames(K);
            start_simulation_thread(true);
            for (int i = 0; i < 1000; i++) {
                const frame_record_s* f = shown_record();
                if (f && f->frames >= K) break;
                Fl::wait(0.01);
            }
            stop_simulation_thread();
            limit_simulation_frames(-1);
            ASSERT_NE(shown_record(), nullptr);
            EXPECT_EQ(shown_record()->frames, K);
            thread = outcome();
        }
        ASSERT_EQ(timer.size(), thread.size());
        size_t differ = 0;
        for (size_t i = 0; i < timer.size(); i++) differ += timer[i] != thread[i];
        EXPECT_EQ(differ, 0u) << "of " << timer.size();
    }
}

}  // namespace
}  // namespace partikum
