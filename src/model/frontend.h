// Front-end hooks: what the core needs from whoever shows it to a person.
//
// The window installs FLTK's message boxes and text width; the headless
// runner prints alerts to standard error; tests install recorders. The core
// formats every text itself. Questions that need an answer are no hook:
// they are state (model/question.h), answered when the front end is ready.
#pragma once

namespace partikum {

struct frontend_s {
    void (*alert)(const char* text);    // a warning box (fl_alert)
    void (*message)(const char* text);  // an information box (fl_message)
    // Width in pixels of text drawn in FL_HELVETICA of the given size (fl_width).
    double (*text_width)(const char* text, int size);
    // The program cannot go on ("Wrong force field."): show it, wait, exit(0).
    void (*fatal)(const char* text);
};

extern frontend_s frontend;

// printf-style wrappers around the hooks (bounded formatting).
void fe_alert(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void fe_message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
double fe_width(const char* text, int size);
[[noreturn]] void fe_fatal(const char* text);

// The hooks of a program without a window: alerts and messages go to standard
// error, widths are estimated from the number of characters (0.55 of the
// font size each).
void install_headless_frontend();

}  // namespace partikum
