// Writing and reading .sim configuration files.
#include "io/simfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/methods.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "model/potentials.h"
#include "model/state.h"

namespace partikum {

namespace {

const char* const HEADER_COMMENT = "N bc walls T L wall dt d method P dV tau qtau g a b c";

// Reads one line into buf (at most size-1 bytes kept, without the newline);
// the rest of an overlong line is skipped, so one line of the file is always
// one record. Returns false at the end of the file when nothing was read.
bool read_line(FILE* in, char* buf, size_t size) {
    size_t n = 0;
    int ch;
    bool any = false;
    while ((ch = std::fgetc(in)) != EOF) {
        any = true;
        if (ch == '\n') break;
        if (n + 1 < size) buf[n++] = static_cast<char>(ch);
    }
    buf[n] = '\0';
    return any;
}

// The header fields, as stored in the file.
struct header_s {
    int N, bc, walls;
    double T, L, walldens, dt, d;
    int method;
    double P, dV, tau, qtau, gravity, a, b, c;
};

header_s current_header() {
    return header_s{N, bc, walls, T, L, walldens, dt, d, method, P, dV, tau, qtau, gravity, ss.a, ss.b, ss.c};
}

// A header the simulation can run with: the particle arrays hold N, bc and
// method index tables, L and T divide, every number is finite (a nan or inf
// would spread through every force and sum), the sliders take the logarithms
// of T, d and tau, and a walled side leaves room inside its 0.6 layer.
bool usable(const header_s& h) {
    const double all[] = {h.T, h.L, h.walldens, h.dt, h.d, h.P, h.dV, h.tau, h.qtau, h.gravity, h.a, h.b, h.c};
    for (double x : all)
        if (!std::isfinite(x)) return false;
    const double Lmin = h.bc == BC_PERIODIC ? 0 : 1.2;
    return h.N >= 1 && h.N <= NMAX && h.bc >= 0 && h.bc <= 2 && h.method >= 0 && h.method < NMETHODS &&
           h.L > Lmin && h.T > 0 && h.d > 0 && h.tau > 0;
}

// Particle data the engines can take: finite, and positions no further than
// one box side outside the box (the frames wrap them by adding or
// subtracting L, which would never end for 1e300).
bool finite(const vector& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool near_box(const vector& p, double L) { return p.x >= -L && p.x <= 2 * L && p.y >= -L && p.y <= 2 * L; }

// Particle data read from a file before it is taken over.
vector rbuf[NMAX], vbuf[NMAX];

}  // namespace

int savesim(const char* name) {
    FILE* out = std::fopen(name, "w");
    if (!out) return 1;
    std::fprintf(out,
                 "%d %d %d %g %g %g %g %g %d %g %g %g %g %g %g %g %g # %s\n", N, bc, walls, T, L, walldens,
                 dt, d, method, P, dV, tau, qtau, gravity, ss.a, ss.b, ss.c, HEADER_COMMENT);
    std::fputs("#  x         y        vx        vy\n", out);
    for (int i = 0; i < N; i++) std::fprintf(out, "%9.5f %9.5f %9.5f %9.5f\n", r[i].x, r[i].y, v[i].x, v[i].y);
    bool bad = std::ferror(out) != 0;
    if (std::fclose(out) != 0) bad = true;
    return bad ? 1 : 0;
}

int loadsim(const char* name) {
    FILE* in = std::fopen(name, "r");
    if (!in) {
        fe_alert("file \"%s\" unreadable or not found", name);
        return 1;
    }
    char line[256];
    auto fail = [&](const char* fmt) {
        std::fclose(in);
        fe_alert(fmt, name);
        return 1;
    };
    header_s h = current_header();  // fields that do not parse keep their values
    if (read_line(in, line, sizeof line)) {
        if (!std::strstr(line, HEADER_COMMENT)) return fail("read \"%s\": is not a PARTIKUM file");
        std::sscanf(line, "%d %d %d %lf %lf %lf %lf %lf %d %lf %lf %lf %lf %lf %lf %lf %lf", &h.N, &h.bc,
                    &h.walls, &h.T, &h.L, &h.walldens, &h.dt, &h.d, &h.method, &h.P, &h.dV, &h.tau, &h.qtau,
                    &h.gravity, &h.a, &h.b, &h.c);
    }
    if (!read_line(in, line, sizeof line) || !usable(h)) return fail("read \"%s\": bad header or bad format");
    for (int i = 0; i < h.N; i++) {
        if (!read_line(in, line, sizeof line)) return fail("read \"%s\": too short file or bad format");
        if (std::sscanf(line, "%lf %lf %lf %lf", &rbuf[i].x, &rbuf[i].y, &vbuf[i].x, &vbuf[i].y) != 4 ||
            !finite(rbuf[i]) || !finite(vbuf[i]) || !near_box(rbuf[i], h.L))
            return fail("read \"%s\": too short file or bad format");
    }
    std::fclose(in);

    // The whole file has been read: take it over.
    N = h.N; bc = h.bc; walls = h.walls; T = h.T; L = h.L; walldens = h.walldens; dt = h.dt; d = h.d;
    method = h.method; P = h.P; dV = h.dV; tau = h.tau; qtau = h.qtau; gravity = h.gravity;
    ss.a = h.a; ss.b = h.b; ss.c = h.c;
    std::memcpy(r, rbuf, sizeof(vector) * N);
    std::memcpy(v, vbuf, sizeof(vector) * N);
    Lh = L / 2;
    // N, bc and the method came from the file: the degrees of freedom must
    // follow, or a Monte Carlo run would take its kinetic pressure from the
    // count of the previous system.
    degrees_of_freedom();
    put_data();
    // The cutoff of the file holds at once, for the pair functions and all
    // that is built from them (within the range of the command c). Before
    // start-up has chosen a force field, start-up sets it up with this cutoff.
    if (ss.ff != FF_NONE) setss(ss.ff, std::min(std::max(h.c, 1.0), 100.0));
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

void cb_save() {
    const char* chosen = fe_choose_file("Save as", "PARTIKUM\t*.sim", ".", 1);
    if (!chosen || !*chosen) return;
    std::string name = chosen;
    const char* ext = getext(chosen);
    if (!ext || std::strcmp(ext, ".sim") != 0) name += ".sim";  // a .txt name ends in .txt.sim
    if (FILE* old = std::fopen(name.c_str(), "r")) {
        std::fclose(old);
        char question[1200];
        std::snprintf(question, sizeof question, "File \"%s\" exists. Overwrite?", name.c_str());
        if (fe_choice(question, "Yes", "No", nullptr) != 0) return;
    }
    if (savesim(name.c_str()) != 0) fe_alert("cannot write \"%s\"", name.c_str());
}

void cb_load() {
    const char* chosen = fe_choose_file("Open", "PARTIKUM\t*.sim", ".", 0);
    if (chosen && *chosen) loadsim(chosen);
}

void debug_snapshot() {
    if (debug) savesim("debug.sim");
}

}  // namespace partikum
