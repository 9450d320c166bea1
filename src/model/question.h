// Questions to the user as state: the core never waits for an answer.
//
// A part of the core that needs a decision (the end of a recording, Quit
// with unsaved blocks, overwriting a file) or a file name (the protocol
// name, a .sim file to load or save) posts a question here and returns. The
// tick reports it pending and the simulation does not advance while it is;
// the front end shows it its own way (a modal box, a prompt, an automatic
// answer) and answers with a button index or a path. The answer runs the
// continuation the asker left, which may post the next question (a file
// name first, then "Overwrite?").
//
// One question at a time: asking while another is pending is refused.
#pragma once

#include <string>

namespace partikum {

enum question_kind_e {
    QUESTION_NONE = 0,
    QUESTION_CHOICE = 1,     // answered with a button index
    QUESTION_OPEN_PATH = 2,  // answered with the path of an existing file (or cancelled)
    QUESTION_SAVE_PATH = 3   // answered with the path of a file to write (or cancelled)
};

struct question_s {
    int kind = QUESTION_NONE;
    // What is asked, for front ends that answer by name (the runner, tests):
    // "end_of_recording", "not_enough_blocks", "quit", "overwrite",
    // "protocol_name", "load", "save_as".
    std::string id;
    std::string text;         // the message; for a path, the chooser's title
    std::string button[3];    // choice: the answers, left to right
    int nbuttons = 0;
    int safe = 0;             // the answer that loses and changes nothing (Escape, a closed box)
    std::string pattern;      // path: filter, "NAME\t*.ext"
    std::string preset;       // path: where the chooser starts (a folder or a name)
    // The continuation: the button (choice), or the path (null = cancelled).
    void (*on_answer)(int button, const char* path) = nullptr;
};

// Posts a question. Returns 0, or 1 (nothing posted) while another is pending.
int ask(const question_s& q);
bool question_pending();
// The pending question (kind QUESTION_NONE when there is none).
const question_s& pending_question();

// Answers a choice with a button index. Returns 0; 1 when nothing is
// pending or the question wants a path; 2 for an index that is no button
// (the question stays pending).
int answer_question(int button);
// Answers a path question; null or "" is Cancel. Returns 0, or 1 when no
// path question is pending.
int answer_question_path(const char* path);

// A choice of up to three buttons with the given safe answer (helper of ask).
question_s choice_question(const char* id, const std::string& text, const char* b0, const char* b1,
                           const char* b2, int safe, void (*on_answer)(int, const char*));
// A path question.
question_s path_question(const char* id, int kind, const char* title, const char* pattern, const char* preset,
                         void (*on_answer)(int, const char*));

// A front end that answers at once (the runner, tests) installs this: it is
// called right after a question is posted and may answer it there, so that
// the asker's continuation has run when ask() returns. Null: the question
// waits for the front end.
extern void (*answer_at_once)();

// Drops a pending question unanswered, and answer_at_once (a reset).
void reset_question_state();

}  // namespace partikum
