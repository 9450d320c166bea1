// prepare/: builds and changes configurations: the prepared systems,
// insertion and removal, colouring. Above engine and model only.
//
// The prepared systems of the "Prepare system" menu.
//
// initcfg(cfg) builds one of them from scratch: method and automatic start,
// display settings, boundary conditions, density, temperature, walls and
// gravity, the particle placement, the force field and the time step, and
// finally writes the new values into the controls (put_data). Most systems
// start with a short Monte Carlo equilibration (method MC_NVT) and name the
// molecular-dynamics method in mauto to which the frame switches after
// mcstart sweeps; at that moment the frame calls MDreset(mauto) and then
// cfg_switch_action() for the action a system may leave pending.
#pragma once

namespace partikum {

// The numeric values are part of the user interface (option -I<INIT>).
enum cfg_t : int {
    CFG_GAS = 0,
    CFG_DIFFUSION = 1,
    CFG_GRAVITY = 2,
    CFG_VLE = 3,
    CFG_SLAB = 4,
    CFG_NUCLEATION = 5,
    CFG_LIQUID = 6,
    CFG_TWODROPS = 7,
    CFG_CAVITY = 8,
    CFG_CAPILLARY = 9,
    CFG_PERIODICLIQUID = 10,
    CFG_CRYSTAL = 11,
    CFG_DEFECT = 12,
    CFG_VACANCY = 13,
    CFG_INTERSTICIAL = 14,
    CFG_PERIODICCRYSTAL = 15,
    CFG_VICSEK = 16,
    CFG_NONE = 17  // no configuration action pending
};

// The configuration most recently built; CFG_NONE once its pending action
// at the switch to molecular dynamics is done.
extern cfg_t lastcfg;

// Builds configuration cfg; any other number (a user's -I99) builds the
// hexagonal crystal. Between frames only. With debug != 0 it lists the
// positions on standard output.
void initcfg(cfg_t cfg);

// The pending action of lastcfg at the automatic switch to molecular
// dynamics, to be called by the frame right after MDreset(mauto):
// Diffusion colours the upper and lower halves (y_split), Two droplets
// sends the drops towards each other (twodrops_velocities). Then
// lastcfg := CFG_NONE (the frame sets mauto := 0).
void cfg_switch_action();

// Two droplets: the first N/2 particles get (dropvel, dropvel)/sqrt(8) added
// to their velocity, the others the opposite, so the drops fly towards each
// other along the diagonal.
void twodrops_velocities();

// The menu entries of "Prepare system", one per configuration; each calls
// initcfg with its value. The window's menu callbacks call these.
void cb_gas();
void cb_diffusion();
void cb_gravity();
void cb_vle();
void cb_slab();
void cb_nucleation();
void cb_liquid();
void cb_twodrops();
void cb_cavity();
void cb_capillary();
void cb_periodicliquid();
void cb_crystal();
void cb_defect();
void cb_vacancy();
void cb_intersticial();
void cb_periodiccrystal();
void cb_vicsek();

// This layer's program-wide variables back to their static defaults
// (prepare_state.cpp; the whole program: io/reset.h).
void reset_prepare_state();

}  // namespace partikum
