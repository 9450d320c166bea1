// Front-end hooks: what the core needs from whoever shows it to a person.
//
// The window installs FLTK's message boxes, text width and file chooser; the
// headless runner prints alerts to standard error and answers choices as its
// options say; tests install recorders. The core formats every text itself.
#pragma once

namespace partikum {

struct frontend_s {
    void (*alert)(const char* text);    // a warning box (fl_alert)
    void (*message)(const char* text);  // an information box (fl_message)
    // A question with up to three answers (fl_choice); returns 0, 1 or 2.
    // b0, b1, b2 may be null for fewer buttons.
    int (*choice)(const char* text, const char* b0, const char* b1, const char* b2);
    // Width in pixels of text drawn in FL_HELVETICA of the given size (fl_width).
    double (*text_width)(const char* text, int size);
    // Asks for a file name; returns it (valid until the next call) or null when
    // cancelled. save != 0 asks for a name to write.
    const char* (*choose_file)(const char* title, const char* pattern, const char* preset, int save);
    // The program cannot go on ("Wrong force field."): show the text. The
    // core never ends the process; the front end's loop sees core_stopped().
    void (*fatal)(const char* text);
};

extern frontend_s frontend;

// printf-style wrappers around the hooks (bounded formatting).
void fe_alert(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void fe_message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int fe_choice(const char* text, const char* b0, const char* b1, const char* b2);
double fe_width(const char* text, int size);
const char* fe_choose_file(const char* title, const char* pattern, const char* preset, int save);
// A condition the core cannot go on from: recorded as the core's stop with
// status 1, then shown by the fatal hook. Returns; the caller leaves the
// state as it was before and the front end ends its loop.
void fe_fatal(const char* text);

// The core's request to end the run, as a status instead of a process exit:
// each front end reports it its own way (the window shows it and closes, the
// runner ends with the status, the Python module raises). Status 0 is a
// normal end (the diagnostic dump of -D-1 is written), 1 a fatal condition.
// The first request is kept; the text is bounded.
void core_stop(int status, const char* text);
bool core_stopped();
int core_stop_status();
const char* core_stop_text();
void clear_core_stop();  // a new run (the Python module's next simulation)

// The hooks of a program without a window: alerts and messages go to standard
// error, choices answer `headless_choice_answer`, widths are estimated from the
// number of characters (0.55 of the font size each), no file chooser.
void install_headless_frontend();
extern int headless_choice_answer;

}  // namespace partikum
