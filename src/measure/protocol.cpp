// The end-of-recording dialog, the measurement protocol and its CSV files.
#include "measure/protocol.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/speed.h"
#include "measure/blocks.h"
#include "measure/csv.h"
#include "measure/graphs.h"
#include "measure/heatcap.h"
#include "measure/measure.h"
#include "measure/msd.h"
#include "engine/mcsweep.h"
#include "engine/mdstep.h"
#include "engine/methods.h"
#include "engine/pairs.h"
#include "model/arith.h"
#include "model/potentials.h"
#include "model/random.h"
#include "model/virial.h"
#include "model/walls.h"
#include "measure/profiles.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "model/outfile.h"
#include "model/paths.h"
#include "model/question.h"
#include "model/state.h"
#include "model/archive.h"

namespace partikum {

files_s files;

namespace {
int recoveries_before = 0;  // recovery_count() when the recording started
}  // namespace

namespace {
constexpr double PI = 3.14159265358979323846;

// Appends formatted text to a bounded buffer; what does not fit is cut off.
void bappend(char* buf, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void bappend(char* buf, size_t size, const char* fmt, ...) {
    size_t n = std::strlen(buf);
    if (n + 1 >= size) return;
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf + n, size - n, fmt, ap);
    va_end(ap);
}

// Writes one piece of the protocol; a (c) piece gets the decimal comma.
void piece(std::FILE* out, bool c, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void piece(std::FILE* out, bool c, const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (c) comma(buf);
    std::fputs(buf, out);
}

// The file name with a suffix written at files.ext (bounded by files.name).
const char* with_suffix(const char* fmt, const char* tag, int k) {
    size_t room = sizeof files.name - static_cast<size_t>(files.ext - files.name);
    if (tag) std::snprintf(files.ext, room, fmt, tag, k);
    else std::snprintf(files.ext, room, fmt, k);
    return files.name;
}

const char* ordinal(int k) {
    switch (k) {
        case 1: return "st";
        case 2: return "nd";
        case 3: return "rd";
        default: return "th";
    }
}

void ensure_ext() {
    if (!files.ext) files.ext = files.name + std::strlen(files.name);
}

// The statistics text of the recording into files.stats.
void make_stats() {
    files.stats[0] = 0;
    const size_t S = sizeof files.stats;
    bappend(files.stats, S,
            "%2d blocks (block length=%d, stride=%d)\n----------------------------------------\n"
            "quantity = average ± standard error (relative standard error)\n",
            recorded_blocks(), block, speed.stride);
    for (const quantity_s* q = head; q; q = q->next) {
        estimate_s e = estimate(q);
        char suffix[64] = "";
        if (e.msd) std::snprintf(suffix, sizeof suffix, " at %g (last time)", e.time);
        else if (e.has_se && e.has_rel) std::snprintf(suffix, sizeof suffix, " ± %.3g (%.3g %%)", e.se, e.rel);
        else if (e.has_se) std::snprintf(suffix, sizeof suffix, " ± %.3g", e.se);
        bappend(files.stats, S, "%s = %g%s\n", q->name, e.mean, suffix);
    }
    comma(files.stats);
}

// The blocking analysis of every quantity with a standard error: the error
// that allows for the correlation between neighbouring blocks.
void write_blocking(std::FILE* out) {
    bool any = false;
    for (const quantity_s* q = head; q; q = q->next) any = any || estimate(q).has_se;
    if (!any) return;
    std::fputs("\nCorrelation-corrected standard errors (blocking analysis):\n"
               "quantity = average ± corrected error (statistical inefficiency s)\n",
               out);
    char short_names[256] = "";
    for (const quantity_s* q = head; q; q = q->next) {
        if (!estimate(q).has_se) continue;
        const blocking_s b = corrected_estimate(q);
        if (!b.valid) continue;
        piece(out, true, "%s = %g ± %.3g (statistical inefficiency %.3g%s)\n", q->name, b.mean, b.corrected, b.s,
              b.plateau ? "" : ", no plateau");
        if (!b.plateau) bappend(short_names, sizeof short_names, "%s%s", short_names[0] ? ", " : "", q->name);
    }
    if (short_names[0])
        std::fprintf(out,
                     "No plateau reached for %s: those errors are lower bounds, the recording should be longer.\n",
                     short_names);
}

// B2 as the protocol writes it, or "not available" when it is beyond the
// doubles (a deep well at a low temperature makes exp(-u/T) overflow).
const char* b2_text() {
    static char buf[32];
    if (std::isfinite(ss.B2)) std::snprintf(buf, sizeof buf, "%g", ss.B2);
    else std::snprintf(buf, sizeof buf, "not available");
    return buf;
}

void write_measurement(std::FILE* out) {
    const char* bcname = bc == BC_BOX ? "Box" : bc == BC_SLIT ? "Slit" : "Periodic";
    piece(out, true,
          "\n=========== MEASUREMENT =========== # %d ===========\n%s\nParameters:\n"
          "  N=%d number of particles\n  bc=%s boundary conditions\n  method=\"%s\"\n"
          "  Nf=%d degrees of freedom\n  qx,qy=%g,%g kinetic pressure correction factors\n"
          "  T=%g temperature -> B=%s (2nd virial coefficient)\n  P=%g pressure\n  g=%g gravity\n",
          files.num, FFinfo(1), N, bcname, methodinfo[method], En.Nf, En.qx, En.qy, T, b2_text(), P,
          gravity);
    csv_parameters();
    const double rhow = walldens / PI;
    if (bc == BC_BOX)
        piece(out, true,
              "  walls:\n    left=%s right=%s bottom=%s top=%s\n"
              "    rho_wall=%g (number density of smoothed wall atoms)\n",
              wallsg(walls & WALL_X0), wallsg(walls & WALL_XL), wallsg(walls & WALL_YL),
              wallsg(walls & WALL_Y0), rhow);
    else if (bc == BC_SLIT)
        piece(out, true,
              "  walls:\n    bottom=%s top=%s\n    rho_wall=%g (number density of smoothed wall atoms)\n",
              wallsg(walls & WALL_YL), wallsg(walls & WALL_Y0), rhow);
    else
        piece(out, true, "  walls: not present (rho_wall=%g)\n", rhow);
    piece(out, true,
          "  L=%g box side\n  rho=%g  number density N/L²\n  c=%g a=%g b=%g potential cutoff and parameters\n",
          L, L2rho(L), ss.c, ss.a, ss.b);
    piece(out, true,
          "  tau=%g thermostat characteristic time (MD)\n"
          "  qtau=%g =Ptau/tau, where Ptau = barostat characteristic time (NPT MD)\n"
          "  dt=%g leap-frog integration step (MD)\n",
          tau, qtau, dt);
    piece(out, true, "  d=%g(%s) trial displacement in L (MC)\n  dV=%g trial volume change (NPT MC)\n", d,
          setd->value() != 0 ? "auto" : "fixed", dV);
    piece(out, false,
          "  stride=%d quantities are measured every %d%s MD step or MC sweep\n"
          "  block=%d quantities are averaged in blocks by %d measured points\n",
          speed.stride, speed.stride, ordinal(speed.stride), block, block);
    // how to compute these numbers again: the setting and what it means here
    piece(out, false, "  arith=%d %s\n", arith, arithmetic_in_use());
    // a recording during which the method failed: not what was asked
    const int failures = recovery_count() - recoveries_before;
    if (failures > 0) {
        const recovery_s& e = last_recovery();
        piece(out, true, "  recovery: %d failure%s during the recording, the last at t=%g: %s: %s\n", failures,
              failures == 1 ? "" : "s", e.t, methodinfo[e.failed], e.what);
    }
    std::fputs("\n----------------------------------------\n", out);
    std::fputs(files.stats, out);
    write_blocking(out);
    if (measureVar > 1) {  // heat capacity from the frame-level fluctuations
        char cv[160];
        heatcap_text(cv, sizeof cv, heat_capacity());
        piece(out, true, "\n%s\n", cv);
    }
    csv_quantities();
    if (measureVar > 1) {
        std::fprintf(out,
                     "\n----------------------------------------\nVariances (%d points, stride=%d)\n"
                     "----------------------------------------\n",
                     measureVar, speed.stride);
        std::fprintf(out, "Var(V) = %g \n", recording_variance(2));
        std::fprintf(out, "Var(H) = %g \n", recording_variance(3));
        std::fprintf(out, "Var(Upot) = %g \n", recording_variance(0));
        std::fprintf(out, "Var(%s) = %g \n", isMC(method) ? "Tbag" : "Ekin", recording_variance(1));
    }
}

void write_cp(std::FILE* out, bool csv) {
    if (csv) {
        std::fputs("#t", out);
        for (const quantity_s* q = head; q; q = q->next) std::fprintf(out, "%c%s", files.sep, q->name);
        std::fputs("\n", out);
    } else {
        std::fputs("\n----------------------------------------------------\n"
                   "Convergence profile (time development of quantities)\n"
                   "----------------------------------------------------\n"
                   "time",
                   out);
        char letter = 'A';
        for (const quantity_s* q = head; q; q = q->next) {
            std::fprintf(out, "\t%c=%s", letter, q->name);
            if (letter < 'Z') letter++;
        }
        std::fputs("\tKEY\n", out);
    }
    // One column per registry node: a quantity that first appeared during
    // the recording has an empty field in the lines from before.
    const char sep = csv ? files.sep : '\t';
    std::vector<char> buf(1040);
    for (const cpline_s* c = CPhead; c; c = c->next) {
        int n = cpline_text(c, sep, buf.data(), static_cast<int>(buf.size()));
        if (n < 0) continue;
        if (static_cast<size_t>(n) >= buf.size()) {
            buf.resize(static_cast<size_t>(n) + 1);
            cpline_text(c, sep, buf.data(), static_cast<int>(buf.size()));
        }
        comma(buf.data());
        if (csv) std::fprintf(out, "%s\n", buf.data());
        else std::fprintf(out, "%s\tCP%d\n", buf.data(), files.num);
    }
    if (!csv) std::fputs("\n", out);
}

// The files of one measurement: protocol, summary, convergence profile,
// distribution table. Each is written to a temporary beside its name; only
// when all of them are on the disk are they renamed over the old files, so
// an interruption or a full disk leaves the earlier measurements as they were.
struct measurement_files_s {
    outfile_s txt, csv, cp, dp;
};

// Opens a CSV file of its own; on failure says so (the text form follows).
bool open_own_csv(outfile_s& o, const char* fmt, const char* tag) {
    if (out_open(o, with_suffix(fmt, tag, files.num))) return true;
    fe_alert("cannot write to CSV file (will use TXT)");
    return false;
}

// All files finished, then all renamed, the protocol last. False when any
// of them could not be written completely (the temporaries are removed).
bool commit_all(measurement_files_s& m) {
    outfile_s* all[4] = {&m.cp, &m.dp, &m.csv, &m.txt};
    bool open[4];
    for (int k = 0; k < 4; k++) open[k] = all[k]->fp != nullptr;
    bool whole = true;
    for (int k = 0; k < 4; k++)
        if (open[k] && !out_finish(*all[k])) whole = false;
    for (int k = 0; k < 4 && whole; k++)
        if (open[k] && !out_rename(*all[k])) whole = false;
    for (int k = 0; k < 4; k++) out_discard(*all[k]);
    return whole;
}

// A file of the measurement could not be written: which one, where and why,
// and that nothing is lost. `again` tells the user of the window how to try
// once more (empty for the runner, which reports the failure itself).
void protocol_alert(const outfile_s& o, const char* again) {
    const char* name = o.path.c_str();
    fe_alert("cannot write the protocol\n\"%s\": %s\nin the folder %s\n%s%s", base_name(name), out_reason(o),
             folder_of(name).c_str(), *again ? "\nThe recording is still held, nothing is lost.\n" : "", again);
}

// The hints of the window's two ways to save.
const char* const AGAIN_STOP =
    "Choose another name (File, Protocol name...) or make the folder\nwritable, then stop the recording again.";
const char* const AGAIN_QUIT =
    "Choose another name (File, Protocol name...) or make the folder\nwritable, then quit again.";

// A file for reading, only when it is a regular file; opened without
// waiting, so that a pipe of that name is refused instead of blocking.
// Null with errno set otherwise (ENOENT when there is none).
std::FILE* open_regular(const char* path) {
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    std::FILE* in = nullptr;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !(in = fdopen(fd, "r"))) {
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    return in;
}

// What reading a protocol's last measurement number found.
enum proto_read_e { PROTO_OK, PROTO_ABSENT, PROTO_UNREADABLE, PROTO_FOREIGN };

// The number of the last "MEASUREMENT" line of the protocol `path` into
// `last` (0 when it has none). Only a regular file is read, opened without
// waiting (a pipe of that name is refused, not waited for); lines are read
// in pieces, and a piece that begins a line is all that is looked at.
proto_read_e last_measurement(const char* path, int& last) {
    last = 0;
    std::FILE* in = open_regular(path);
    if (!in) return errno == ENOENT ? PROTO_ABSENT : PROTO_UNREADABLE;
    char buf[512];
    bool first = true, protocol = false, at_start = true;
    while (std::fgets(buf, sizeof buf, in)) {
        if (first) protocol = std::strncmp(buf, "PARTIKUM VERSION ", 17) == 0;
        first = false;
        int k = 0;
        if (at_start && std::sscanf(buf, "=========== MEASUREMENT =========== # %d ===========", &k) == 1 &&
            k > last)
            last = k;
        at_start = std::strchr(buf, '\n') != nullptr;
    }
    const bool bad = std::ferror(in) != 0;
    std::fclose(in);
    if (bad) return PROTO_UNREADABLE;
    return protocol ? PROTO_OK : PROTO_FOREIGN;
}

// The summary file continued: its lines copied, except the rows of
// measurements after `last`, the protocol's last. Such a row was left by a
// run killed before its protocol was renamed: that measurement was never
// committed, and its number is the one the present save writes.
bool copy_committed_rows(const std::string& from, std::FILE* to, int last) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return errno == ENOENT;
    char* line = nullptr;
    size_t cap = 0;
    ssize_t n;
    while ((n = getline(&line, &cap, in)) > 0) {
        char* end = line;
        const long k = std::isdigit(static_cast<unsigned char>(line[0])) ? std::strtol(line, &end, 10) : 0;
        if (end != line && k > last) continue;
        std::fwrite(line, 1, static_cast<size_t>(n), to);
    }
    const bool ok = !std::ferror(in);
    std::free(line);
    std::fclose(in);
    return ok;
}

// The folder's lock for the time of one save (out_lock).
struct save_lock_s {
    out_lock_s l;
    ~save_lock_s() { out_unlock(l); }
};

// The alert of a file of the measurement that was refused or failed.
void open_failed(const char* what, const outfile_s& o) {
    if (o.refused) fe_alert("%s\n\"%s\": %s", what, o.path.c_str(), out_reason(o));
    else fe_alert("%s", what);
}

// The save: protocol, summary line and the CSV tables. Returns SAVE_DONE
// when written, SAVE_BUSY (no alert, nothing touched) when another run holds
// the folder's lock, SAVE_FAILED when the protocol could not be opened
// (nothing has been touched then) or a file of the measurement could not be
// written completely (the measurement number is taken back, every file keeps
// its earlier contents: the recording stays and a later save writes it
// whole; the alert ends with `again`).
int save(const char* again) {
    ensure_ext();
    const bool wantcsv = buttons[BT_CSV]->value() != 0;
    const std::string txtname = with_suffix(".txt", nullptr, 0);
    *files.ext = 0;
    save_lock_s lock;
    if (!out_lock(lock.l, txtname.c_str())) return SAVE_BUSY;  // nothing touched: the front end tries again
    // A protocol that goes on takes its number from the disk, under the lock:
    // another run may have added measurements since.
    if (files.cont || files.num > 0) {
        int last = 0;
        const proto_read_e got = last_measurement(txtname.c_str(), last);
        if (got == PROTO_UNREADABLE || got == PROTO_FOREIGN) {
            fe_alert(got == PROTO_FOREIGN ? "\"%s\" is not a measurement protocol" : "cannot read the protocol \"%s\"",
                     txtname.c_str());
            return 1;
        }
        files.num = last;
    }
    // later measurements continue the files: their contents are copied first
    const bool continued = files.num > 0;
    measurement_files_s m;
    if (!out_open(m.txt, txtname.c_str(), continued)) {
        // The recording is kept: the user may choose another name and stop again.
        protocol_alert(m.txt, again);
        return 1;
    }
    std::FILE* out = m.txt.fp;
    files.csv = nullptr;
    if (wantcsv) {
        if (out_open(m.csv, with_suffix(".csv", nullptr, 0), false)) {
            if (continued && !m.csv.tmp.empty() && !copy_committed_rows(m.csv.target, m.csv.fp, files.num)) {
                out_discard(m.csv);
                fe_alert("cannot write the summary files.csv file");
            } else {
                files.csv = m.csv.fp;
            }
        } else {
            open_failed("cannot write the summary files.csv file", m.csv);
        }
    }
    files.num += 1;
    if (files.num == 1) std::fprintf(out, "PARTIKUM VERSION %s\n", "09/2025");
    // The header begins every summary file, also one that is new beside a
    // protocol that goes on (CSV switched on later, or deleted).
    if (files.csv && std::fseek(files.csv, 0, SEEK_END) == 0 && std::ftell(files.csv) == 0) csv_header();
    write_measurement(out);
    const int inc = static_cast<int>(incl->value());
    if (CPhead && (inc & 1)) {
        // its own CSV file whenever the CSV button is on
        if (wantcsv && open_own_csv(m.cp, "-CP%d.csv", nullptr))
            write_cp(m.cp.fp, true);
        else
            write_cp(out, false);
    }
    if (is_distribution(Show) && !(Show == showSpeed && isMC(method)) && (inc & 2)) {
        // its own CSV file only beside an open summary file
        if (files.csv && open_own_csv(m.dp, "-%s%d.csv", profile_tag()))
            write_profile_table(m.dp.fp, true, recorded_blocks(), files.num);
        else
            write_profile_table(out, false, recorded_blocks(), files.num);
    }
    files.csv = nullptr;
    *files.ext = 0;
    if (!commit_all(m)) {
        files.num -= 1;
        const outfile_s* failed = &m.txt;  // the protocol, or the first file that failed
        for (const outfile_s* o : {&m.txt, &m.csv, &m.cp, &m.dp})
            if (o->err && !failed->err) failed = o;
        protocol_alert(*failed, again);
        return 1;
    }
    return 0;
}

void prepare_stats() {
    if (buttons[BT_CSV]->value() == 0) files.csv = nullptr;
    files.sep = comma_mode() ? ';' : ',';
    make_stats();
}
}  // namespace

bool comma_mode() { return buttons[BT_COMMA] && buttons[BT_COMMA]->value() != 0; }

void start_recording() {
    recoveries_before = recovery_count();
    msd_start();
    t = 0;
    // The first recorded block holds only frames of the recording: the frames
    // of the block in progress came before it (the Monte Carlo start of a
    // prepared system, a state the user has just left).
    clear_block();
    files.was = 1;
}

const char* recording_stats() {
    prepare_stats();
    return files.stats;
}

int save_recording() {
    if (!head) return SAVE_DONE;
    prepare_stats();
    const int rc = save("");
    if (rc != SAVE_DONE) return rc;
    free_recording();
    return SAVE_DONE;
}

void busy_alert(double waited) {
    ensure_ext();
    const std::string txtname = with_suffix(".txt", nullptr, 0);
    *files.ext = 0;
    fe_alert("cannot write the protocol: \"%s\" is being written by another run (waited %g s)%s", txtname.c_str(),
             waited, files.waiting ? "\nThe recording is still held, nothing is lost." : "");
}

namespace {

// The label of the dialog's "save" answer: what it will write, then what
// happens after ("clear", "quit"). Long names leave the name out.
void save_label(char* S, std::size_t size, const char* then) {
    if (std::strlen(files.name) > 25)
        std::snprintf(S, size, files.num == 0 ? "save (overwrite protocol) and %s" : "append to protocol and %s",
                      then);
    else if (files.num == 0)
        std::snprintf(S, size, "save (overwrite \"%s.{txt,csv}\") and %s", files.name, then);
    else
        std::snprintf(S, size, "append to \"%s.{txt,csv}\" and %s", files.name, then);
}

}  // namespace

namespace {

// The record button back on: the recording goes on as if never stopped.
void continue_recording() {
    files.was = 1;
    files.on = 1;
    buttons[BT_RECORD]->value(1);
}

// A save answer that found the folder busy waits: the recording stays as
// the question showed it and nothing moves until retry_save() writes it or
// the front end gives up (give_up_save).
enum { WAIT_NONE, WAIT_THEN_CLEAR, WAIT_THEN_QUIT };

void wait_for_folder(int then) {
    files.waiting = then;
    files.waiting_since = mytime();
}

// The save answer: written and cleared, or (protocol not writable) the
// recording goes on with nothing lost, or (folder busy) it waits.
void save_and_clear() {
    const int rc = save(AGAIN_STOP);
    if (rc == SAVE_BUSY) return wait_for_folder(WAIT_THEN_CLEAR);
    if (rc != SAVE_DONE) {
        continue_recording();
        return;
    }
    free_recording();
}

void on_end_of_recording(int a, const char*) {
    if (a == 0) continue_recording();
    else if (a == 2) free_recording();
    else save_and_clear();
}

void on_not_enough_blocks(int a, const char*) {
    if (a == 1) continue_recording();
    else save_and_clear();
}

void (*quit_then)() = nullptr;  // what Quit does once the blocks are saved or discarded

void on_quit(int a, const char*) {
    if (a == 1) {
        const int rc = save(AGAIN_QUIT);
        if (rc == SAVE_BUSY) return wait_for_folder(WAIT_THEN_QUIT);
        if (rc != SAVE_DONE) return;  // protocol not writable: stay, nothing lost
        free_recording();
    } else if (a == 2) {
        free_recording();
    } else {
        return;  // cancel
    }
    if (quit_then) quit_then();
}

}  // namespace

bool save_waiting() { return files.waiting != WAIT_NONE; }

double save_waited() { return files.waiting ? mytime() - files.waiting_since : 0; }

int retry_save() {
    if (!files.waiting) return SAVE_DONE;
    const int then = files.waiting;
    if (!head) {  // discarded meanwhile (Quit's "discard"): nothing left to save
        files.waiting = WAIT_NONE;
        return SAVE_DONE;
    }
    const int rc = save(then == WAIT_THEN_QUIT ? AGAIN_QUIT : AGAIN_STOP);
    if (rc == SAVE_BUSY) return rc;
    files.waiting = WAIT_NONE;
    if (rc != SAVE_DONE) {
        if (then == WAIT_THEN_CLEAR) continue_recording();
        return rc;  // Quit: stays, nothing lost
    }
    free_recording();
    if (then == WAIT_THEN_QUIT && quit_then) quit_then();
    return SAVE_DONE;
}

void give_up_save() {
    if (!files.waiting) return;
    busy_alert(save_waited());
    if (files.waiting == WAIT_THEN_CLEAR) continue_recording();
    files.waiting = WAIT_NONE;
}

int showclearM() {
    if (!head) return 0;
    prepare_stats();
    // The first answer is the one Escape and a closed box give: it saves
    // nothing and loses nothing (the window's convention for its boxes).
    if (recorded_blocks() <= 1) {
        ask(choice_question("not_enough_blocks", "Not enough blocks have been recorded.", "Stop recording",
                            "Continue", nullptr, 0, on_not_enough_blocks));
    } else {
        ensure_ext();
        char S[400];
        save_label(S, sizeof S, "clear");
        ask(choice_question("end_of_recording", files.stats, "continue", S, "clear (data lost)", 0,
                            on_end_of_recording));
    }
    return 1;
}

int quit_recording(void (*then)()) {
    if (!head) {  // nothing recorded that could be lost
        if (then) then();
        return 1;
    }
    prepare_stats();
    ensure_ext();
    char text[sizeof files.stats + 200], S[400];
    const int n = recorded_blocks();
    std::snprintf(text, sizeof text, "The recording holds %d unsaved block%s.\n\n%s", n, n == 1 ? "" : "s",
                  files.stats);
    save_label(S, sizeof S, "quit");
    quit_then = then;
    // The first answer is the one Escape and the window's close button give:
    // it keeps everything.
    ask(choice_question("quit", text, "cancel", S, "discard (data lost) and quit", 0, on_quit));
    return 0;
}

bool protocol_name_fits(const char* name) {
    std::string n = name;
    const size_t base = n.find_last_of("/\\");
    const size_t dot = n.rfind('.');
    if (dot != std::string::npos && (base == std::string::npos || dot > base) && n.compare(dot, std::string::npos, ".txt") == 0)
        n.erase(dot);
    return n.size() <= PROTOCOL_NAME_MAX;
}

int set_protocol_name(const char* name) {
    if (!name || !*name) return 0;
    // one limit for every file written under the name: checked here, once
    if (!protocol_name_fits(name)) {
        fe_alert("filename too long");
        return 1;
    }
    std::snprintf(files.name, sizeof files.name, "%s", name);
    const char* slash = std::strrchr(files.name, '/');
    const char* bslash = std::strrchr(files.name, '\\');
    const char* base = slash > bslash ? slash : bslash;
    char* dot = std::strrchr(files.name, '.');
    if (dot && (!base || dot > base) && std::strcmp(dot, ".txt") == 0) *dot = 0;
    files.ext = files.name + std::strlen(files.name);
    files.num = 0;
    files.cont = false;
    return 0;
}

int continue_protocol() {
    ensure_ext();
    files.num = 0;
    files.cont = true;
    with_suffix(".txt", nullptr, 0);
    int last = 0;
    const proto_read_e got = last_measurement(files.name, last);
    if (got == PROTO_ABSENT) {
        *files.ext = 0;
        return 0;
    }
    if (got != PROTO_OK) {
        fe_alert(got == PROTO_FOREIGN ? "\"%s\" is not a measurement protocol" : "cannot read the protocol \"%s\"",
                 files.name);
        *files.ext = 0;
        return 1;
    }
    // A summary line must be split like the lines before it.
    const char sep = comma_mode() ? ';' : ',';
    with_suffix(".csv", nullptr, 0);
    if (buttons[BT_CSV]->value() != 0) {
        if (std::FILE* csv = open_regular(files.name)) {
            char h[4] = "";
            const bool got = std::fgets(h, sizeof h, csv) != nullptr;
            std::fclose(csv);
            if (got && h[0] == '#' && h[1] != sep) {
                fe_alert("cannot append to \"%s\": its fields are separated by \"%c\", not \"%c\"", files.name,
                         h[1], sep);
                *files.ext = 0;
                return 1;
            }
        }
    }
    *files.ext = 0;
    files.num = last;
    return 0;
}

namespace {
void on_protocol_name(int, const char* name) {
    if (!name) return;  // cancelled
    if (set_protocol_name(name) != 0) return;
    fe_alert("The protocol name has changed!\nMeasurements will be numbered from 1.\nIf the following files:\n"
             " %s.txt\n %s.csv\nexist, they will be overwitten on recording.",
             files.name, files.name);
}
}  // namespace

void cb_protocol() {
    ask(path_question("protocol_name", QUESTION_SAVE_PATH, "Name of the measurement protocol (start/stop [record])",
                      "TEXT\t*.txt", ".", on_protocol_name));
}

void protocol_archive(archive_s& a) { a.bounded(recoveries_before, 0, 1 << 30); }

}  // namespace partikum
