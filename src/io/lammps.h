// Hand-over of the current system to LAMMPS.
//
// Three files are written under a protocol name <name>:
//   <name>-lammps.data   box, atoms and velocities (atom_style atomic, 2D,
//                        z extent -0.5..0.5 as LAMMPS requires)
//   <name>-lammps.table  the current pair potential (pointers u, f and the
//                        cutoff in ss) as a `pair_style table linear` section,
//                        on a grid uniform in r^2 that LAMMPS uses as it stands
//   <name>-lammps.in     units lj, dimension 2, the boundaries of bc, the soft
//                        walls exactly (fix addforce with atom-style variables
//                        for force and energy), gravity (fix gravity), the
//                        thermostat or barostat of the current method, the
//                        time step and thermo output of T, Epot and P together
//                        with the virial-only pressure
// Run it from the directory of the files: lmp -in <name>-lammps.in
//
// Units are those of the program (sigma = epsilon = m = k = 1), which are
// LAMMPS' lj units; "volume" is area in both.
#pragma once

#include <string>

namespace partikum {

// Writes the three files. Returns 0 on success; on any failure (no force
// field, a particle outside the walls, two particles overlapping far into
// the repulsive core, a file that cannot be written) it
// shows the reason through fe_alert, leaves no file of this export behind
// and returns nonzero. On success *written (if given) names the three files,
// "<name>-lammps.data, <name>-lammps.table, <name>-lammps.in".
int export_lammps(const char* protocol_name, std::string* written = nullptr);

// The pair table of an export: `n` points uniform in r^2 from `rlo` to `rhi`
// (= the cutoff). Linear interpolation in r^2 between them reproduces u and
// the force to 1e-6 relative (floor 1 in reduced units where they pass
// through zero). rmin is the smallest pair distance of the configuration to
// hand over (the table must start below it); pass a large value for none.
struct lammps_table_s {
    int n;
    double rlo, rhi;
};
lammps_table_s lammps_table_grid(double rmin);

// Relative accuracy the table is built for, and its largest length.
constexpr double LAMMPS_TABLE_TOL = 1e-6;
constexpr int LAMMPS_TABLE_NMAX = 1048577;

}  // namespace partikum
