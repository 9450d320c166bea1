// partikum-batch: the simulation cycle without a window.
//
// Prolog: the program options (those of the window) and the runner's long
// options; the state and plain controls; the first configuration.
// Loop: the same timer ticks the window runs, without drawing: the tick's
// visibility and recording switch, the block evaluation of the result panel,
// the frame of the view, the tick's re-arming.
// Epilog: the recording saved as the "save" answer of the end-of-recording
// dialog would, the statistics, the configuration and exports written.
//
// Standard output is deterministic for a given seed; timing goes to stderr.
//
// A start that cannot be honoured (a bad option, a start-up file that cannot
// be loaded, a protocol name that does not fit, a protocol that cannot be
// continued) says why on standard error and ends with START_BAD_OPTION (4)
// or START_BAD_FILE (2) before anything is written.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"

using namespace partikum;
namespace app = partikum::app;

namespace {

struct batch_s {
    long frames = 0;
    long equilibrate = 0;  // frames before the recording starts
    bool record = false;
    bool append = false;   // continue the protocol instead of overwriting it
    int include = -1;   // incl choice, -1 = leave
    int csv = -1;       // CSV button, -1 = leave
    bool comma = false;
    int method = -1;    // Method menu entry, -1 = none
    int walls = -1;     // wall buttons, -1 = leave
    int threads = -1;   // threads of the pair loops, -1 = leave
    std::string save;
    std::string checkpoint;  // the whole state written after the last frame
    std::string resume;      // the run continued from this checkpoint
    bool export_ff = false;
    bool export_lammps = false;
    bool reproducible = false;  // the same numbers on every machine (model/arith.h)
    bool novector = false;      // the pair loops as on a processor without AVX2
};

bool is_long_option(const char* arg) { return arg[0] == '-' && arg[1] == '-'; }

// Reads a whole number from text that must be all digits (with a sign).
bool whole_number(const char* s, long lo, long hi, long& out) {
    if (!*s) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

// The usage text of --help (and after an unknown long option, on stderr).
void batch_usage(FILE* out) {
    std::fputs(
        "partikum-batch: the simulation cycle of partikum without a window\n"
        "Usage: partikum-batch [program options] [FILE.sim] [long options]\n"
        "Program options as for partikum (NO SPACE BEFORE NUMBER):\n"
        "  <FILE>     (NAME.sim) open sim-file on start\n"
        "  -D<CYCLES> debug mode (timing and technical info on standard error every CYCLES)\n"
        "  -I<INIT>   start, see menu Prepare system for numbers [default=0=Gas]\n"
        "  -N<N>      number of particles (the same as -PN=<N>)\n"
        "  -O<NAME>   protocol name: NAME.txt, NAME.csv, ... [default=partikum]\n"
        "  -P<LIST>   comma-separated parameter list, the same as for input field \"cmd:\"\n"
        "             performed after -I, -N\n"
        "  -Z<SEED>   random number seed; default=0=time\n"
        "  -F -T -U   the window's timing, accepted without effect here\n"
        "  -H         the usage text of partikum\n"
        "Long options:\n"
        "  --frames=K          run K frames of the simulation cycle (default 0)\n"
        "  --equilibrate=K     run K frames more before them; the recording starts after these\n"
        "  --record            record the frames and save the measurement at the end\n"
        "  --append            continue the protocol: the measurement gets the next number\n"
        "  --include=nothing|cp|dp|both   what to record besides the statistics\n"
        "  --csv, --no-csv     profiles and distributions as CSV files or in the protocol\n"
        "  --comma             decimal comma in the written files\n"
        "  --method=K          the Method menu entry with value K (0 ... 13)\n"
        "  --walls=MASK        wall buttons as a bit set: 1 left, 2 right, 4 top, 8 bottom\n"
        "  --threads=K         0: the serial pair loops (default); K >= 1: the loops that give\n"
        "                      the same numbers on any number of threads, run on K threads\n"
        "  --save=FILE.sim     write the configuration after the last frame\n"
        "  --checkpoint=FILE   write the whole state after the last frame, exactly; a recording\n"
        "                      is not saved then but goes on in the checkpoint\n"
        "  --resume=FILE       continue the run of a checkpoint (not with -I, -N or FILE.sim);\n"
        "                      -P, -O and the long options apply after it\n"
        "  --export-ff         write the force-field table\n"
        "  --export-lammps     write the system for LAMMPS\n"
        "  --reproducible      the same numbers on every machine and build (portable loops,\n"
        "                      the program's own maths functions; slower)\n"
        "  --no-vector         the pair loops without 256-bit vectors, as on a processor without AVX2\n",
        out);
    app::print_help_version_options(out);
    std::fputs("One line per measurement block goes to standard output, then the statistics.\n", out);
}

// Returns 0 when every long option is understood, else START_BAD_OPTION
// (message written).
int parse_long(int argc, char** argv, batch_s& b) {
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (!is_long_option(a)) continue;
        long v = 0;
        auto value = [&](const char* key) -> const char* {
            size_t n = std::strlen(key);
            return std::strncmp(a, key, n) == 0 ? a + n : nullptr;
        };
        const char* s;
        if ((s = value("--frames="))) {
            if (!whole_number(s, 0, 1000000000L, v)) {
                std::fprintf(stderr, "partikum-batch: --frames needs a whole number >= 0, not \"%s\"\n", s);
                return START_BAD_OPTION;
            }
            b.frames = v;
        } else if ((s = value("--equilibrate="))) {
            if (!whole_number(s, 0, 1000000000L, v)) {
                std::fprintf(stderr, "partikum-batch: --equilibrate needs a whole number >= 0, not \"%s\"\n", s);
                return START_BAD_OPTION;
            }
            b.equilibrate = v;
        } else if (!std::strcmp(a, "--record")) {
            b.record = true;
        } else if (!std::strcmp(a, "--append")) {
            b.append = true;
        } else if ((s = value("--include="))) {
            const char* names[] = {"nothing", "cp", "dp", "both"};
            b.include = -1;
            for (int k = 0; k < 4; k++)
                if (!std::strcmp(s, names[k])) b.include = k;
            if (b.include < 0) {
                std::fprintf(stderr, "partikum-batch: --include takes nothing, cp, dp or both, not \"%s\"\n", s);
                return START_BAD_OPTION;
            }
        } else if (!std::strcmp(a, "--csv")) {
            b.csv = 1;
        } else if (!std::strcmp(a, "--no-csv")) {
            b.csv = 0;
        } else if (!std::strcmp(a, "--comma")) {
            b.comma = true;
        } else if ((s = value("--method="))) {
            if (!whole_number(s, 0, app::methods() - 1, v)) {
                std::fprintf(stderr, "partikum-batch: --method takes 0 ... 13, not \"%s\"\n", s);
                return START_BAD_OPTION;
            }
            b.method = static_cast<int>(v);
        } else if ((s = value("--walls="))) {
            if (!whole_number(s, 0, 15, v)) {
                std::fprintf(stderr, "partikum-batch: --walls takes a bit set 0 ... 15, not \"%s\"\n", s);
                return START_BAD_OPTION;
            }
            b.walls = static_cast<int>(v);
        } else if ((s = value("--threads="))) {
            if (!whole_number(s, 0, app::threads_max(), v)) {
                std::fprintf(stderr, "partikum-batch: --threads takes 0 ... %d, not \"%s\"\n", app::threads_max(), s);
                return START_BAD_OPTION;
            }
            b.threads = static_cast<int>(v);
        } else if ((s = value("--save="))) {
            if (!*s) {
                std::fprintf(stderr, "partikum-batch: --save needs a file name\n");
                return START_BAD_OPTION;
            }
            b.save = s;
        } else if ((s = value("--checkpoint=")) || (s = value("--resume="))) {
            const bool resume = a[2] == 'r';
            if (!*s) {
                std::fprintf(stderr, "partikum-batch: %s needs a file name\n", resume ? "--resume" : "--checkpoint");
                return START_BAD_OPTION;
            }
            (resume ? b.resume : b.checkpoint) = s;
        } else if (!std::strcmp(a, "--export-ff")) {
            b.export_ff = true;
        } else if (!std::strcmp(a, "--export-lammps")) {
            b.export_lammps = true;
        } else if (!std::strcmp(a, "--reproducible")) {
            b.reproducible = true;
        } else if (!std::strcmp(a, "--no-vector")) {
            b.novector = true;
        } else {
            std::fprintf(stderr, "partikum-batch: unknown option \"%s\"\n", a);
            batch_usage(stderr);
            return START_BAD_OPTION;
        }
    }
    return 0;
}

void print_block_header() { std::puts(app::block_header().c_str()); }

// The line of the last evaluated block.
void print_block(void* = nullptr) { std::puts(app::block_line().c_str()); }

// A -P value the command language did not take as given, one line each.
void print_clamp(const char* line) { std::fprintf(stderr, "partikum-batch: -P %s\n", line); }

// The start of --resume: the program options that can go with it, then the
// checkpoint's state with -O and the -P commands on top (app::resume_headless).
// Returns what start_headless would, or -1 when the checkpoint is refused (said).
int resume_headless(const startup_s& s, const std::string& path, const char* file, const std::vector<char*>& args,
                    std::string* refused) {
    bool system = file != nullptr;
    for (size_t i = 1; i < args.size(); i++)
        if (std::strncmp(args[i], "-I", 2) == 0 || std::strncmp(args[i], "-N", 2) == 0) system = true;
    if (system) {
        std::fprintf(stderr, "partikum-batch: --resume continues the system of the checkpoint: -I, -N and a "
                             "start-up file cannot go with it\n");
        return START_BAD_OPTION;
    }
    std::string why;
    const int rc = app::resume_headless(s, path.c_str(), &why, refused);
    if (rc < 0) std::fprintf(stderr, "partikum-batch: cannot resume: %s\n", why.c_str());
    return rc;
}

// The recording saved; a folder that another run is writing into (the
// core says busy and does not wait) is tried again every 5 ms for
// app::save_wait_limit seconds, then given up with the core's message.
int save_when_folder_free() {
    int rc = app::save_recording();
    const double t0 = app::now();
    while (rc == app::SAVE_BUSY) {
        if (app::now() - t0 >= app::save_wait_limit) {
            app::busy_alert(app::save_wait_limit);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        rc = app::save_recording();
    }
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    const int answered = app::help_or_version(argc, argv, "partikum-batch", batch_usage);
    if (answered >= 0) return answered;

    batch_s b;
    int rc = parse_long(argc, argv, b);
    if (rc) return rc;

    app::reset();
    app::allow_large_systems();  // no window: systems up to NCAP particles
    // before the first configuration, which already draws and takes logarithms
    app::set_arithmetic(b.reproducible, !b.novector);

    // The program options, with the long ones taken out. Without a toolkit
    // to hand them to, a single argument that is no option is the start-up
    // file, whatever options stand beside it.
    std::vector<char*> args;
    const char* file = nullptr;
    for (int i = 0; i < argc; i++) {
        if (i > 0 && is_long_option(argv[i])) continue;
        if (i > 0 && argv[i][0] != '-') {
            if (file) {
                std::fprintf(stderr, "partikum-batch: two start-up files \"%s\" and \"%s\"\n", file, argv[i]);
                return START_BAD_OPTION;
            }
            file = argv[i];
            continue;
        }
        args.push_back(argv[i]);
    }
    startup_s s;
    rc = app::parse_options(static_cast<int>(args.size()), args.data(), s, stderr);
    if (rc >= 0) return rc;
    if (!s.problems.empty()) {  // nothing is run or written
        for (const startup_s::problem_s& p : s.problems) std::fprintf(stderr, "partikum-batch: %s\n", p.what.c_str());
        return START_BAD_OPTION;
    }
    if (s.fltk_args.size() > 1) {
        std::fprintf(stderr, "partikum-batch: option \"%s\" is not understood\n", s.fltk_args[1].c_str());
        return START_BAD_OPTION;
    }
    if (file) {
        if (app::file_extension(file) != ".sim") {
            std::fprintf(stderr, "partikum-batch: the start-up file \"%s\" is no .sim file\n", file);
            return START_BAD_FILE;
        }
        s.file = file;
    }
    std::string refused;
    app::set_clamp_reporter(print_clamp);
    if (b.resume.empty()) {
        rc = app::start_headless(s, &refused);
    } else {
        rc = resume_headless(s, b.resume, file, args, &refused);
        if (rc < 0) return START_BAD_FILE;
    }
    app::set_clamp_reporter(nullptr);
    if (rc == START_BAD_FILE) {
        std::fprintf(stderr, "partikum-batch: cannot start from \"%s\"\n", s.file.c_str());
        return rc;
    }
    if (rc == START_BAD_OPTION) {
        std::fprintf(stderr, "partikum-batch: -P: the command \"%s\" is not understood\n", refused.c_str());
        return rc;
    }

    app::answer_safely_at_once();  // nobody is there to answer a question
    if (b.method >= 0) app::method_entry(b.method);
    if (b.walls >= 0) app::set_walls(b.walls);
    if (b.threads >= 0) app::set_threads(b.threads);
    if (b.include >= 0) app::set_control("incl", b.include);
    if (b.csv >= 0) app::set_control("csv", b.csv);
    if (b.comma) app::set_comma(true);

    // Files that could not be written at the end are refused now, before
    // the run: the protocol's directory, the configuration's, a protocol
    // that cannot be continued.
    const bool protocol_files = b.record || b.export_ff || b.export_lammps;
    if (protocol_files && !app::folder_writable(app::protocol_name())) {
        std::fprintf(stderr, "partikum-batch: cannot write files named \"%s...\" (-O)\n", app::protocol_name());
        return START_BAD_FILE;
    }
    if (!b.checkpoint.empty() && !app::folder_writable(b.checkpoint)) {
        std::fprintf(stderr, "partikum-batch: cannot write \"%s\" (--checkpoint)\n", b.checkpoint.c_str());
        return START_BAD_FILE;
    }
    if (!b.save.empty() && !app::folder_writable(b.save)) {
        std::fprintf(stderr, "partikum-batch: cannot write \"%s\" (--save)\n", b.save.c_str());
        return START_BAD_FILE;
    }
    if (b.append && app::continue_protocol() != 0) {
        std::fprintf(stderr, "partikum-batch: cannot continue the protocol \"%s.txt\" (--append)\n",
                     app::protocol_name());
        return START_BAD_FILE;
    }

    // The loop: the window's ticks without drawing; the record button goes
    // on after the equilibration.
    const long total = b.equilibrate + b.frames;
    if (total > 0) print_block_header();
    double t0 = app::now();
    app::run_frames(b.equilibrate, b.frames, b.record, print_block);
    double elapsed = app::now() - t0;
    if (total > 0)
        std::fprintf(stderr, "partikum-batch: %ld frames in %.3f s, %.1f frames per second\n", total, elapsed,
                     elapsed > 0 ? total / elapsed : 0.0);

    // A stop of the core: the dump of a negative -D written, or a state the
    // simulation cannot go on from, said on standard error by the fatal
    // hook. Nothing more is written; its status is the exit status.
    if (app::stopped()) return app::stop_status();

    int status = 0;
    if (!b.checkpoint.empty()) {
        std::string why;
        if (app::write_checkpoint(b.checkpoint.c_str(), &why) != 0) {
            std::fprintf(stderr, "partikum-batch: cannot write the checkpoint \"%s\": %s\n", b.checkpoint.c_str(),
                         why.c_str());
            status = 1;
        } else if (app::recording()) {  // the recording goes on in the checkpoint
            std::fprintf(stderr, "partikum-batch: the recording goes on in the checkpoint \"%s\" (not saved)\n",
                         b.checkpoint.c_str());
        }
    }
    // a recording continued from a checkpoint is saved as one of this run
    if ((b.record || !b.resume.empty()) && app::recording() && (b.checkpoint.empty() || status != 0)) {
        if (save_when_folder_free() == 0) {
            std::fputs(app::recording_stats(), stdout);
        } else {
            std::fprintf(stderr, "partikum-batch: the measurement could not be saved\n");
            status = 1;
        }
    }
    if (!b.save.empty() && app::save(b.save.c_str()) != 0) {
        std::fprintf(stderr, "partikum-batch: cannot write \"%s\"\n", b.save.c_str());
        status = 1;
    }
    if (b.export_ff && app::export_ff() != 0) status = 1;
    if (b.export_lammps && app::export_lammps() != 0) status = 1;
    return status;
}
