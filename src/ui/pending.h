// TEMPORARY: core functions whose owners have not landed them on main yet.
// Each block stands for one header: while that header is missing, the block
// declares what the window calls and pending_stubs.cpp defines a stub that
// does the least that keeps the window running. Once the header exists the
// block just includes it and the stub drops out. Delete a block (and its
// stub) when its header is on main.
#pragma once

#include "model/state.h"

#if __has_include("engine/frame.h")
#include "engine/frame.h"
#define PARTIKUM_HAVE_FRAME 1
#else
namespace partikum {
struct speed_s {
    double fps = 60;
    double delay = 1e-05;
    double timer = 0;
    double timeout = 0.2;
    int stride = 0;
    int maxspeed = 0;
};
extern speed_s speed;
void slider2speed(double x);
void get_data();
void frame();
void tick_before_flush();
double tick_after_flush();
}  // namespace partikum
#endif

#if __has_include("model/potentials.h")
#include "model/potentials.h"
#define PARTIKUM_HAVE_POTENTIALS 1
#else
namespace partikum { void setss(int ff, double c); }
#endif

#if __has_include("model/walls.h")
#include "model/walls.h"
#define PARTIKUM_HAVE_WALLS 1
#else
namespace partikum { double uwalla(double x); }
#endif

#if __has_include("model/random.h")
#include "model/random.h"
#define PARTIKUM_HAVE_RANDOM 1
#else
namespace partikum {
int rndinit(int count, int seed);
double rnd();
}  // namespace partikum
#endif

#if __has_include("model/virial.h")
#include "model/virial.h"
#define PARTIKUM_HAVE_VIRIAL 1
#else
namespace partikum { int export_ff(const char* protocol_name, char csvsep); }
#endif

#if __has_include("engine/methods.h")
#include "engine/methods.h"
#define PARTIKUM_HAVE_METHODS 1
#else
namespace partikum {
void MCreset(int m);
void MDreset(int m);
void degrees_of_freedom();
}  // namespace partikum
#endif

#if __has_include("prepare/initcfg.h")
#include "prepare/initcfg.h"
#define PARTIKUM_HAVE_INITCFG 1
#else
namespace partikum {
enum cfg_t {
    CFG_GAS, CFG_DIFFUSION, CFG_GRAVITY, CFG_VLE, CFG_SLAB, CFG_NUCLEATION, CFG_LIQUID,
    CFG_TWODROPS, CFG_CAVITY, CFG_CAPILLARY, CFG_PERIODICLIQUID, CFG_CRYSTAL, CFG_DEFECT,
    CFG_VACANCY, CFG_INTERSTICIAL, CFG_PERIODICCRYSTAL, CFG_VICSEK, CFG_NONE
};
void initcfg(cfg_t cfg);
}  // namespace partikum
#endif

#if __has_include("prepare/colors.h")
#include "prepare/colors.h"
#define PARTIKUM_HAVE_COLORS 1
#endif

#if __has_include("measure/graphs.h")
#include "measure/graphs.h"
#define PARTIKUM_HAVE_GRAPHS 1
#else
namespace partikum {
enum show_e {
    showQuantities, showEnergy, showTemperature, showPressure, showVolume, showMomentum,
    showIntMotion, showRDF, showYprofile, showRprofile, showCprofile
};
extern int Show;
}  // namespace partikum
#endif

#if __has_include("measure/protocol.h")
#include "measure/protocol.h"
#define PARTIKUM_HAVE_PROTOCOL 1
#endif

#if __has_include("io/simfile.h")
#include "io/simfile.h"
#define PARTIKUM_HAVE_SIMFILE 1
#endif

#if __has_include("io/command.h")
#include "io/command.h"
#define PARTIKUM_HAVE_COMMAND 1
#endif

namespace partikum {
// The colour-mode action before painting (prepare/colors.h).
void view_colors();
// File menu and -O (measure/protocol.h, io/simfile.h).
void view_protocol_dialog();
void view_set_protocol_name(const char* name);
const char* view_protocol_name();
char view_csv_separator();
void view_load(const char* name);
void view_load_dialog();
void view_save_dialog();
// One item of the -P list (io/command.h).
void view_command(const char* item);
// The cmd: print line is not empty (io/command.h).
bool view_printcmd();
// Disk method and fading of the view, set by commands (io/command.h):
// circle[0] chosen (0 pie, 1 circle, 2 column spans), circle[1] this frame's.
extern int view_circle[2];
double view_trace();
}  // namespace partikum
