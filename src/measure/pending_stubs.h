// TEMPORARY: declarations of functions other layers provide, until their
// headers land on main. Each line names the header it will come from.
#pragma once

#include "model/potentials.h"
#include "model/random.h"
#include "model/state.h"
#include "model/virial.h"
#include "model/walls.h"
#include "prepare/colors.h"
#include "prepare/initcfg.h"
#include "prepare/insdel.h"

namespace partikum {

// engine/methods.h
void MDreset(method_e m);
void MDerror();
// engine/mcsweep.h
void MCsweep();
// engine/mdstep.h
void MDstep(int measure);
}  // namespace partikum
