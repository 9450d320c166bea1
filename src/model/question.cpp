// The pending question (see question.h).
#include "model/question.h"

#include <utility>

namespace partikum {

namespace {
question_s current;
}  // namespace

void (*answer_at_once)() = nullptr;

int ask(const question_s& q) {
    if (current.kind != QUESTION_NONE) return 1;
    current = q;
    if (answer_at_once) answer_at_once();
    return 0;
}

bool question_pending() { return current.kind != QUESTION_NONE; }

const question_s& pending_question() { return current; }

int answer_question(int button) {
    if (current.kind != QUESTION_CHOICE) return 1;
    if (button < 0 || button >= current.nbuttons) return 2;
    // cleared first: the continuation may ask the next question
    question_s q = std::move(current);
    current = question_s();
    if (q.on_answer) q.on_answer(button, nullptr);
    return 0;
}

int answer_question_path(const char* path) {
    if (current.kind != QUESTION_OPEN_PATH && current.kind != QUESTION_SAVE_PATH) return 1;
    question_s q = std::move(current);
    current = question_s();
    if (q.on_answer) q.on_answer(-1, path && *path ? path : nullptr);
    return 0;
}

question_s choice_question(const char* id, const std::string& text, const char* b0, const char* b1,
                           const char* b2, int safe, void (*on_answer)(int, const char*)) {
    question_s q;
    q.kind = QUESTION_CHOICE;
    q.id = id;
    q.text = text;
    for (const char* b : {b0, b1, b2})
        if (b) q.button[q.nbuttons++] = b;
    q.safe = safe;
    q.on_answer = on_answer;
    return q;
}

question_s path_question(const char* id, int kind, const char* title, const char* pattern, const char* preset,
                         void (*on_answer)(int, const char*)) {
    question_s q;
    q.kind = kind;
    q.id = id;
    q.text = title;
    q.pattern = pattern ? pattern : "";
    q.preset = preset ? preset : "";
    q.on_answer = on_answer;
    return q;
}

void reset_question_state() {
    current = question_s();
    answer_at_once = nullptr;
}

}  // namespace partikum
