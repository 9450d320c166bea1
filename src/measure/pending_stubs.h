// TEMPORARY: declarations of functions other layers provide, until their
// headers land on main. Each line names the header it will come from.
#pragma once

#include "model/state.h"

namespace partikum {

// model/potentials.h
void setss(int ff, double c);
const char* FFinfo(int flag);
// model/virial.h
void calculateB2();
// model/walls.h
void setwalls();
// model/random.h
double rnd();
double rndgauss();
// engine/methods.h
void MDreset(method_e m);
void MDerror();
// engine/mcsweep.h
void MCsweep();
// engine/mdstep.h
void MDstep(int measure);
// prepare/insdel.h
void insdel(double n);
void cfgcenter();
extern vector shift;
// prepare/colors.h
void y_split();
// prepare/initcfg.h
enum cfg_t { CFG_GAS = 0, CFG_DIFFUSION = 1, CFG_TWODROPS = 7, CFG_NONE = 17 };
extern cfg_t lastcfg;

}  // namespace partikum
