// The menu of every front end: one table of entries, each with an
// identifier and the action it runs (see app.h).
#include <cstring>

#include "app/app.h"
#include "engine/mdstep.h"
#include "engine/methods.h"
#include "io/command.h"
#include "engine/threads.h"
#include "io/lammps.h"
#include "io/simfile.h"
#include "measure/protocol.h"
#include "model/controls.h"
#include "model/frontend.h"
#include "model/paths.h"
#include "model/potentials.h"
#include "model/speed.h"
#include "model/state.h"
#include "model/virial.h"
#include "prepare/colors.h"
#include "prepare/initcfg.h"

namespace partikum::app {

namespace {

struct action_s {
    const char* id;
    void (*run)();
};

void quit_granted();

// File
void export_ff_entry() {
    std::string written;
    if (export_ff(&written) == 0) fe_message("%s", written_message("Force field", written, "").c_str());
}
void export_lammps_entry() {
    std::string written;
    if (export_lammps(&written) != 0) return;
    const std::string input = written.substr(written.rfind(", ") + 2);  // the input script, last
    const std::string hint = "\nRun them there with\n  lmp -in " + std::string(base_name(input.c_str()));
    fe_message("%s", written_message("LAMMPS files", written, hint.c_str()).c_str());
}
void quit_entry() { quit_recording(quit_granted); }

// Force field
void ff_lj() { setss(FF_LJ, 4); }
void ff_wca() { setss(FF_WCALJ, 1); }
void ff_pd() { ss.a = 1; setss(FF_PD, 2); }
void ff_ig() { ss.a = 0; setss(FF_PD, 2); }
void ff_apd() { ss.a = -1; setss(FF_PD, 2); }
void ff_dw() { ss.a = 1.25; ss.b = 1.4; setss(FF_DW, 2); }

// Boundary conditions: only the value; the next tick shows the right wall
// and shift buttons, the next frame zeroes gravity under periodic ones.
void bc_box() { bc = BC_BOX; }
void bc_slit() { bc = BC_SLIT; }
void bc_periodic() { bc = BC_PERIODIC; }

// Show: which graph the result panel draws at its next block.
template <int S> void show() { Show = S; }

// Tinker: frame rate and the timer period at maximum speed, from the next frame on.
template <int F> void fps() { speed.fps = F; }
template <int P> void timeout() { speed.timeout = P / 100.0; }
// Tinker: the threads of the pair loops (engine/threads.h); a window starts
// with the serial loops, whose numbers are those of every other run (0: all
// processors).
template <int K> void pair_threads() { set_threads(K > 0 ? K : threads_available()); }

template <int M> void choose_method() { method_callback(M)(nullptr, nullptr); }

const action_s actions[] = {
    {"file.protocol", cb_protocol},
    {"file.load", cb_load},
    {"file.save", cb_save},
    {"file.export_ff", export_ff_entry},
    {"file.export_lammps", export_lammps_entry},
    {"file.quit", quit_entry},
    {"prepare.gas", cb_gas},
    {"prepare.diffusion", cb_diffusion},
    {"prepare.gravity", cb_gravity},
    {"prepare.vle", cb_vle},
    {"prepare.slab", cb_slab},
    {"prepare.nucleation", cb_nucleation},
    {"prepare.droplet", cb_liquid},
    {"prepare.two_droplets", cb_twodrops},
    {"prepare.cavity", cb_cavity},
    {"prepare.capillary", cb_capillary},
    {"prepare.periodic_liquid", cb_periodicliquid},
    {"prepare.crystal", cb_crystal},
    {"prepare.edge_defect", cb_defect},
    {"prepare.vacancy", cb_vacancy},
    {"prepare.interstitial", cb_intersticial},
    {"prepare.periodic_crystal", cb_periodiccrystal},
    {"prepare.vicsek", cb_vicsek},
    {"ff.lj", ff_lj},
    {"ff.wca", ff_wca},
    {"ff.pd", ff_pd},
    {"ff.ig", ff_ig},
    {"ff.apd", ff_apd},
    {"ff.dw", ff_dw},
    {"method.auto", choose_method<AUTO>},
    {"method.mc_creutz", choose_method<MC_CREUTZ>},
    {"method.mc_nvt", choose_method<MC_NVT>},
    {"method.mc_npt", choose_method<MC_NPT>},
    {"method.md_nve", choose_method<MD_NVE>},
    {"method.md_berendsen", choose_method<MD_BERENDSEN>},
    {"method.md_nose_hoover", choose_method<MD_NOSE_HOOVER>},
    {"method.md_andersen", choose_method<MD_ANDERSEN>},
    {"method.md_maxwell", choose_method<MD_MAXWELL>},
    {"method.md_langevin", choose_method<MD_LANGEVIN>},
    {"method.md_bussi", choose_method<MD_BUSSI>},
    {"method.md_npt_berendsen", choose_method<MD_NPT_BERENDSEN>},
    {"method.md_npt_mtk", choose_method<MD_NPT_MTK>},
    {"method.vicsek", choose_method<MD_VICSEK>},
    {"bc.box", bc_box},
    {"bc.slit", bc_slit},
    {"bc.periodic", bc_periodic},
    {"show.quantities", show<showQuantities>},
    {"show.energy", show<showEnergy>},
    {"show.temperature", show<showTemperature>},
    {"show.pressure", show<showPressure>},
    {"show.volume", show<showVolume>},
    {"show.momentum", show<showMomentum>},
    {"show.integral_of_motion", show<showIntMotion>},
    {"show.rdf", show<showRDF>},
    {"show.vertical_profile", show<showYprofile>},
    {"show.droplet_profile", show<showRprofile>},
    {"show.cavity_profile", show<showCprofile>},
    {"show.speed", show<showSpeed>},
    {"show.speed_colours", start_speedcolors},
    {"tinker.fps15", fps<15>},
    {"tinker.fps30", fps<30>},
    {"tinker.fps60", fps<60>},
    {"tinker.fps120", fps<120>},
    {"tinker.timeout99", timeout<99>},
    {"tinker.timeout50", timeout<50>},
    {"tinker.timeout20", timeout<20>},
    {"tinker.timeout7", timeout<7>},
    {"tinker.threads_serial", [] { set_threads(0); }},
    {"tinker.threads1", pair_threads<1>},
    {"tinker.threads4", pair_threads<4>},
    {"tinker.threads_all", pair_threads<0>},
    {"tinker.reverse", reverse_command},  // says "reversed at t=..." as the command does
};

bool quit_flag = false;
void quit_granted() { quit_flag = true; }

menu_entry_s sub(const char* label, char alt) { return {MENU_SUBMENU, "", label, alt, false}; }
menu_entry_s item(const char* id, const char* label, bool divider = false) { return {MENU_ITEM, id, label, 0, divider}; }
menu_entry_s end() { return {MENU_END, "", nullptr, 0, false}; }

}  // namespace

bool quit_requested() { return quit_flag; }

// Labels are exact, trailing blanks included: the blanks inside the Method
// labels line the ensemble names up.
const std::vector<menu_entry_s>& menu_entries() {
    static const std::vector<menu_entry_s> entries = {
        sub("&File ", 'f'),
        item("file.protocol", "&Protocol name...", true),
        item("file.load", "&Load configuration..."),
        item("file.save", "&Save configuration as...", true),
        item("file.export_ff", "&Export force field"),
        item("file.export_lammps", "E&xport for LAMMPS...", true),
        item("file.quit", "&Quit"),
        end(),

        sub("&Prepare system  ", 'p'),
        item("prepare.gas", "&Gas in box"),
        item("prepare.diffusion", "+ &Diffusion"),
        item("prepare.gravity", "+ G&ravity", true),
        item("prepare.vle", "Vapor-liquid e&quilibrium"),
        item("prepare.slab", "Horizontal &Slab"),
        item("prepare.nucleation", "&Nucleation"),
        item("prepare.droplet", "&Liquid droplet"),
        item("prepare.two_droplets", "&Two droplets"),
        item("prepare.cavity", "&Bubble (cavity)"),
        item("prepare.capillary", "&Capillary"),
        item("prepare.periodic_liquid", "&Periodic liquid", true),
        item("prepare.crystal", "&Hexagonal crystal"),
        item("prepare.edge_defect", "+ &Edge defect"),
        item("prepare.vacancy", "+ &Vacancy"),
        item("prepare.interstitial", "+ &Intersticial"),
        item("prepare.periodic_crystal", "Periodic cr&ystal", true),
        item("prepare.vicsek", "Vicse&k active matter"),
        end(),

        sub("F&orce field  ", 'o'),
        item("ff.lj", "&Lennard-Jones c=4 (recommended)", true),
        item("ff.wca", "&Repulsive (WCALJ, c=1.1892)"),
        item("ff.pd", "&Penetrable disks (a=1,c=2)"),
        item("ff.ig", "&Ideal gas (a=0,c=2)"),
        item("ff.apd", "&Attractive penetrable disks (a=-1,c=2)"),
        item("ff.dw", "&Double well (a=1.25,b=1.4,c=-2)"),
        end(),

        sub("&Method  ", 'm'),
        item("method.auto", "&Automatic (MC->MD/Bussi CSVR)", true),
        item("method.mc_creutz", "Monte Carlo NVE (&Creutz)"),
        item("method.mc_nvt", "Monte Carlo  NVT (&Metropolis)"),
        item("method.mc_npt", "Monte Carlo   N&PT (Metropolis)", true),
        item("method.md_nve", "Molecular Dynamics NV&E (microcanonical)"),
        item("method.md_berendsen", "Molecular Dynamics  NVT (&Berendsen)"),
        item("method.md_nose_hoover", "Molecular Dynamics  NVT (&Nos\u00e9-Hoover)"),
        item("method.md_andersen", "Molecular Dynamics  NVT (An&dersen)"),
        item("method.md_maxwell", "Molecular Dynamics  NVT (Ma&xwell-Boltzmann)"),
        item("method.md_langevin", "Molecular Dynamics  NVT (&Langevin)"),
        item("method.md_bussi", "Molecular Dynamics  NVT (B&ussi CSVR)"),
        item("method.md_npt_berendsen", "Molecular Dynamics   NPT (Be&rendsen)"),
        item("method.md_npt_mtk", "Molecular Dynamics   NPT (Mar&tyna et al.)", true),
        item("method.vicsek", "Vicse&k with NVT (Langevin)"),
        end(),

        sub("&Boundary conditions  ", 'b'),
        item("bc.box", "&Box (soft walls)"),
        item("bc.slit", "&Slit (x-periodic, y-walls)"),
        item("bc.periodic", "&Periodic"),
        end(),

        sub("&Show  ", 's'),
        item("show.quantities", "&Quantities", true),
        item("show.energy", "&Energy/enthalpy convergence profile"),
        item("show.temperature", "&Temperature convergence profile"),
        item("show.pressure", "&Pressure convergence profile"),
        item("show.volume", "&Volume convergence profile"),
        item("show.momentum", "&Momentum (e.g., for Vicsek)"),
        item("show.integral_of_motion", "&Integral of motion convergence profile", true),
        item("show.rdf", "&Radial distribution function"),
        item("show.vertical_profile", "Vertical densit&y profile"),
        item("show.droplet_profile", "&Droplet radial density profile"),
        item("show.cavity_profile", "&Cavity radial density profile"),
        item("show.speed", "&Speed distribution (MD)", true),
        item("show.speed_colours", "C&olor mode: Speed (MD)"),
        end(),

        sub("&Tinker  ", 't'),
        item("tinker.fps15", "FPS=&15"),
        item("tinker.fps30", "FPS=&30"),
        item("tinker.fps60", "FPS=&60"),
        item("tinker.fps120", "FPS=12&0", true),
        item("tinker.timeout99", "Timeout &99% of simulation (use if shaky)"),
        item("tinker.timeout50", "Timeout &50% of simulation"),
        item("tinker.timeout20", "Timeout &20% of simulation (faster)"),
        item("tinker.timeout7", "Timeout &7% of simulation (fastest, may stuck)", true),
        item("tinker.threads_serial", "Pair loops serial (threads=0, default)"),
        item("tinker.threads1", "Pair loops threaded, 1 thread (threads=1)"),
        item("tinker.threads4", "Pair loops threaded, 4 threads (threads=4)"),
        item("tinker.threads_all", "Pair loops threaded, all processors", true),
        item("tinker.reverse", "&Reverse velocities"),
        end(),

        sub("&Help", 'h'),
        item("help.manual", "&Manual", true),
        item("help.about", "&About"),
        end(),
    };
    return entries;
}

bool menu_active(const char* id) {
    // the speed distribution and the speed colours need velocities: not under Monte Carlo
    if (id && (std::strcmp(id, "show.speed") == 0 || std::strcmp(id, "show.speed_colours") == 0)) return isMD(method);
    return true;
}

int menu(const char* id) {
    if (!id) return 1;
    for (const action_s& a : actions) {
        if (std::strcmp(a.id, id) != 0) continue;
        if (!menu_active(id)) return 2;
        a.run();
        return 0;
    }
    return 1;
}

void reset_menu_state() { quit_flag = false; }

}  // namespace partikum::app
