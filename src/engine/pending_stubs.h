// TEMPORARY: declarations of functions other layers own, until their headers
// land on main. Each block names the header that will replace it.
#pragma once

namespace partikum {

// io/simfile.h (model helper, later)
int savesim(const char* name);

}  // namespace partikum
