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

namespace partikum_test {

// What the file chooser answers, and the questions asked.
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
inline const char* fake_chooser(const char*, const char*, const char*, int) {
    return chooser_answer().empty() ? nullptr : chooser_answer().c_str();
}
inline int fake_choice(const char* text, const char*, const char*, const char*) {
    questions().push_back(text);
    return choice_answer();
}

// Call after reset_state().
inline void install_recorders() {
    install_alert_recorder();
    questions().clear();
    chooser_answer().clear();
    choice_answer() = 0;
    partikum::frontend.choose_file = fake_chooser;
    partikum::frontend.choice = fake_choice;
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
