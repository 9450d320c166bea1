// FLTK implementations of the front-end hooks and the window's dialogs.
#include "ui/fltk_frontend.h"

#include <FL/Fl.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"

namespace partikum {

namespace {

bool deferring = false;
std::vector<std::string> deferred;  // alerts kept while deferring

// The texts come formatted from the core; "%s" keeps a '%' in them harmless.
void fltk_alert(const char* text) {
    if (deferring) deferred.emplace_back(text);
    else fl_alert("%s", text);
}
void fltk_message(const char* text) { fl_message("%s", text); }

double fltk_width(const char* text, int size) {
    fl_font(FL_HELVETICA, size);
    return fl_width(text);
}

// An internal state the program cannot work with: tell the user; the
// view's timer then closes the window (the core's stop).
void fltk_fatal(const char* text) { fl_alert("%s", text); }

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

void retry_waiting_save() {
    if (!app::save_waiting()) return;
    if (app::retry_save() == 2 && app::save_waited() >= app::save_wait_limit) app::give_up_save();
    if (app::quit_requested()) after_action();
}

void after_action() {
    show_questions();
    if (!app::quit_requested()) return;
    // every window hidden: Fl::run() returns and the program ends
    while (Fl_Window* w = Fl::first_window()) w->hide();
}

}  // namespace partikum
