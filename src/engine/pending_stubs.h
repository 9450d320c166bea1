// TEMPORARY: declarations of functions other layers own, until their headers
// land on main. Each block names the header that will replace it.
#pragma once

namespace partikum {

// model/random.h (model helper)
int rndinit(int count, int seed);
double rnd();
double rndcos();
double rndgauss();

// model/potentials.h (model helper)
void setss(int ff, double c);

// model/walls.h (model helper)
void setwalls();

// engine/frame.h (measure helper)
void debugtimer(const char* MM);

// io/simfile.h (model helper, later)
int savesim(const char* name);

}  // namespace partikum
