// Helpers of the file and command tests: a scratch directory and recorders
// for the front-end hooks.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/alert_recorder.h"
#include "model/frontend.h"
#include "model/question.h"

namespace partikum_test {

// What a file chooser answers, the choices asked, and the answer given to them.
inline std::string& chooser_answer() {
    static std::string s;
    return s;
}
inline std::vector<std::string>& questions() {
    static std::vector<std::string> q;
    return q;
}
inline int& choice_answer() {
    static int a = 0;
    return a;
}

// Answers the pending questions as a person would who gives these answers:
// a file name with chooser_answer() (empty: Cancel), a choice with
// choice_answer(), whose text is recorded in questions().
inline void answer_questions() {
    for (int k = 0; k < 8 && partikum::question_pending(); k++) {
        const partikum::question_s q = partikum::pending_question();
        if (q.kind == partikum::QUESTION_CHOICE) {
            questions().push_back(q.text);
            partikum::answer_question(choice_answer());
        } else {
            partikum::answer_question_path(chooser_answer().c_str());
        }
    }
}

// Call after reset_state().
inline void install_recorders() {
    install_alert_recorder();
    questions().clear();
    chooser_answer().clear();
    choice_answer() = 0;
}

// Works in a fresh temporary directory, removed afterwards.
struct TempDir {
    char path[64] = "/tmp/partikum_ioXXXXXX";
    char old[4096];
    TempDir() {
        if (!getcwd(old, sizeof old) || !mkdtemp(path) || chdir(path) != 0) std::abort();
    }
    ~TempDir() {
        if (chdir(old) != 0) std::abort();
        std::string cmd = std::string("rm -rf ") + path;
        if (std::system(cmd.c_str()) != 0) std::abort();
    }
};

inline std::string slurp(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
inline void spit(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary);
    out << text;
}

}  // namespace partikum_test
