// The menu table and its callbacks.
//
// Every callback has FLTK's (widget, user data) signature, ignores both and
// does one small thing: set a program-wide value or call the core function
// that builds a system, starts a method or writes a file. Parameters that
// have a slider are never written here directly: the frame copies the
// sliders into the state, so the core functions write the sliders.
#include "ui/menu.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_utf8.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cycle/frame.h"
#include "engine/mdstep.h"
#include "engine/methods.h"
#include "io/command.h"
#include "io/lammps.h"
#include "io/manual.h"
#include "io/simfile.h"
#include "io/version.h"
#include "measure/graphs.h"
#include "measure/protocol.h"
#include "model/paths.h"
#include "model/potentials.h"
#include "model/state.h"
#include "model/virial.h"
#include "prepare/colors.h"
#include "prepare/initcfg.h"

namespace partikum {

Fl_Menu_Bar* menu = nullptr;
Fl_Help_Dialog* help = nullptr;

namespace {

// Where the manual comes from when none of the places holds it: there is no
// download address to send anyone to, but the package installs the manual
// with the program.
const char* const MANUAL_SOURCE =
    "the PARTIKUM package, which installs it\nas share/partikum/partikum.html beside the program's folder";

// File
void cb_protocol(Fl_Widget*, void*) { partikum::cb_protocol(); }
void cb_load(Fl_Widget*, void*) { partikum::cb_load(); }
void cb_save(Fl_Widget*, void*) { partikum::cb_save(); }
// Tells what an export wrote: the file names ("a, b, c" as the exports
// list them) and their folder in full.
void report_written(const char* what, const std::string& names, const char* hint) {
    std::string bases;
    for (size_t from = 0; from <= names.size();) {
        size_t comma = names.find(", ", from);
        if (comma == std::string::npos) comma = names.size();
        const std::string one = names.substr(from, comma - from);
        bases += (bases.empty() ? "" : "\n  ") + std::string(base_name(one.c_str()));
        from = comma + 2;
    }
    const std::string folder = folder_of(names.substr(0, names.find(", ")).c_str());
    fl_message("%s written:\n  %s\nin the folder\n  %s%s", what, bases.c_str(), folder.c_str(), hint);
}

// The table goes beside the protocol, in CSV with its separator when the
// CSV button is on (export_ff tells the user when it cannot write).
void cb_ff(Fl_Widget*, void*) {
    std::string written;
    if (export_ff(files.name, files.sep, &written) == 0) report_written("Force field", written, "");
}
// The LAMMPS data, table and input beside the protocol (export_lammps tells
// the user when it cannot write).
void cb_lammps(Fl_Widget*, void*) {
    std::string written;
    if (export_lammps(files.name, &written) != 0) return;
    const std::string input = written.substr(written.rfind(", ") + 2);  // the input script, last
    report_written("LAMMPS files", written, ("\nRun them there with\n  lmp -in " + std::string(base_name(input.c_str()))).c_str());
}

// Prepare system: each entry builds its configuration from scratch.
void cb_gas(Fl_Widget*, void*) { partikum::cb_gas(); }
void cb_diffusion(Fl_Widget*, void*) { partikum::cb_diffusion(); }
void cb_gravity(Fl_Widget*, void*) { partikum::cb_gravity(); }
void cb_vle(Fl_Widget*, void*) { partikum::cb_vle(); }
void cb_slab(Fl_Widget*, void*) { partikum::cb_slab(); }
void cb_nucleation(Fl_Widget*, void*) { partikum::cb_nucleation(); }
void cb_liquid(Fl_Widget*, void*) { partikum::cb_liquid(); }
void cb_twodrops(Fl_Widget*, void*) { partikum::cb_twodrops(); }
void cb_cavity(Fl_Widget*, void*) { partikum::cb_cavity(); }
void cb_capillary(Fl_Widget*, void*) { partikum::cb_capillary(); }
void cb_periodicliquid(Fl_Widget*, void*) { partikum::cb_periodicliquid(); }
void cb_crystal(Fl_Widget*, void*) { partikum::cb_crystal(); }
void cb_defect(Fl_Widget*, void*) { partikum::cb_defect(); }
void cb_vacancy(Fl_Widget*, void*) { partikum::cb_vacancy(); }
void cb_intersticial(Fl_Widget*, void*) { partikum::cb_intersticial(); }
void cb_periodiccrystal(Fl_Widget*, void*) { partikum::cb_periodiccrystal(); }
void cb_vicsek(Fl_Widget*, void*) { partikum::cb_vicsek(); }

// Force field
void cb_LJ(Fl_Widget*, void*) { setss(FF_LJ, 4); }
void cb_WCA(Fl_Widget*, void*) { setss(FF_WCALJ, 1); }
void cb_PD(Fl_Widget*, void*) { ss.a = 1; setss(FF_PD, 2); }
void cb_IG(Fl_Widget*, void*) { ss.a = 0; setss(FF_PD, 2); }
void cb_APD(Fl_Widget*, void*) { ss.a = -1; setss(FF_PD, 2); }
void cb_DW(Fl_Widget*, void*) { ss.a = 1.25; ss.b = 1.4; setss(FF_DW, 2); }

// Method: the callbacks are the engine's own (engine/methods.h).

// Boundary conditions: only the value; the next tick shows the right wall
// and shift buttons, the next frame zeroes gravity under periodic ones.
void cb_box(Fl_Widget*, void*) { bc = BC_BOX; }
void cb_slit(Fl_Widget*, void*) { bc = BC_SLIT; }
void cb_periodic(Fl_Widget*, void*) { bc = BC_PERIODIC; }

// Show: which graph the result panel draws at its next block.
void cb_quantities(Fl_Widget*, void*) { Show = showQuantities; }
void cb_energy(Fl_Widget*, void*) { Show = showEnergy; }
void cb_temperature(Fl_Widget*, void*) { Show = showTemperature; }
void cb_pressure(Fl_Widget*, void*) { Show = showPressure; }
void cb_volume(Fl_Widget*, void*) { Show = showVolume; }
void cb_momentum(Fl_Widget*, void*) { Show = showMomentum; }
void cb_intmotion(Fl_Widget*, void*) { Show = showIntMotion; }
void cb_rdf(Fl_Widget*, void*) { Show = showRDF; }
void cb_zprofile(Fl_Widget*, void*) { Show = showYprofile; }
void cb_dprofile(Fl_Widget*, void*) { Show = showRprofile; }
void cb_cprofile(Fl_Widget*, void*) { Show = showCprofile; }
void cb_speed(Fl_Widget*, void*) { Show = showSpeed; }
void cb_speedcolors(Fl_Widget*, void*) { start_speedcolors(); }

// Tinker: frame rate and the timer period at maximum speed, from the next frame on.
void cb_fps15(Fl_Widget*, void*) { speed.fps = 15; }
void cb_fps30(Fl_Widget*, void*) { speed.fps = 30; }
void cb_fps60(Fl_Widget*, void*) { speed.fps = 60; }
void cb_fps120(Fl_Widget*, void*) { speed.fps = 120; }
void cb_timeout99(Fl_Widget*, void*) { speed.timeout = 0.99; }
void cb_timeout50(Fl_Widget*, void*) { speed.timeout = 0.5; }
void cb_timeout20(Fl_Widget*, void*) { speed.timeout = 0.2; }
void cb_timeout7(Fl_Widget*, void*) { speed.timeout = 0.07; }
// Time reversal of the motion (the arrow of time), said on the print line
// of the cmd: field as the command says it.
void cb_reverse(Fl_Widget*, void*) { reverse_command(); }

// The About box: what the program is, its licence line (as --version gives
// it), where the manual is.
const char* const ABOUT_TEXT =
    "PARTIKUM 09/2025\n"
    "\n"
    "Statistical mechanics of two-dimensional disks, live:\n"
    "Monte Carlo and molecular dynamics with thermostats and barostats,\n"
    "prepared systems from a gas to crystals with defects,\n"
    "and measurements with block averages and standard errors.\n"
    "\n"
    "Written for teaching in the lab class of statistical mechanics.\n";
const char* const ABOUT_MORE =
    "The manual: Help, Manual, or partikum.html in share/partikum/\n"
    "next to the program's folder (any web browser shows it).\n"
    "\n"
    "Thanks to the students and teaching assistants whose questions\n"
    "and bug reports shaped it.";

}  // namespace

void cb_help(Fl_Widget*, void*) {
    const std::vector<std::string> places = manual_candidates();
    for (const std::string& path : places) {
        FILE* f = fl_fopen(path.c_str(), "rt");
        if (!f) continue;
        std::fclose(f);
        help->load(path.c_str());  // a second Manual reloads and raises the same dialog
        help->show();
        return;
    }
    fl_alert("%s", missing_manual_message(places, MANUAL_SOURCE).c_str());
}

void cb_about(Fl_Widget*, void*) { fl_message("%s%s\n%s", ABOUT_TEXT, LICENCE_LINE, ABOUT_MORE); }

// Hides every window; Fl::run() then returns and the program ends. Recorded
// blocks that are not saved yet are never lost on the way: the user saves
// them, discards them or stays.
void cb_exit(Fl_Widget*, void*) {
    if (!quit_recording()) return;
    while (Fl_Window* w = Fl::first_window()) w->hide();
}

// FLTK calls the main window's callback for Escape (a shortcut nobody took,
// also from the cmd: field) and for the window's close button. Escape is no
// way to end a lesson's program; the close button is Quit.
void cb_close(Fl_Widget*, void*) {
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    cb_exit(nullptr, nullptr);
}

// Labels are exact, trailing blanks included: the blanks inside the Method
// labels line the ensemble names up.
Fl_Menu_Item menuitems[] = {
    {"&File ", FL_ALT + 'f', nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Protocol name...", 0, cb_protocol, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"&Load configuration...", 0, cb_load, nullptr, 0, 0, 0, 0, 0},
    {"&Save configuration as...", 0, cb_save, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"&Export force field", 0, cb_ff, nullptr, 0, 0, 0, 0, 0},
    {"E&xport for LAMMPS...", 0, cb_lammps, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"&Quit", 0, cb_exit, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},

    {"&Prepare system  ", FL_ALT + 'p', nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Gas in box", 0, cb_gas, nullptr, 0, 0, 0, 0, 0},
    {"+ &Diffusion", 0, cb_diffusion, nullptr, 0, 0, 0, 0, 0},
    {"+ G&ravity", 0, cb_gravity, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"Vapor-liquid e&quilibrium", 0, cb_vle, nullptr, 0, 0, 0, 0, 0},
    {"Horizontal &Slab", 0, cb_slab, nullptr, 0, 0, 0, 0, 0},
    {"&Nucleation", 0, cb_nucleation, nullptr, 0, 0, 0, 0, 0},
    {"&Liquid droplet", 0, cb_liquid, nullptr, 0, 0, 0, 0, 0},
    {"&Two droplets", 0, cb_twodrops, nullptr, 0, 0, 0, 0, 0},
    {"&Bubble (cavity)", 0, cb_cavity, nullptr, 0, 0, 0, 0, 0},
    {"&Capillary", 0, cb_capillary, nullptr, 0, 0, 0, 0, 0},
    {"&Periodic liquid", 0, cb_periodicliquid, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"&Hexagonal crystal", 0, cb_crystal, nullptr, 0, 0, 0, 0, 0},
    {"+ &Edge defect", 0, cb_defect, nullptr, 0, 0, 0, 0, 0},
    {"+ &Vacancy", 0, cb_vacancy, nullptr, 0, 0, 0, 0, 0},
    {"+ &Intersticial", 0, cb_intersticial, nullptr, 0, 0, 0, 0, 0},
    {"Periodic cr&ystal", 0, cb_periodiccrystal, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"Vicse&k active matter", 0, cb_vicsek, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},

    {"F&orce field  ", FL_ALT + 'o', nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Lennard-Jones c=4 (recommended)", 0, cb_LJ, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"&Repulsive (WCALJ, c=1.1892)", 0, cb_WCA, nullptr, 0, 0, 0, 0, 0},
    {"&Penetrable disks (a=1,c=2)", 0, cb_PD, nullptr, 0, 0, 0, 0, 0},
    {"&Ideal gas (a=0,c=2)", 0, cb_IG, nullptr, 0, 0, 0, 0, 0},
    {"&Attractive penetrable disks (a=-1,c=2)", 0, cb_APD, nullptr, 0, 0, 0, 0, 0},
    {"&Double well (a=1.25,b=1.4,c=-2)", 0, cb_DW, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},

    {"&Method  ", FL_ALT + 'm', nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Automatic (MC->MD/Bussi CSVR)", 0, cb_AUTO, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"Monte Carlo NVE (&Creutz)", 0, cb_MC_C, nullptr, 0, 0, 0, 0, 0},
    {"Monte Carlo  NVT (&Metropolis)", 0, cb_MC, nullptr, 0, 0, 0, 0, 0},
    {"Monte Carlo   N&PT (Metropolis)", 0, cb_MC_NPT, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"Molecular Dynamics NV&E (microcanonical)", 0, cb_MD, nullptr, 0, 0, 0, 0, 0},
    {"Molecular Dynamics  NVT (&Berendsen)", 0, cb_MD_B, nullptr, 0, 0, 0, 0, 0},
    {"Molecular Dynamics  NVT (&Nos\u00e9-Hoover)", 0, cb_MD_NH, nullptr, 0, 0, 0, 0, 0},
    {"Molecular Dynamics  NVT (An&dersen)", 0, cb_MD_A, nullptr, 0, 0, 0, 0, 0},
    {"Molecular Dynamics  NVT (Ma&xwell-Boltzmann)", 0, cb_MD_M, nullptr, 0, 0, 0, 0, 0},
    {"Molecular Dynamics  NVT (&Langevin)", 0, cb_MD_L, nullptr, 0, 0, 0, 0, 0},
    {"Molecular Dynamics  NVT (B&ussi CSVR)", 0, cb_MD_BUSSI, nullptr, 0, 0, 0, 0, 0},
    {"Molecular Dynamics   NPT (Be&rendsen)", 0, cb_MD_MDNPT, nullptr, 0, 0, 0, 0, 0},
    {"Molecular Dynamics   NPT (Mar&tyna et al.)", 0, cb_MD_MTK, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"Vicse&k with NVT (Langevin)", 0, cb_VICSEK, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},

    {"&Boundary conditions  ", FL_ALT + 'b', nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Box (soft walls)", 0, cb_box, nullptr, 0, 0, 0, 0, 0},
    {"&Slit (x-periodic, y-walls)", 0, cb_slit, nullptr, 0, 0, 0, 0, 0},
    {"&Periodic", 0, cb_periodic, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},

    {"&Show  ", FL_ALT + 's', nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Quantities", 0, cb_quantities, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"&Energy/enthalpy convergence profile", 0, cb_energy, nullptr, 0, 0, 0, 0, 0},
    {"&Temperature convergence profile", 0, cb_temperature, nullptr, 0, 0, 0, 0, 0},
    {"&Pressure convergence profile", 0, cb_pressure, nullptr, 0, 0, 0, 0, 0},
    {"&Volume convergence profile", 0, cb_volume, nullptr, 0, 0, 0, 0, 0},
    {"&Momentum (e.g., for Vicsek)", 0, cb_momentum, nullptr, 0, 0, 0, 0, 0},
    {"&Integral of motion convergence profile", 0, cb_intmotion, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"&Radial distribution function", 0, cb_rdf, nullptr, 0, 0, 0, 0, 0},
    {"Vertical densit&y profile", 0, cb_zprofile, nullptr, 0, 0, 0, 0, 0},
    {"&Droplet radial density profile", 0, cb_dprofile, nullptr, 0, 0, 0, 0, 0},
    {"&Cavity radial density profile", 0, cb_cprofile, nullptr, 0, 0, 0, 0, 0},
    {"&Speed distribution (MD)", 0, cb_speed, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"C&olor mode: Speed (MD)", 0, cb_speedcolors, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},

    {"&Tinker  ", FL_ALT + 't', nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"FPS=&15", 0, cb_fps15, nullptr, 0, 0, 0, 0, 0},
    {"FPS=&30", 0, cb_fps30, nullptr, 0, 0, 0, 0, 0},
    {"FPS=&60", 0, cb_fps60, nullptr, 0, 0, 0, 0, 0},
    {"FPS=12&0", 0, cb_fps120, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"Timeout &99% of simulation (use if shaky)", 0, cb_timeout99, nullptr, 0, 0, 0, 0, 0},
    {"Timeout &50% of simulation", 0, cb_timeout50, nullptr, 0, 0, 0, 0, 0},
    {"Timeout &20% of simulation (faster)", 0, cb_timeout20, nullptr, 0, 0, 0, 0, 0},
    {"Timeout &7% of simulation (fastest, may stuck)", 0, cb_timeout7, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"&Reverse velocities", 0, cb_reverse, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},

    {"&Help", FL_ALT + 'h', nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Manual", 0, cb_help, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"&About", 0, cb_about, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},

    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0}};

void update_menu_state() {
    const bool velocities = isMD(method);
    for (Fl_Menu_Item& item : menuitems)
        if (item.callback_ == cb_speed || item.callback_ == cb_speedcolors) {
            if (velocities) item.activate();
            else item.deactivate();
        }
}

}  // namespace partikum
