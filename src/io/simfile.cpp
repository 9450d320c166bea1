// Writing and reading .sim configuration files.
#include "io/simfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/methods.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "model/question.h"
#include "model/outfile.h"
#include "model/potentials.h"
#include "model/state.h"
#include "prepare/hands.h"

namespace partikum {

namespace {

// The beginning of a line of pinned-disk indices (0-based) after the particles.
#define PINNED "# pinned"

const char* const HEADER_COMMENT = "N bc walls T L wall dt d method P dV tau qtau g a b c";

// The longest line read. A legal line is short (the header about 150 bytes,
// a particle line 40); a hand-edited line may carry a comment, but a file
// without a newline for this long is no configuration (and /dev/zero-like
// input must not be read for ever).
constexpr size_t LINE_MAX_BYTES = 4096;
// The largest velocity component taken from a file: a hundred times the
// thermal speed at the highest temperature the program allows (T = 100).
constexpr double VMAX = 1000;

enum line_e { LINE_OK, LINE_END, LINE_LONG };

// Reads one line into buf (at most size-1 bytes kept, without the newline);
// the rest of a line longer than the buffer is skipped up to LINE_MAX_BYTES,
// so one line of the file is one record. LINE_END at the end of the file
// when nothing was read, LINE_LONG for a line longer than LINE_MAX_BYTES.
line_e read_line(FILE* in, char* buf, size_t size) {
    size_t n = 0, total = 0;
    int ch;
    bool any = false;
    while ((ch = std::fgetc(in)) != EOF) {
        any = true;
        if (ch == '\n') break;
        if (++total > LINE_MAX_BYTES) {
            buf[n] = '\0';
            return LINE_LONG;
        }
        if (n + 1 < size) buf[n++] = static_cast<char>(ch);
    }
    buf[n] = '\0';
    return any ? LINE_OK : LINE_END;
}

// The header fields, as stored in the file.
struct header_s {
    int N, bc, walls;
    double T, L, walldens, dt, d;
    int method;
    double P, dV, tau, qtau, gravity, a, b, c;
};
const char* const FIELD[17] = {"N", "bc", "walls", "T", "L", "wall", "dt", "d", "method",
                               "P", "dV", "tau", "qtau", "g", "a", "b", "c"};

header_s current_header() {
    return header_s{N, bc, walls, T, L, walldens, dt, d, method, P, dV, tau, qtau, gravity, ss.a, ss.b, ss.c};
}

// The message of a rejected file: the specified text, then what was wrong.
struct reject_s {
    const char* what = nullptr;  // the specified message, with "%s" for the file
    char detail[160] = "";
};

// The seventeen fields of the header, each one blank-separated word read
// whole: a word with anything left over (an integer field with a fraction,
// an exponent, trailing text) is refused with its field named, since a
// number read only in part would shift every field after it. An integer
// written with a decimal point and only zeros after it ("11.0") is that
// integer. False, with the field in `why`, otherwise.
bool read_header_fields(const char* text, header_s& h, reject_s& why) {
    int* const ints[17] = {&h.N, &h.bc, &h.walls, nullptr, nullptr, nullptr, nullptr, nullptr, &h.method,
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    double* const reals[17] = {nullptr, nullptr, nullptr, &h.T, &h.L, &h.walldens, &h.dt, &h.d, nullptr,
                               &h.P, &h.dV, &h.tau, &h.qtau, &h.gravity, &h.a, &h.b, &h.c};
    auto bad = [&why](int k, const char* how, const std::string& word) {
        why.what = "read \"%s\": bad header or bad format";
        std::snprintf(why.detail, sizeof why.detail, "field %d, %s, %s%s%.40s%s", k + 1, FIELD[k], how,
                      word.empty() ? "" : ": \"", word.c_str(), word.empty() ? "" : "\"");
        return false;
    };
    const char* p = text;
    for (int k = 0; k < 17; k++) {
        while (*p == ' ' || *p == '\t') p++;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r') p++;
        const std::string word(start, static_cast<size_t>(p - start));
        if (word.empty() || word[0] == '#') return bad(k, "is missing", "");
        if (ints[k]) {
            char* end = nullptr;
            errno = 0;
            const long x = std::strtol(word.c_str(), &end, 10);
            if (end == word.c_str() || errno == ERANGE || x < INT_MIN || x > INT_MAX)
                return bad(k, "is not a whole number", word);
            if (*end == '.') {
                end++;
                while (*end == '0') end++;
            }
            if (*end) return bad(k, "is not a whole number", word);
            *ints[k] = static_cast<int>(x);
        } else {
            char* end = nullptr;
            const double x = std::strtod(word.c_str(), &end);
            if (end == word.c_str() || *end) return bad(k, "does not read as a number", word);
            *reals[k] = x;
        }
    }
    return true;
}

// A header the simulation can run with, in the ranges of the command
// language: what no command could set (N beyond the particle arrays, an
// unknown boundary code or method, a number that is none, a temperature,
// move size or thermostat time that is not positive, a box no wider than
// its walls) rejects the file; a value the commands would clamp is clamped
// the same way, and each such change is listed in `changed`.
bool check_header(header_s& h, reject_s& why, std::string& changed) {
    auto bad = [&why](const char* fmt, auto... args) {
        why.what = "read \"%s\": bad header or bad format";
        std::snprintf(why.detail, sizeof why.detail, fmt, args...);
        return false;
    };
    if (h.N > Nlimit && h.N <= NCAP)
        return bad("N=%d: the window shows at most %d particles (partikum-batch and the Python module run up to %d)",
                   h.N, Nlimit, NCAP);
    if (h.N < 1 || h.N > Nlimit) return bad("N=%d is outside 1 ... %d", h.N, Nlimit);
    if (h.bc < 0 || h.bc > 2) return bad("bc=%d is no boundary code 0, 1 or 2", h.bc);
    if (h.method < 0 || h.method >= NMETHODS) return bad("method=%d is no method 0 ... %d", h.method, NMETHODS - 1);
    if (h.walls < 0 || h.walls > 15) return bad("walls=%d is no set of walls 0 ... 15", h.walls);
    double* num[13] = {&h.T, &h.L, &h.walldens, &h.dt, &h.d, &h.P, &h.dV, &h.tau, &h.qtau, &h.gravity, &h.a, &h.b, &h.c};
    const int numfield[13] = {3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int k = 0; k < 13; k++)
        if (!std::isfinite(*num[k])) return bad("%s is not a number", FIELD[numfield[k]]);
    if (!(h.T > 0)) return bad("T=%g is not a temperature", h.T);
    if (!(h.d > 0)) return bad("d=%g is not a move size", h.d);
    if (!(h.tau > 0)) return bad("tau=%g is not a time", h.tau);
    const double Lmin = h.bc == BC_PERIODIC ? 0 : 1.2;
    if (!(h.L > Lmin)) return bad("L=%g leaves no room inside the walls", h.L);

    auto clampf = [&changed](double& x, double lo, double hi, const char* name) {
        const double y = x < lo ? lo : x > hi ? hi : x;
        if (y == x) return;
        // a bound written with six digits (wall=0.1 is stored as 0.314159;
        // the density follows from a box side of six digits, inside walls)
        // is the bound: taken as it is meant, without a word
        if (std::fabs(x - y) <= 1e-4 * std::fabs(y)) {
            x = y;
            return;
        }
        char line[96];
        std::snprintf(line, sizeof line, "\n  %s=%g -> %g", name, x, y);
        changed += line;
        x = y;
    };
    clampf(h.T, 1e-9, 100, "T");
    clampf(h.d, 1e-4, 1, "d");
    clampf(h.tau, 0.01, 1e9, "tau");
    clampf(h.gravity, -10, 10, "g");
    clampf(h.P, -10, 100, "P");
    clampf(h.dt, 1e-5, 0.1, "dt");
    // down to what the automatic trial size reaches (0.001/sqrt(N) at N = NMAX)
    clampf(h.dV, 1e-5, 0.25, "dV");
    clampf(h.qtau, 0.5, 1e9, "qtau");
    h.walldens /= M_PI;  // the wall-material density, as the command takes it
    clampf(h.walldens, 0.1, 9, "wall");
    h.walldens *= M_PI;
    clampf(h.a, -1e6, 1e6, "a");
    clampf(h.b, -1e6, 1e6, "b");
    clampf(h.c, 1, 100, "c");
    // the box: the density of the slider's range, as the command L does
    double rho = L2rho(h.L, h.N, h.bc), r2 = rho;
    const size_t said = changed.size();
    clampf(r2, RHO_MIN, RHO_MAX, "rho");
    if (r2 != rho) {
        const double L2 = rho2L(r2, h.N, h.bc);
        // the box side with it; a bound met within the six digits of a file
        // (the box a barostat held at the bound) is taken without a word
        if (changed.size() != said) {
            char line[96];
            std::snprintf(line, sizeof line, " (L=%g -> %g)", h.L, L2);
            changed += line;
        }
        h.L = L2;
    }
    return true;
}

// Particle data the engines can take: finite positions no further than one
// box side outside the box (the frames fold them back by whole box sides)
// and velocities no larger than VMAX. `where` names the place of the
// particle in the message: "line" and the file's line number for a load.
bool check_particle(const vector& p, const vector& q, double L, const char* where, int line, reject_s& why) {
    auto bad = [&](const char* fmt, auto... args) {
        why.what = "read \"%s\": too short file or bad format";
        char part[120];
        if constexpr (sizeof...(args) == 0)
            std::snprintf(part, sizeof part, "%s", fmt);
        else
            std::snprintf(part, sizeof part, fmt, args...);
        std::snprintf(why.detail, sizeof why.detail, "%s %d: %s", where, line, part);
        return false;
    };
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return bad("%s", "the position is not a number");
    const double m = 1e-5 * (L + 1);  // the rounding of L and of the coordinates in a file
    if (!(p.x >= -L - m && p.x <= 2 * L + m && p.y >= -L - m && p.y <= 2 * L + m))
        return bad("the position %g %g is far outside the box of side %g", p.x, p.y, L);
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return bad("%s", "the velocity is not a number");
    if (std::fabs(q.x) > VMAX || std::fabs(q.y) > VMAX)
        return bad("the velocity %g %g is larger than %g", q.x, q.y, VMAX);
    return true;
}

// Particle data read from a file before it is taken over.
vector rbuf[NCAP], vbuf[NCAP];

// Two particles at exactly the same place (in periodic directions: the same
// place in the box) have no pair energy: 1/0 makes every sum a nan. "The
// same" is taken at the five decimals of a file, since two particles closer
// than that would be saved as one place and the file refused when loaded
// again. Returns the two indices of the first such pair found, or false.
bool exact_overlap(int n, double L, int bcode, int& i, int& j) {
    struct place_s {
        char text[48];  // x and y as the file writes them
    };
    static place_s key[NCAP];
    static int order[NCAP];
    // every number as a saved file holds it: the box side with six digits,
    // the coordinates with five decimals, folded into the box as the next
    // load would see them
    char text[48];
    std::snprintf(text, sizeof text, "%g", L);
    const double Lf = std::atof(text);
    auto as_written = [&text](double x) {
        std::snprintf(text, sizeof text, "%9.5f", x);
        return std::atof(text);
    };
    auto fold = [Lf](double x) {
        double y = x - Lf * std::floor(x / Lf);
        return y >= Lf ? 0.0 : y;
    };
    for (int k = 0; k < n; k++) {
        double x = as_written(rbuf[k].x), y = as_written(rbuf[k].y);
        if (bcode != BC_BOX) x = fold(x);
        if (bcode == BC_PERIODIC) y = fold(y);
        std::snprintf(key[k].text, sizeof key[k].text, "%9.5f %9.5f", x, y);
        order[k] = k;
    }
    std::sort(order, order + n, [](int p, int q) {
        const int c = std::strcmp(key[p].text, key[q].text);
        return c < 0 || (c == 0 && p < q);
    });
    for (int k = 1; k < n; k++)
        if (std::strcmp(key[order[k - 1]].text, key[order[k]].text) == 0) {
            i = order[k - 1];
            j = order[k];
            return true;
        }
    return false;
}

// Opens a file for reading only if it is a regular file: a directory, a
// device or a pipe (which would block until someone writes) is refused.
FILE* open_regular(const char* name, bool& regular) {
    regular = true;
    int fd = ::open(name, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        regular = false;
        ::close(fd);
        return nullptr;
    }
    FILE* in = fdopen(fd, "r");
    if (!in) ::close(fd);
    return in;
}

// Whether every number of the state can be written and read back.
bool state_finite(const char*& what, int& index) {
    const double all[] = {T, L, walldens, dt, d, P, dV, tau, qtau, gravity, ss.a, ss.b, ss.c};
    const char* const names[] = {"T", "L", "wall", "dt", "d", "P", "dV", "tau", "qtau", "g", "a", "b", "c"};
    for (size_t k = 0; k < sizeof all / sizeof all[0]; k++)
        if (!std::isfinite(all[k])) {
            what = names[k];
            index = -1;
            return false;
        }
    for (int i = 0; i < N; i++)
        if (!std::isfinite(r[i].x) || !std::isfinite(r[i].y) || !std::isfinite(v[i].x) || !std::isfinite(v[i].y)) {
            what = "particle";
            index = i;
            return false;
        }
    return true;
}

// A coordinate as the next frame would fold it: one further than a box side
// outside the box (a box side just changed by a command, before the frame
// has run) back into the box; the rest as it is.
double fold_far(double c) {
    if (c >= -L && c <= 2 * L) return c;
    c = std::fmod(c, L);
    while (c < 0) c += L;
    while (c > L) c -= L;
    return c;
}

// Writes the configuration to an open file, the positions from rbuf.
void write_sim(FILE* out) {
    std::fprintf(out,
                 "%d %d %d %g %g %g %g %g %d %g %g %g %g %g %g %g %g # %s\n", N, bc, walls, T, L, walldens,
                 dt, d, method, P, dV, tau, qtau, gravity, ss.a, ss.b, ss.c, HEADER_COMMENT);
    std::fputs("#  x         y        vx        vy\n", out);
    for (int i = 0; i < N; i++)
        std::fprintf(out, "%9.5f %9.5f %9.5f %9.5f\n", rbuf[i].x, rbuf[i].y, v[i].x, v[i].y);
    // Pinned disks after the particles, as comment lines of at most 16
    // indices: a reader that takes the N particle lines and stops there
    // (every older version) loads the file as before, with free disks.
    int k = 0;
    for (int i = 0; i < N; i++) {
        if (!(pinned[i] & PIN_USER)) continue;
        if (k % 16 == 0) std::fputs(k ? "\n" PINNED : PINNED, out);
        std::fprintf(out, " %d", i);
        k++;
    }
    if (k) std::fputs("\n", out);
}

// savesim, with the refusal of a state that is no number said in an alert,
// or on standard error for the debug snapshot (taken while MD fails, when an
// alert would stop the recovery).
int save_checked(const char* name, bool quiet) {
    // A number that is none would make a file the loader rejects: the old
    // file is kept instead.
    const char* what = nullptr;
    int index = 0;
    if (!state_finite(what, index)) {
        char msg[1200];
        if (index >= 0)
            std::snprintf(msg, sizeof msg,
                          "cannot save \"%s\": particle %d has a coordinate or velocity that is not a number", name,
                          index + 1);
        else
            std::snprintf(msg, sizeof msg, "cannot save \"%s\": %s is not a number", name, what);
        if (quiet) std::fprintf(stderr, "%s\n", msg);
        else fe_alert("%s", msg);
        return 2;
    }
    // The particles as the file will hold them must pass the loader's own
    // checks: whatever is saved loads back.
    for (int i = 0; i < N; i++) rbuf[i] = vector{fold_far(r[i].x), fold_far(r[i].y)};
    reject_s why;
    int pi = 0, pj = 0;
    for (int i = 0; i < N && !why.what; i++) check_particle(rbuf[i], v[i], L, "particle", i + 1, why);
    // Two disks on one place at five decimals (penetrable disks gather in
    // clusters on one point) would make a file the loader refuses: the later
    // one is written a few units of the last decimal aside, each moved disk
    // by another step, so that the disks of one cluster part.
    for (int k = 0; k < N && !why.what && exact_overlap(N, L, bc, pi, pj); k++) {
        vector& p = rbuf[std::max(pi, pj)];
        const double dx = 2e-5 * (1 + k % 64), dy = 2e-5 * (k / 64 % 64);
        p.x += p.x + dx < L ? dx : -dx;
        p.y += p.y + dy < L ? dy : -dy;
    }
    if (!why.what && exact_overlap(N, L, bc, pi, pj)) {
        why.what = "";
        std::snprintf(why.detail, sizeof why.detail, "particles %d and %d are at the same place", std::min(pi, pj) + 1,
                      std::max(pi, pj) + 1);
    }
    if (why.what) {
        char msg[1200];
        std::snprintf(msg, sizeof msg, "cannot save \"%s\": %s (the file could not be loaded again)", name,
                      why.detail);
        if (quiet) std::fprintf(stderr, "%s\n", msg);
        else fe_alert("%s", msg);
        return 2;
    }
    outfile_s o;
    if (!out_open(o, name)) {
        if (!o.refused) return 1;
        // a write-protected file, a pipe nobody reads: said, not waited for
        char msg[1200];
        std::snprintf(msg, sizeof msg, "cannot save \"%s\": %s", name, out_reason(o));
        if (quiet) std::fprintf(stderr, "%s\n", msg);
        else fe_alert("%s", msg);
        return 2;
    }
    write_sim(o.fp);
    return out_commit(o) ? 0 : 1;
}

}  // namespace

int savesim(const char* name) { return save_checked(name, false); }

int loadsim(const char* name) {
    bool regular = true;
    FILE* in = open_regular(name, regular);
    if (!in) {
        if (regular)
            fe_alert("file \"%s\" unreadable or not found", name);
        else
            fe_alert("read \"%s\": not a regular file", name);
        return 1;
    }
    char line[256];
    reject_s why;
    auto fail = [&]() {
        std::fclose(in);
        char msg[1400];
        std::snprintf(msg, sizeof msg, why.what, name);
        if (why.detail[0]) fe_alert("%s (%s)", msg, why.detail);
        else fe_alert("%s", msg);
        return 1;
    };
    auto reject = [&](const char* what, const char* fmt = nullptr, int k = 0) {
        why.what = what;
        if (fmt) std::snprintf(why.detail, sizeof why.detail, fmt, k);
        return fail();
    };
    header_s h = current_header();
    std::string changed;
    line_e got = read_line(in, line, sizeof line);
    if (got == LINE_LONG) return reject("read \"%s\": is not a PARTIKUM file", "line 1 is longer than %d bytes",
                                        static_cast<int>(LINE_MAX_BYTES));
    bool header_read = false;
    if (got == LINE_OK) {
        if (!std::strstr(line, HEADER_COMMENT)) return reject("read \"%s\": is not a PARTIKUM file");
        // a byte-order mark of an editor that saved the file as UTF-8 is no part of N
        const char* text = std::strncmp(line, "\xEF\xBB\xBF", 3) == 0 ? line + 3 : line;
        if (!read_header_fields(text, h, why)) return fail();
        header_read = true;
    }
    got = read_line(in, line, sizeof line);
    if (got == LINE_LONG) return reject("read \"%s\": bad header or bad format", "line 2 is longer than %d bytes",
                                        static_cast<int>(LINE_MAX_BYTES));
    if (got == LINE_END || !header_read) return reject("read \"%s\": bad header or bad format");
    if (!check_header(h, why, changed)) return fail();
    for (int i = 0; i < h.N; i++) {
        got = read_line(in, line, sizeof line);
        if (got == LINE_END)
            return reject("read \"%s\": too short file or bad format", "%d particle lines missing", h.N - i);
        if (got == LINE_LONG) {
            why.what = "read \"%s\": too short file or bad format";
            std::snprintf(why.detail, sizeof why.detail, "line %d is longer than %d bytes", i + 3,
                          static_cast<int>(LINE_MAX_BYTES));
            return fail();
        }
        if (std::sscanf(line, "%lf %lf %lf %lf", &rbuf[i].x, &rbuf[i].y, &vbuf[i].x, &vbuf[i].y) != 4)
            return reject("read \"%s\": too short file or bad format", "line %d: four numbers x y vx vy expected",
                          i + 3);
        if (!check_particle(rbuf[i], vbuf[i], h.L, "line", i + 3, why)) return fail();
    }
    // Pinned disks: "# pinned" lines after the particles; any other line
    // there is ignored as before, and so is an index without a disk. The
    // pins of NCAP disks take at most NCAP / 16 + 1 lines: what follows beyond
    // them is not read.
    static unsigned char pinbuf[NCAP];
    std::memset(pinbuf, 0, sizeof pinbuf);
    for (int extra = 0; extra < NCAP / 16 + 256 && (got = read_line(in, line, sizeof line)) != LINE_END; extra++) {
        if (got != LINE_OK || std::strncmp(line, PINNED, sizeof PINNED - 1) != 0) continue;
        const char* p = line + sizeof PINNED - 1;
        for (;;) {
            char* end = nullptr;
            const long k = std::strtol(p, &end, 10);
            if (end == p) break;
            if (k >= 0 && k < h.N) pinbuf[k] = PIN_USER;
            p = end;
        }
    }
    std::fclose(in);
    int pi = 0, pj = 0;
    if (exact_overlap(h.N, h.L, h.bc, pi, pj)) {
        fe_alert("read \"%s\": bad format (lines %d and %d: two particles at exactly the same place)", name,
                 std::min(pi, pj) + 3, std::max(pi, pj) + 3);
        return 1;
    }

    // The whole file has been read: take it over.
    N = h.N; bc = h.bc; walls = h.walls; T = h.T; L = h.L; walldens = h.walldens; dt = h.dt; d = h.d;
    method = h.method; P = h.P; dV = h.dV; tau = h.tau; qtau = h.qtau; gravity = h.gravity;
    ss.a = h.a; ss.b = h.b; ss.c = h.c;
    std::memcpy(r, rbuf, sizeof(vector) * N);
    std::memcpy(v, vbuf, sizeof(vector) * N);
    clear_pins();
    std::memcpy(pinned, pinbuf, sizeof pinned);
    for (int i = 0; i < N; i++)
        if (pinned[i]) {
            npinned++;
            v[i] = zero;
        }
    Lh = L / 2;
    // the file holds no demon: a Creutz run starts it at T, as choosing the
    // method does (an empty demon among disks that never exchange energy
    // would stay empty and give no temperature)
    if (method == MC_CREUTZ) bag = T;
    // N, bc and the method came from the file: the degrees of freedom must
    // follow, or a Monte Carlo run would take its kinetic pressure from the
    // count of the previous system.
    degrees_of_freedom();
    put_data();
    if (!changed.empty())
        fe_alert("read \"%s\": values outside the ranges of the program were changed as the commands would:%s", name,
                 changed.c_str());
    // The cutoff of the file holds at once, for the pair functions and all
    // that is built from them. Before start-up has chosen a force field,
    // start-up sets it up with this cutoff.
    if (ss.ff != FF_NONE) setss(ss.ff, ss.c);
    return 0;
}

int take_particles(int n, const vector* pos, const vector* vel, char* why, size_t size) {
    if (n < 1 || n > Nlimit) {
        std::snprintf(why, size, "1 ... %d particles, not %d", Nlimit, n);
        return 1;
    }
    reject_s rj;
    for (int i = 0; i < n; i++) {
        rbuf[i] = pos[i];
        vbuf[i] = vel ? vel[i] : i < N ? v[i] : zero;
        if (!check_particle(rbuf[i], vbuf[i], L, "particle", i, rj)) {
            std::snprintf(why, size, "%s", rj.detail);
            return 1;
        }
    }
    int pi = 0, pj = 0;
    if (exact_overlap(n, L, bc, pi, pj)) {
        std::snprintf(why, size, "particles %d and %d at exactly the same place", std::min(pi, pj),
                      std::max(pi, pj));
        return 1;
    }
    std::memcpy(r, rbuf, sizeof(vector) * n);
    std::memcpy(v, vbuf, sizeof(vector) * n);
    if (n != N) {
        // the box stays: the density slider follows the new count
        N = n;
        sliders[SL_N]->value(std::cbrt(static_cast<double>(N)));
        sliders[SL_RHO]->value(std::log(L2rho(L)));
        degrees_of_freedom();
    }
    return 0;
}

const char* getext(const char* name) {
    const char* ext = nullptr;
    for (const char* p = name; *p; p++) {
        if (*p == '.') ext = p;
        else if (*p == '/' || *p == '\\') ext = nullptr;  // that dot was in a directory part
    }
    return ext;
}

namespace {
std::string save_name;  // the name of "Save as" while "Overwrite?" is asked

void save_now() {
    if (savesim(save_name.c_str()) == 1) fe_alert("cannot write \"%s\"", save_name.c_str());  // 2: already said
}

void on_overwrite(int a, const char*) {
    if (a == 1) save_now();
}

void on_save_as(int, const char* chosen) {
    if (!chosen) return;  // cancelled
    save_name = chosen;
    const char* ext = getext(chosen);
    if (!ext || std::strcmp(ext, ".sim") != 0) save_name += ".sim";  // a .txt name ends in .txt.sim
    if (FILE* old = std::fopen(save_name.c_str(), "r")) {
        std::fclose(old);
        char question[1200];
        std::snprintf(question, sizeof question, "File \"%s\" exists. Overwrite?", save_name.c_str());
        // The first answer is the one Escape gives: keep the file.
        ask(choice_question("overwrite", question, "No", "Yes", nullptr, 0, on_overwrite));
        return;
    }
    save_now();
}

void on_load(int, const char* chosen) {
    if (chosen) loadsim(chosen);
}
}  // namespace

void cb_save() {
    ask(path_question("save_as", QUESTION_SAVE_PATH, "Save as", "PARTIKUM\t*.sim", ".", on_save_as));
}

void cb_load() { ask(path_question("load", QUESTION_OPEN_PATH, "Open", "PARTIKUM\t*.sim", ".", on_load)); }

void debug_snapshot() {
    if (debug) save_checked("debug.sim", true);
}

}  // namespace partikum
