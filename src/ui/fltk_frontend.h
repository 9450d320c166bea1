// The window's side of the seam: FLTK's message boxes and text width for
// the core's hooks, and the window's own dialogs for the core's questions.
#pragma once

namespace partikum {

// Installs the FLTK hooks into `frontend`. Call once the toolkit is usable
// (before the first window is shown is fine: the boxes open their own).
void install_fltk_frontend();

// Measures the characters of the core's texts in the panels' fonts, so
// that the text-width hook answers on the simulation thread too (which
// must not call the toolkit). Once, on the event loop's thread.
void prepare_text_widths();

// While on, the core's alerts are kept instead of shown; turning it off
// shows the kept ones, in order. The start-up keeps them until the window
// is laid out for the first configuration.
void defer_alerts(bool on);

// Shows the pending question (app/app.h) in the window's own dialog and
// answers it, and so on while its answer asks the next one (a file name,
// then "Overwrite?"). A question shown already (its box runs an event loop
// of its own, in which timers and callbacks go on) is not shown twice.
// Returns whether a question was shown.
bool show_questions();
// True while a question's box is open.
bool question_shown();

// A save answer that found the folder busy (another run writing its
// protocol there): one more try per timer tick, so the window stays live
// while it waits (the information panel says so); after
// app::save_wait_limit seconds it gives up with the core's alert (the
// recording goes on, nothing lost). Quit granted by the save: the program ends.
void retry_waiting_save();
// Its part in the core alone (the simulation thread's tick; the window
// learns of a granted Quit from the frame's record).
void retry_save_once();

// After an action that may have asked a question or granted Quit: shows
// the question, then ends the program (hides every window) when Quit has
// been granted.
void after_action();

// The dialogs behind show_questions(), replaceable by tests: a choice of up
// to three buttons (fl_choice: b1 and b2 may be null; returns the index),
// and a file chooser (returns the chosen path, "" when cancelled).
extern int (*choice_box)(const char* text, const char* b0, const char* b1, const char* b2);
extern const char* (*file_box)(const char* title, const char* pattern, const char* preset, bool save);

}  // namespace partikum
