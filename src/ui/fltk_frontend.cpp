// FLTK implementations of the front-end hooks.
#include "ui/fltk_frontend.h"

#include <FL/Fl.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <string>

#include "model/frontend.h"

namespace partikum {

namespace {

// The texts come formatted from the core; "%s" keeps a '%' in them harmless.
void fltk_alert(const char* text) { fl_alert("%s", text); }
void fltk_message(const char* text) { fl_message("%s", text); }

int fltk_choice(const char* text, const char* b0, const char* b1, const char* b2) {
    return fl_choice("%s", b0, b1, b2, text);
}

double fltk_width(const char* text, int size) {
    fl_font(FL_HELVETICA, size);
    return fl_width(text);
}

// The chosen name must outlive the chooser: kept here until the next call.
std::string chosen_file;

const char* fltk_choose_file(const char* title, const char* pattern, const char* preset, int save) {
    Fl_Native_File_Chooser chooser;
    chooser.type(save ? Fl_Native_File_Chooser::BROWSE_SAVE_FILE
                      : Fl_Native_File_Chooser::BROWSE_FILE);
    chooser.title(title);
    if (pattern) chooser.filter(pattern);
    chooser.directory(preset && *preset ? preset : ".");
    switch (chooser.show()) {
        case -1:
            fl_alert("%s\n", chooser.errmsg());
            return nullptr;
        case 1:  // cancelled
            return nullptr;
        default: break;
    }
    const char* name = chooser.filename();
    if (!name || !*name) return nullptr;
    chosen_file = name;
    return chosen_file.c_str();
}

// An internal state the program cannot work with: tell the user; the
// view's timer then closes the window (the core's stop).
void fltk_fatal(const char* text) { fl_alert("%s", text); }

}  // namespace

void install_fltk_frontend() {
    frontend = frontend_s{fltk_alert, fltk_message, fltk_choice, fltk_width, fltk_choose_file,
                          fltk_fatal};
}

}  // namespace partikum
