// TEMPORARY stubs for core functions not yet on main (see pending.h, which
// names the owner's header of each). Each block is compiled only while its
// header is missing, so the real function replaces it without a clash.
#include <cmath>
#include <cstdio>

#include "model/controls.h"
#include "ui/pending.h"

namespace partikum {

#ifndef PARTIKUM_HAVE_FRAME
speed_s speed;
void slider2speed(double x) {
    speed.maxspeed = 0;
    speed.stride = x >= 1 ? static_cast<int>(x) : 1;
    speed.timer = 1 / speed.fps;
}
void get_data() { slider2speed(sliders[SL_SPEED]->value()); }
void frame() { get_data(); }
void tick_before_flush() { update_visibility(); }
double tick_after_flush() {
    if (errmessage) {
        lasterrmessage = errmessage;
        errmessage = 0;
        return 2.0;
    }
    return speed.timer;
}
#endif

#ifndef PARTIKUM_HAVE_POTENTIALS
void setss(int, double) {}
#endif
#ifndef PARTIKUM_HAVE_WALLS
double uwalla(double) { return 0; }
#endif
#ifndef PARTIKUM_HAVE_RANDOM
int rndinit(int, int) { return -1; }
double rnd() { return 0.5; }
#endif
#ifndef PARTIKUM_HAVE_VIRIAL
int export_ff(const char*, char) { return 0; }
#endif

#ifndef PARTIKUM_HAVE_METHODS
void MCreset(int m) { method = m; }
void MDreset(int m) { method = m; }
void degrees_of_freedom() {}
#endif

#ifndef PARTIKUM_HAVE_INITCFG
void initcfg(cfg_t) {
    // a square lattice filling the box
    int n = static_cast<int>(std::ceil(std::sqrt(N)));
    for (int i = 0; i < N; i++) r[i] = vector{(i % n + 0.5) * L / n, (i / n + 0.5) * L / n};
    std::fprintf(stderr, "pending stub: initcfg\n");
}
#endif

#ifndef PARTIKUM_HAVE_GRAPHS
int Show = 0;
#endif

// Adapters with names of their own, so that they never clash with the real
// functions; each is pointed at its owner's function once that is on main.
void view_colors() {}
void view_protocol_dialog() { std::fprintf(stderr, "pending stub: protocol name\n"); }
void view_set_protocol_name(const char*) {}
const char* view_protocol_name() { return "partikum"; }
char view_csv_separator() { return ','; }
void view_load(const char*) { std::fprintf(stderr, "pending stub: loadsim\n"); }
void view_load_dialog() { std::fprintf(stderr, "pending stub: load\n"); }
void view_save_dialog() { std::fprintf(stderr, "pending stub: save\n"); }
void view_command(const char*) { std::fprintf(stderr, "pending stub: parse_cmd\n"); }
bool view_printcmd() { return false; }
int view_circle[2] = {2, 2};
double view_trace() { return 64; }

}  // namespace partikum
