// TEMPORARY: declarations of functions and variables that other layers own
// and that have not landed yet. Each block names the header it belongs to;
// delete the block (and its definition in pending_stubs.cpp) as soon as the
// real header is on main.
#pragma once

#include "model/state.h"

namespace partikum {

// --- engine/methods.h (owner: engine)
void MCreset(method_e m);
void degrees_of_freedom();
void dtadjset();

// --- measure/graphs.h (owner: measure)
enum show_e {
    showQuantities = 0, showEnergy, showTemperature, showPressure, showVolume, showMomentum,
    showIntMotion, showRDF, showYprofile, showRprofile, showCprofile
};
extern int Show, lastShow;

}  // namespace partikum
