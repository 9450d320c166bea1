// The command language: parse_cmd and the print line.
#include "io/command.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/linkcell.h"
#include "cycle/frame.h"
#include "engine/mdstep.h"
#include "engine/methods.h"
#include "engine/threads.h"
#include "measure/graphs.h"
#include "measure/measure.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "model/potentials.h"
#include "model/state.h"
#include "model/virial.h"
#include "prepare/colors.h"

namespace partikum {

char printcmd[PRINTCMD_SIZE];
char* printcmd0 = printcmd;
cmdresult_s lastcmd;
void (*on_clamp)(const char* line) = nullptr;

void reset_command_state() {
    printcmd[0] = '\0';
    printcmd0 = printcmd;
    lastcmd = cmdresult_s();
}

namespace {

constexpr double NONE = -1e100;  // append: the name alone
constexpr double PRINT_WIDTH = 220;  // pixels of the print line on the expert panel
constexpr int PRINT_FONT = 16;       // FL_HELVETICA 16, as drawn there

// Removes the first word of the print line, its blank included (the first
// character when there is no blank).
void drop_first_word() {
    size_t len = std::strlen(printcmd);
    if (len == 0) return;
    const char* blank = std::strchr(printcmd, ' ');
    size_t cut = blank ? static_cast<size_t>(blank - printcmd) + 1 : 1;
    std::memmove(printcmd, printcmd + cut, len - cut + 1);
    printcmd0 = printcmd + std::strlen(printcmd);
}

// What the command of the moment did to its value, for on_clamp: the range
// it was held in, or (no range) the rule that replaced it.
struct clampnote_s {
    double lo, hi;
    const char* rule;  // when not a range: why the value taken differs
};
clampnote_s clampnote;

// x limited to [lo, hi]; a value outside is noted as clamped.
double clamp(double x, double lo, double hi) {
    double y = x < lo ? lo : x > hi ? hi : x;
    if (y != x && !lastcmd.clamped) {
        lastcmd.clamped = true;
        lastcmd.asked = x;
        lastcmd.taken = y;
        clampnote = {lo, hi, nullptr};
    }
    return y;
}
int clampi(int x, int lo, int hi) { return static_cast<int>(clamp(x, lo, hi)); }

// A value replaced by a rule rather than a range (bc=7 is the box).
void replaced(double asked, double taken, const char* rule) {
    if (asked == taken || lastcmd.clamped) return;
    lastcmd.clamped = true;
    lastcmd.asked = asked;
    lastcmd.taken = taken;
    clampnote = {0, 0, rule};
}

// The line of on_clamp for the command `name` just performed.
void tell_clamp(const char* name) {
    if (!lastcmd.clamped || !on_clamp) return;
    char line[200];
    if (clampnote.rule)
        std::snprintf(line, sizeof line, "%s=%.15g: %.15g taken (%s)", name, lastcmd.asked, lastcmd.taken,
                      clampnote.rule);
    else
        std::snprintf(line, sizeof line, "%s=%.15g: %.15g taken (%s is held within %g ... %g)", name,
                      lastcmd.asked, lastcmd.taken, name, clampnote.lo, clampnote.hi);
    on_clamp(line);
}

// atoi, with numbers beyond the int range held at its ends.
int to_int(const char* s) {
    long v = std::strtol(s, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

int nocasecmp(const char* s1, const char* s2) {
    auto up = [](unsigned char ch) { return ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch; };
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s1);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(s2);
    for (;; p++, q++) {
        int diff = up(*p) - up(*q);
        if (diff != 0 || !*p) return diff;
    }
}

void append(const char* name, double value) {
    if (value <= -9e99) lastcmd.error = true;
    else if (lastcmd.n < 2) {
        lastcmd.name[lastcmd.n] = name;
        lastcmd.value[lastcmd.n++] = value;
    }
    char piece[PRINTCMD_SIZE];
    if (value <= -9e99)
        std::snprintf(piece, sizeof piece, "%s ", name);
    else
        std::snprintf(piece, sizeof piece, "%s=%g ", name, value);
    // make room in the buffer: the oldest results go first
    while (printcmd[0] && std::strlen(printcmd) + std::strlen(piece) >= sizeof printcmd) drop_first_word();
    size_t len = std::strlen(printcmd);
    std::snprintf(printcmd + len, sizeof printcmd - len, "%s", piece);
    printcmd0 = printcmd + std::strlen(printcmd);
    while (printcmd[0] && fe_width(printcmd, PRINT_FONT) > PRINT_WIDTH) drop_first_word();
}

void reverse_command() {
    reverse_velocities();
    append("reversed at t", t);
}

void parse_cmd(char* text) {
    lastcmd = cmdresult_s();
    // 1. blanks and control characters go
    char* w = text;
    for (char* p = text; *p; p++)
        if (static_cast<unsigned char>(*p) > 32) *w++ = *p;
    *w = '\0';

    // 2. an assignment "name=number", or a query "name"
    bool assign = false;
    double x = 0;
    int i = 0;
    bool syntax_ok = true;
    if (char* eq = std::strchr(text, '=')) {
        *eq = '\0';
        const char* num = eq + 1;
        if (*num && !std::strchr("+-.,0123456789", *num)) syntax_ok = false;
        x = std::atof(num);
        i = to_int(num);
        // "-nan" or "inf" would poison a slider or the force field
        if (!std::isfinite(x)) syntax_ok = false;
        assign = true;
    }
    // a and b shape the potential: the force field is set up again with them
    // (held within +-1e6: their squares enter the double well, and beyond that
    // height a penetrable disk is a hard disk anyway)
    auto shape_parameter = [assign, x](double& p, const char* label) {
        if (assign) {
            p = clamp(x, -1e6, 1e6);
            setss(ss.ff, ss.c);
        }
        append(label, p);
    };
    // a whole-number command: a value with a fraction is noted as cut
    auto whole = [x](int taken) {
        replaced(x, taken, "a whole number");
        return taken;
    };
    auto is = [text](const char* name) { return nocasecmp(text, name) == 0; };
    auto is_exact = [text](const char* name) { return std::strcmp(text, name) == 0; };

    if (!syntax_ok) {
        append("Error:syntax", NONE);
    } else if (is("T")) {
        if (assign) {
            sliders[SL_T]->value(std::log(clamp(x, 1e-9, 100)));
            calculateB2();
        }
        append("T", std::exp(sliders[SL_T]->value()));
    } else if (is("tau") || is_exact("τ")) {
        if (assign) sliders[SL_TAU]->value(std::log(clamp(x, 0.01, 1e9)));
        append("τ", std::exp(sliders[SL_TAU]->value()));
    } else if (is("d")) {
        if (assign) sliders[SL_D]->value(std::log(clamp(x, 1e-4, 1)) / 7);
        append("d", std::exp(7 * sliders[SL_D]->value()));
    } else if (is("g")) {
        if (assign) sliders[SL_G]->value(clamp(x, -10, 10));
        append("g", sliders[SL_G]->value());
    } else if (is("rho") || is_exact("ρ")) {
        if (assign) sliders[SL_RHO]->value(std::log(clamp(x, RHO_MIN, RHO_MAX)));
        append("ρ", std::exp(sliders[SL_RHO]->value()));
    } else if (is("P")) {
        if (assign) sliders[SL_P]->value(clamp(x, -10, 100));
        append("P", sliders[SL_P]->value());
    } else if (is("L")) {
        if (assign) {
            // the box follows the density slider; coordinates are not scaled
            L = x;
            double rho = clamp(L2rho(L), RHO_MIN, RHO_MAX);
            sliders[SL_RHO]->value(std::log(rho));
            L = rho2L(rho);
            if (lastcmd.clamped) {
                lastcmd.clamped = false;
                replaced(x, L, "the box side follows the density, held within 0.0001 ... 2");
            }
        }
        append("L", L);
    } else if (is("N")) {
        if (assign) sliders[SL_N]->value(std::cbrt(static_cast<double>(whole(clampi(i, 1, Nlimit)))));
        double n = sliders[SL_N]->value();
        append("N", n * n * n);
    } else if (is("speed")) {
        if (assign) {
            double s = clamp(x, -10, 100);
            slider2speed(s);
            sliders[SL_SPEED]->value(s);
        }
        append("stride", speed.stride);
        append("timer", 1000 * speed.timer);
    } else if (is("block")) {
        if (assign) {
            block = whole(clampi(i, 1, 1000));
            sliders[SL_BLOCK]->value(std::log10(static_cast<double>(block)));
        }
        append("block", block);
    } else if (is("dt") || is("h")) {
        if (assign) {
            if (x == 0) {
                dtfixed = 0;  // back to the automatic time step
                dtadjset();
            } else {
                dtfixed = clamp(x, 1e-5, 0.1);
            }
        }
        append("dt", dtfixed);
    } else if (is("dV")) {
        if (assign) dV = clamp(x, 1e-4, 0.25);
        append("dV", dV);
    } else if (is("qtau") || is_exact("qτ")) {
        if (assign) qtau = clamp(x, 0.5, 1e9);
        append("qτ", qtau);
    } else if (is("wall")) {
        if (assign) walldens = M_PI * clamp(x, 0.1, 9);
        append("wall", walldens / M_PI);
    } else if (is("fps")) {
        if (assign) speed.fps = clamp(x, 1, 240);
        append("FPS", speed.fps);
    } else if (is("ff")) {
        if (assign) setss(whole(static_cast<int>(clamp(x, 0, 3))), ss.c);
        append("ff", ss.ff);
    } else if (is("c")) {
        if (assign) setss(ss.ff, clamp(x, 1, 100));
        append("c", ss.c);
    } else if (is("a")) {
        shape_parameter(ss.a, "a");
    } else if (is("trace")) {
        if (assign) trace = clamp(x, 4, 2048);
        append("trace", trace);
    } else if (is("b")) {
        shape_parameter(ss.b, "b");
    } else if (is("nbr")) {
        if (assign) {
            ss.nbr = x > 0 ? clamp(x, 0, 4) : 1.55;
            ss.nbrq = ss.nbr * ss.nbr;
        }
        append("nbr", ss.nbr);
    } else if (is("ncell")) {
        if (assign) {
            ss.lcauto = i <= 0;
            if (i > 0)
                ss.ncell = whole(clampi(i, 1, 34));
            else
                ss.ncell = ncellauto(N);
        }
        append("ncell", ss.ncell);
    } else if (is("threads")) {
        if (assign) set_threads(i);
        append("threads", threads);
    } else if (is("v")) {
        if (assign) dropvel = clamp(x, 0, 10);
        append("v", dropvel);
    } else if (is("circle")) {
        if (assign) {
            circle[0] = ((i % 3) + 3) % 3;  // always a method 0..2, also for i < 0
            replaced(x, circle[0], "circle takes 0, 1 or 2, counted round");
        }
        append("circle", circle[0]);
    } else if (is("method")) {
        if (assign) {
            // inside 1..13 only the method changes: velocities, thermostat
            // variables and the demon keep their values
            mauto = 0;
            method = i;
            replaced(x, i >= 0 && i <= 13 ? i : 0, "method takes 0 ... 13; any other is the automatic start 0");
            // the count of degrees of freedom follows the method (MD recounts
            // at every step anyway; MC would keep a stale count)
            degrees_of_freedom();
            if (i < 1 || i > 13) {  // the automatic start: MC first, then Bussi
                MCreset(MC_NVT);
                mauto = MD_BUSSI;
                mcstart = 60;
            }
        }
        append("method", method);
    } else if (is("bc")) {
        if (assign) {
            bc = (i >= 0 && i <= 2) ? i : 0;
            replaced(x, bc, "bc takes 0, 1 or 2; any other is the box 0");
        }
        append("bc", bc);
    } else if (is("reverse")) {
        reverse_command();  // time reversal of the motion ("reverse" or "reverse=1")
    } else if (is("show")) {
        if (assign) {
            Show = (i >= 0 && i <= 10) || i == showSpeed ? i : 0;
            replaced(x, Show, "show takes 0 ... 10 or 12; any other is 0");
        }
        append("Show", Show);
    } else {
        append("Error:variable", NONE);
    }

    if (lastcmd.clamped) {
        lastcmd.asked = x;  // as typed (a whole-number command clamps its integer reading)
        tell_clamp(text);
    }

    // 5. the field is empty again
    buttons[BT_CMD]->text("");
    if (debug) std::fprintf(stderr, "printcmd[%s]\n", printcmd);
}

void cb_cmd() {
    std::string s = buttons[BT_CMD]->text();
    for (char& ch : s)
        if (ch == ',') ch = '.';  // decimal comma
    std::fprintf(stderr, "%s\n", s.c_str());
    parse_cmd(&s[0]);
}

int run_commands(const char* list, std::string* first_failed) {
    std::string copy = list;
    size_t start = 0;
    int failed = 0;
    for (;;) {
        size_t comma = copy.find(',', start);
        std::string item = copy.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::string given = item;
        parse_cmd(&item[0]);
        if (lastcmd.error) {
            if (failed == 0 && first_failed) *first_failed = given;
            failed++;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return failed;
}

}  // namespace partikum
