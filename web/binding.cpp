// The web page's binding: the C functions the page calls by name.
//
// The page (app.js) speaks only the plain C face of the front-end seam, the
// pk_ functions. Until the front-end layer provides them, this file holds the
// ones the page needs, over the core, the way the headless runner drives it.
#include <emscripten.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cycle/frame.h"
#include "engine/methods.h"
#include "io/command.h"
#include "io/options.h"
#include "io/reset.h"
#include "io/simfile.h"
#include "io/startup.h"
#include "measure/blocks.h"
#include "measure/graphs.h"
#include "measure/protocol.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "model/state.h"
#include "model/walls.h"
#include "prepare/colors.h"
#include "prepare/initcfg.h"

using namespace partikum;

namespace {
double next_period = 0.04;
std::string text_out;

// The colour of the view as 0xRRGGBB: packed RGB, or the three colour-map
// entries the core uses.
unsigned rgb_of(int c) {
    if (!colorisindex(c))
        return static_cast<unsigned>(colorred(c) << 16 | colorgreen(c) << 8 | colorblue(c));
    return c == COL_WHITE ? 0xffffffu : 0u;
}

struct named_s {
    const char* id;
    Control** c;
};
const named_s named[] = {
    {"T", &sliders[SL_T]},       {"tau", &sliders[SL_TAU]},     {"d", &sliders[SL_D]},
    {"g", &sliders[SL_G]},       {"c", &sliders[SL_C]},         {"rho", &sliders[SL_RHO]},
    {"P", &sliders[SL_P]},       {"N", &sliders[SL_N]},         {"speed", &sliders[SL_SPEED]},
    {"block", &sliders[SL_BLOCK]}, {"left", &buttons[BT_LEFT]}, {"top", &buttons[BT_TOP]},
    {"right", &buttons[BT_RIGHT]}, {"bottom", &buttons[BT_BOTTOM]}, {"record", &buttons[BT_RECORD]},
    {"csv", &buttons[BT_CSV]},   {"comma", &buttons[BT_COMMA]}, {"run", &run},
    {"setd", &setd},             {"molsize", &molsize},         {"drawmode", &drawmode},
    {"colormode", &colormode},   {"incl", &incl},
};
Control* control_named(const char* id) {
    for (const named_s& n : named)
        if (std::strcmp(n.id, id) == 0) return *n.c;
    return nullptr;
}
}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int pk_start(int argc, const char* const* argv) {
    reset_state();
    std::vector<char*> args;
    for (int i = 0; i < argc; i++) args.push_back(const_cast<char*>(argv[i]));
    startup_s s;
    int rc = parse_options(argc, args.data(), s, stderr);
    if (rc >= 0) return rc;
    return start_headless(s);
}

EMSCRIPTEN_KEEPALIVE int pk_tick() {
    int evaluated = 0;
    next_period = headless_tick(&evaluated);
    return (evaluated ? 1 : 0) | (core_stopped() ? 4 : 0);
}
EMSCRIPTEN_KEEPALIVE double pk_tick_next() { return next_period; }

EMSCRIPTEN_KEEPALIVE int pk_command(const char* text) {
    std::string work = text ? text : "";
    parse_cmd(&work[0]);
    return lastcmd.error ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE const char* pk_printline() { return printcmd; }

EMSCRIPTEN_KEEPALIVE double pk_control_get(const char* id) {
    Control* c = control_named(id);
    return c ? c->value() : 0;
}
EMSCRIPTEN_KEEPALIVE int pk_control_set(const char* id, double v) {
    Control* c = control_named(id);
    if (!c) return 1;
    c->value(v);
    return 0;
}
EMSCRIPTEN_KEEPALIVE int pk_control_visible(const char* id) {
    Control* c = control_named(id);
    return c && c->visible() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int pk_menu(const char* id) {
    if (std::strncmp(id, "prepare.", 8) == 0) {
        initcfg(static_cast<cfg_t>(std::atoi(id + 8)));
        return 0;
    }
    if (std::strncmp(id, "method.", 7) == 0) {
        method_callback(std::atoi(id + 7))(nullptr, nullptr);
        return 0;
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE int pk_particle_count() { return N; }
EMSCRIPTEN_KEEPALIVE double pk_box_side() { return L; }
EMSCRIPTEN_KEEPALIVE int pk_boundary() { return bc; }
EMSCRIPTEN_KEEPALIVE const double* pk_positions_ptr() { return &r[0].x; }
EMSCRIPTEN_KEEPALIVE unsigned pk_colour(int i) { return i >= 0 && i < N ? rgb_of(molcol[i]) : 0; }
EMSCRIPTEN_KEEPALIVE int pk_wall(int side) {
    pairfn w[4] = {uwallx, uwallxL, uwally, uwallyL};
    if (side < 0 || side > 3 || bc == BC_PERIODIC || (bc == BC_SLIT && side < 2)) return 0;
    return w[side] == uwalla ? 1 : 2;
}

EMSCRIPTEN_KEEPALIVE int pk_recording() { return head != nullptr; }
EMSCRIPTEN_KEEPALIVE int pk_save_recording() { return save_recording(); }
EMSCRIPTEN_KEEPALIVE const char* pk_protocol_name() {
    text_out = files.name;
    return text_out.c_str();
}
EMSCRIPTEN_KEEPALIVE int pk_load(const char* path) { return loadsim(path); }
EMSCRIPTEN_KEEPALIVE int pk_save(const char* path) { return savesim(path); }

}  // extern "C"
