// Second virial coefficient and the force-field table.
#pragma once

#include <string>

#include "model/state.h"

namespace partikum {

// Composite two-point Gauss-Legendre rule on n subintervals of [a, b]
// (exact for cubics); 0 for n < 1.
double Gauss4(pairfn fn, double a, double b, int n);

// ss.B2 := B2(T) = -pi int_0^c (exp(-u(r^2)/T) - 1) r dr, the second virial
// coefficient of two dimensions for the smoothed pair energy u.
void calculateB2();

// Writes the force-field table <protocol_name>-ff.csv (CSV toggle on, fields
// separated by csvsep) or <protocol_name>-ff.txt (tab-separated); the comma
// toggle turns decimal points into commas. Returns 0 on success; when the
// file cannot be written the user is told through fe_alert (the file, its
// folder and the reason) and the result is nonzero. On success *written
// (if given) is the name of the file.
int export_ff(const char* protocol_name, char csvsep, std::string* written = nullptr);

}  // namespace partikum
