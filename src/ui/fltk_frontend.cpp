// FLTK implementations of the front-end hooks and the window's dialogs.
#include "ui/fltk_frontend.h"

#include <FL/Fl.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <FL/fl_utf8.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/app.h"
#include "ui/simloop.h"

namespace partikum {

namespace {

bool deferring = false;
std::vector<std::string> deferred;  // alerts kept while deferring

// The thread of the event loop: the only one that may call the toolkit.
const std::thread::id ui_thread = std::this_thread::get_id();
bool off_ui_thread() { return std::this_thread::get_id() != ui_thread; }

// The texts come formatted from the core; "%s" keeps a '%' in them harmless.
// From the simulation thread they go to the event loop, which shows them.
void fltk_alert(const char* text) {
    if (off_ui_thread()) post_dialog(DIALOG_ALERT, text);
    else if (deferring) deferred.emplace_back(text);
    else fl_alert("%s", text);
}
void fltk_message(const char* text) {
    if (off_ui_thread()) post_dialog(DIALOG_MESSAGE, text);
    else fl_message("%s", text);
}

// Text widths on the simulation thread, which must not call the toolkit:
// the advance of every character the core's texts use, measured on the
// event loop's thread before that thread starts, for the sizes the panels'
// models use. A text's width is the sum of its characters' advances (the
// toolkit places them so, without kerning); a character or size not
// measured takes that of a digit, scaled to the size.
constexpr int WIDTH_MIN = 11, WIDTH_MAX = 20;  // the panels' sizes (16 and 20, smaller where a line must fit)
struct widths_s {
    bool ready = false;
    std::vector<unsigned> chars;                  // sorted code points
    std::vector<double> advance[WIDTH_MAX + 1];   // per size, per code point
} widths;

double measured_width(const char* text, int size) {
    const int s = size < WIDTH_MIN ? WIDTH_MIN : size > WIDTH_MAX ? WIDTH_MAX : size;
    const double scale = static_cast<double>(size) / s;
    const std::vector<double>& a = widths.advance[s];
    const double digit = a.empty() ? 0.55 * s : a[static_cast<size_t>('0' - 32)];
    double sum = 0;
    const char* end = text + std::strlen(text);
    for (const char* p = text; p < end;) {
        int len = 1;
        const unsigned c = fl_utf8decode(p, end, &len);
        p += len > 0 ? len : 1;
        const auto it = std::lower_bound(widths.chars.begin(), widths.chars.end(), c);
        if (it != widths.chars.end() && *it == c && !a.empty()) sum += a[static_cast<size_t>(it - widths.chars.begin())];
        else sum += digit;
    }
    return sum * scale;
}

double fltk_width(const char* text, int size) {
    if (off_ui_thread()) return measured_width(text, size);
    fl_font(FL_HELVETICA, size);
    return fl_width(text);
}

// An internal state the program cannot work with: tell the user; the
// view's timer then closes the window (the core's stop).
void fltk_fatal(const char* text) {
    if (off_ui_thread()) post_dialog(DIALOG_ALERT, text);
    else fl_alert("%s", text);
}

int fltk_choice(const char* text, const char* b0, const char* b1, const char* b2) {
    return fl_choice("%s", b0, b1, b2, text);
}

// The chosen name must outlive the chooser: kept here until the next call.
std::string chosen_file;

const char* fltk_choose_file(const char* title, const char* pattern, const char* preset, bool save) {
    Fl_Native_File_Chooser chooser;
    chooser.type(save ? Fl_Native_File_Chooser::BROWSE_SAVE_FILE : Fl_Native_File_Chooser::BROWSE_FILE);
    chooser.title(title);
    if (pattern && *pattern) chooser.filter(pattern);
    chooser.directory(preset && *preset ? preset : ".");
    chosen_file.clear();
    switch (chooser.show()) {
        case -1: fl_alert("%s\n", chooser.errmsg()); return "";
        case 1: return "";  // cancelled
        default: break;
    }
    if (const char* name = chooser.filename()) chosen_file = name;
    return chosen_file.c_str();
}

bool shown = false;

}  // namespace

int (*choice_box)(const char*, const char*, const char*, const char*) = fltk_choice;
const char* (*file_box)(const char*, const char*, const char*, bool) = fltk_choose_file;

void prepare_text_widths() {
    if (widths.ready) return;
    // printable ASCII first (a digit's index is '0' - 32), then Latin-1,
    // Greek and the signs the panels use
    for (unsigned c = 32; c < 127; c++) widths.chars.push_back(c);
    for (unsigned c = 0xA0; c < 0x100; c++) widths.chars.push_back(c);
    for (unsigned c = 0x391; c <= 0x3C9; c++) widths.chars.push_back(c);
    for (unsigned c : {0x2013u, 0x2014u, 0x2026u, 0x2032u, 0x2080u, 0x2081u, 0x2082u, 0x2192u, 0x2212u, 0x221Eu,
                       0x2248u, 0x2264u, 0x2265u, 0x27E8u, 0x27E9u})
        widths.chars.push_back(c);
    std::sort(widths.chars.begin(), widths.chars.end());
    for (int s = WIDTH_MIN; s <= WIDTH_MAX; s++) {
        fl_font(FL_HELVETICA, s);
        for (unsigned c : widths.chars) {
            char buf[8];
            const int n = fl_utf8encode(c, buf);
            widths.advance[s].push_back(fl_width(buf, n));
        }
    }
    widths.ready = true;
}

void install_fltk_frontend() { app::set_frontend(fltk_alert, fltk_message, fltk_width, fltk_fatal); }

bool question_shown() { return shown; }

void defer_alerts(bool on) {
    deferring = on;
    if (on) return;
    const std::vector<std::string> kept = std::move(deferred);
    deferred.clear();
    for (const std::string& text : kept) fl_alert("%s", text.c_str());
}

bool show_questions() {
    if (shown || !app::question_pending()) return false;
    shown = true;
    // an answer may ask the next question; a handful at most
    for (int k = 0; k < 8 && app::question_pending(); k++) {
        const question_s q = app::question();  // the answer replaces it
        if (q.kind == QUESTION_CHOICE) {
            const char* b[3] = {nullptr, nullptr, nullptr};
            for (int i = 0; i < q.nbuttons; i++) b[i] = q.button[i].c_str();
            if (app::answer(choice_box(q.text.c_str(), b[0], b[1], b[2])) == 2) {
                // no such button: nothing saved or cleared, asked again at the next tick
                std::fputs("fl_choice: bad return value\n", stderr);
                break;
            }
        } else {
            app::answer_path(file_box(q.text.c_str(), q.pattern.c_str(), q.preset.c_str(),
                                      q.kind == QUESTION_SAVE_PATH));
        }
    }
    shown = false;
    return true;
}

void retry_save_once() {
    if (!app::save_waiting()) return;
    if (app::retry_save() == app::SAVE_BUSY && app::save_waited() >= app::save_wait_limit) app::give_up_save();
}

void retry_waiting_save() {
    if (!app::save_waiting()) return;
    retry_save_once();
    if (app::quit_requested()) after_action();
}

void after_action() {
    show_questions();
    if (!app::quit_requested()) return;
    // every window hidden: Fl::run() returns and the program ends
    while (Fl_Window* w = Fl::first_window()) w->hide();
}

}  // namespace partikum
