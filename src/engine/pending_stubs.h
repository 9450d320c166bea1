// TEMPORARY: declarations of functions other layers own, until their headers
// land on main. Each block names the header that will replace it.
#pragma once

// savesim: now in io/simfile.h.
#include "io/simfile.h"
