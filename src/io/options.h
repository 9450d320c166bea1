// Program options shared by the window and the headless runner.
//
// An argument is a program option when it begins with "-" and its second
// character is an upper-case letter; the value follows the letter with no
// space. Everything else (the program path first) is collected for the
// toolkit. The last of repeated options applies.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "model/defaults.h"

namespace partikum {

struct startup_s {
    int debug = 0;
    double fps = defaults::fps;          // -F
    double timeout = defaults::timeout;  // -T
    double delay = defaults::delay;      // -U, microseconds
    bool fps_set = false, timeout_set = false, delay_set = false;
    int N = defaults::N;      // -N, clamped to 1..Nlimit after parsing
    bool N_set = false;
    std::string protocol;     // -O; empty = keep the default name
    int init = 0;             // -I, a configuration number
    int seed = 0;             // -Z; 0 = from the clock
    bool have_commands = false;
    std::string commands;     // -P list
    std::string file;         // start-up file name (also set by -I)
    std::vector<std::string> fltk_args;  // everything else, program path first
    // Options whose values could not be taken: what was wrong, and what the
    // window does instead (the setting then holds its default, N the nearest
    // allowed number). The front end says them.
    struct problem_s {
        std::string what, fallback;
    };
    std::vector<problem_s> problems;
};

// Parses argv. Returns -1 to go on, otherwise the exit status the program
// must end with now (the usage text has then been written to `err`): 0
// after an unknown upper-case option. A value that is no number of its
// kind or outside its range (-Iabc, -I17, -N-1, -N99999999999, an -O name
// too long) is listed in s.problems; the setting keeps its default.
// Arguments the caller knows itself (the headless runner's long options) are
// passed over when `skip` says so.
int parse_options(int argc, char** argv, startup_s& s, FILE* err,
                  bool (*skip)(const char* arg) = nullptr);

// The usage text, with the current frame delay in microseconds.
void print_usage(FILE* err, double delay);

// The extension of a file name: from its last '.' after the last '/' or '\\'
// ("" when there is none).
std::string file_extension(const std::string& name);

}  // namespace partikum
