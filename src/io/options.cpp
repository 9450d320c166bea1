// Program options shared by the window and the headless runner.
#include "io/options.h"

#include <cstdlib>
#include <cstring>

#include "model/state.h"

namespace partikum {

void print_usage(FILE* err, double delay) {
    std::fprintf(err,
                 "PARTIKUM 09/2025 options (NO SPACE BEFORE NUMBER):\n"
                 "  <FILE>     (NAME.sim) open sim-file on start (single argument only)\n"
                 "  -D<CYCLES> debug mode (timing and technical info printed every CYCLES)\n"
                 "             disabled in Windows (recompile with -mconsole)\n"
                 "  -D         the same as -D1\n"
                 "  -D-1       debug linked-cell list method\n"
                 "  -h         get help on lowercase FLTK options\n"
                 "  -I<INIT>   start, see menu Prepare system for numbers [default=0=Gas]\n"
                 "  -N<N>      number of particles (the same as -PN=<N>)\n"
                 "  -P<LIST>   comma-separated parameter list, the same as for input field \"cmd:\"\n"
                 "             performed after -I, -N\n"
                 "  -U<DELAY>  delays in s added, use if the widgets are lazy [default=%g]\n"
                 "  -Z<SEED>   random number seed; default=0=time\n"
                 "In case of multiple instances of the same option, the last one applies.\n"
                 "FLTK options are in lowercase and with a space before a number, get them by:\n"
                 "  partikum -x\n"
                 "Do not change too much the default geometry -g %dx%d\n"
                 "EXAMPLE:\n"
                 "  partikum -g 1150x700 -I7 -N600 -Pg=-0.02,tau=0.5\n",
                 delay, 1192, 736);
}

int parse_options(int argc, char** argv, startup_s& s, FILE* err, bool (*skip)(const char*)) {
    // A single argument that is not an option is the start-up file; the
    // toolkit then gets no argument at all.
    if (argc == 2 && argv[1][0] != '-') {
        s.file = argv[1];
        return -1;
    }
    for (int i = 0; i < argc; i++) {
        const char* arg = argv[i];
        if (i > 0 && skip && skip(arg)) continue;
        if (i == 0 || arg[0] != '-' || arg[1] < 'A' || arg[1] > 'Z') {
            s.fltk_args.push_back(arg);
            continue;
        }
        const char* val = arg + 2;
        switch (arg[1]) {
            case 'D':
                s.debug = std::atoi(val);
                if (s.debug == 0) s.debug = 1;
                break;
            case 'F': s.fps = std::atof(val); s.fps_set = true; break;
            case 'I':
                s.init = std::atoi(val);
                s.file = val;
                break;
            case 'N': s.N = std::atoi(val); s.N_set = true; break;
            case 'O':
                if (std::strlen(val) > 250) return 4;
                s.protocol = val;
                break;
            case 'P': s.commands = val; s.have_commands = true; break;
            case 'T': s.timeout = std::atof(val); s.timeout_set = true; break;
            case 'U': {
                // held within 0 ... 1000 s: the microseconds must fit an int, and a
                // negative delay would become a sleep of hours
                double sec = std::atof(val);
                sec = sec > 0 ? (sec < 1000 ? sec : 1000) : 0;  // also nan -> 0
                s.delay = static_cast<int>(sec * 1000000 + 0.5);
                s.delay_set = true;
                break;
            }
            case 'Z': s.seed = std::atoi(val); break;
            default:
                print_usage(err, s.delay);
                return 0;
        }
    }
    if (s.N < 1) s.N = 1;
    if (s.N > NMAX - 1) s.N = NMAX;
    if (s.init < 0 || s.init > 16) s.init = 0;
    return -1;
}

std::string file_extension(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return "";
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos && slash > dot) return "";
    return name.substr(dot);
}

}  // namespace partikum
