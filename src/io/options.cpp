// Program options shared by the window and the headless runner.
#include "io/options.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "measure/protocol.h"
#include "model/outfile.h"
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

namespace {

// A whole number that is all of the text (a sign allowed); false for an
// empty text, a word, a fraction or one beyond the range of long.
bool whole(const char* text, long& out) {
    if (!*text) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (*end || errno == ERANGE) {
        if (!*end && errno == ERANGE) out = v;  // the range end, for a clamp
        return false;
    }
    out = v;
    return true;
}

// One problem with an option, kept for the front end: the window says it
// and goes on with `fallback`, the headless runner says it and stops.
void problem(startup_s& s, const char* fallback, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void problem(startup_s& s, const char* fallback, const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    s.problems.push_back({buf, fallback});
}

// The shown part of an option's value (a name of 10 000 bytes is not repeated).
std::string shown(const char* val) {
    std::string v = val;
    if (v.size() > 40) v = v.substr(0, 37) + "...";
    return v;
}

}  // namespace

int parse_options(int argc, char** argv, startup_s& s, FILE* err, bool (*skip)(const char*)) {
    // A single argument that is not an option is the start-up file; the
    // toolkit then gets no argument at all.
    if (argc == 2 && argv[1][0] != '-') {
        s.file = argv[1];
        return -1;
    }
    const startup_s defaults;
    for (int i = 0; i < argc; i++) {
        const char* arg = argv[i];
        if (i > 0 && skip && skip(arg)) continue;
        if (i == 0 || arg[0] != '-' || arg[1] < 'A' || arg[1] > 'Z') {
            s.fltk_args.push_back(arg);
            continue;
        }
        const char* val = arg + 2;
        long n = 0;
        switch (arg[1]) {
            case 'D':
                if (*val && !whole(val, n)) {
                    problem(s, "-D1 is used", "option -D%s: the debug cycles are no whole number",
                            shown(val).c_str());
                    n = 1;
                }
                s.debug = n < INT_MIN ? INT_MIN : n > INT_MAX ? INT_MAX : static_cast<int>(n);
                if (s.debug == 0) s.debug = 1;
                break;
            case 'F': s.fps = std::atof(val); s.fps_set = true; break;
            case 'I':
                // a prepared system by its number, or a .sim file to start from
                s.file = val;
                s.init = 0;
                if (file_extension(val) == ".sim") break;
                if (!whole(val, n) || n < 0 || n > 16) {
                    problem(s, "the gas (0) is started", "option -I%s: no prepared system 0 ... 16 and no NAME.sim",
                            shown(val).c_str());
                    s.file.clear();
                    break;
                }
                s.init = static_cast<int>(n);
                break;
            case 'N': {
                const bool number = whole(val, n);
                if (!number && !(*val && n != 0)) {
                    problem(s, "N=300 is used", "option -N%s: the number of particles is no whole number",
                            shown(val).c_str());
                    s.N = defaults.N;
                } else if (!number || n < 1 || n > Nlimit) {
                    s.N = n < 1 ? 1 : Nlimit;
                    const std::string used = "N=" + std::to_string(s.N) + " is used";
                    problem(s, used.c_str(), "option -N%s: the number of particles is outside 1 ... %d",
                            shown(val).c_str(), Nlimit);
                } else {
                    s.N = static_cast<int>(n);
                }
                s.N_set = true;
                break;
            }
            case 'O':
                // one limit for every file written under the name (".txt"
                // and the longest suffix included)
                if (!protocol_name_fits(val)) {
                    problem(s, "the protocol name stays \"partikum\"",
                            "option -O: filename too long (%zu bytes, at most %zu)", std::strlen(val),
                            PROTOCOL_NAME_MAX);
                    s.protocol.clear();
                    break;
                }
                s.protocol = val;
                break;
            case 'P':
                // the last list holds, as always; a list dropped without a word
                // would be a setting silently not made
                if (s.have_commands && err)
                    std::fprintf(err, "option -P%s replaces the earlier -P%s: only the last list is performed\n",
                                 shown(val).c_str(), shown(s.commands.c_str()).c_str());
                s.commands = val;
                s.have_commands = true;
                break;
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
            case 'Z':
                if (*val && (!whole(val, n) || n < INT_MIN || n > INT_MAX)) {
                    problem(s, "the seed comes from the clock", "option -Z%s: the seed is no whole number",
                            shown(val).c_str());
                    n = 0;
                }
                s.seed = static_cast<int>(n);
                break;
            default:
                print_usage(err, s.delay);
                return 0;
        }
    }
    if (s.N < 1) s.N = 1;
    if (s.N > Nlimit - 1) s.N = Nlimit;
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
