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
    // The program cannot go on ("Wrong force field."): show the text. The
    // core never ends the process; the front end's loop sees core_stopped().
    void (*fatal)(const char* text);
};

extern frontend_s frontend;

// printf-style wrappers around the hooks (bounded formatting).
void fe_alert(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void fe_message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
double fe_width(const char* text, int size);
// A condition the core cannot go on from: recorded as the core's stop with
// status FATAL_EXIT_STATUS, then shown by the fatal hook. Returns; the caller leaves the
// state as it was before and the front end ends its loop.
void fe_fatal(const char* text);

// The core's request to end the run, as a status instead of a process exit:
// each front end reports it its own way (the window shows it and closes, the
// runner ends with the status, the Python module raises). The status is the
// exit status a program ends with: DUMP_EXIT_STATUS (engine/linkcell.h) after
// the diagnostic dump of a negative -D, FATAL_EXIT_STATUS after a fatal
// condition. The first request is kept; the text is bounded.
constexpr int FATAL_EXIT_STATUS = 3;
void core_stop(int status, const char* text);
bool core_stopped();
int core_stop_status();
const char* core_stop_text();
void clear_core_stop();  // a new run (the Python module's next simulation)

// The hooks of a program without a window: alerts and messages go to standard
// error, widths are estimated from the number of characters (0.55 of the
// font size each).
void install_headless_frontend();

}  // namespace partikum
