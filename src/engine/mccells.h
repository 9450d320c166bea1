// Cells for single-particle moves (the Monte Carlo displacements).
//
// A displacement changes only the pairs of the moved particle, so its energy
// change needs the partners within the cutoff R of the old and of the new
// place, not all N - 1 particles. This grid keeps every particle in a square
// cell about R/2 wide and is updated as particles move (a particle
// changes its cell only when it crosses a cell edge), so a move costs the
// particles of the cells that meet two discs of radius R.
//
// The sum is over the same pairs as the plain loop with nearest images (all
// pairs closer than R; farther ones contribute exactly 0 since the pair
// energy vanishes beyond the cutoff), only in another order. The grid needs
// R < Lh (one image per pair) and at least three cells per side; mcgrid_build
// says whether it could be used. The sweep reaches it through MCgrid_build
// and MCpairdU_cells (engine/mcsweep.h).
#pragma once

namespace partikum {

struct archive_s;  // model/archive.h

// Sorts r[0..N) into cells for the pair range R under the current bc and L;
// a grid that already holds every particle where r has it (the last sweep
// moved them through mcgrid_move only, same R, L, bc and N) is kept as it is.
// Returns false (no grid) when the box is too small for cells.
bool mcgrid_build(double R);

// Pair energy change sum_j u(rr_new) - u(rr_old) of moving particle i from
// its place (x0, y0) to (x1, y1), with the nearest images of the current bc;
// u the pair energy. Precondition: mcgrid_build succeeded and every particle
// moved since is known to the grid (mcgrid_move).
double mcgrid_dU(int i, double x0, double y0, double x1, double y1);

// Particle i now sits at (x, y) (the caller has moved it or is about to).
// Returns false when the grid had to be given up (the plain loop must take
// over until the next mcgrid_build).
bool mcgrid_move(int i, double x, double y);

// Lets the Lennard-Jones sums use the four-site loop where the processor has
// 256-bit vectors (on, the default) or keeps them on the portable loop (off).
void mcgrid_wide(bool on);

// The grid with its slots in their present order, for an exact checkpoint
// (a particle's partners are summed in slot order).
void mcgrid_archive(archive_s& a);

}  // namespace partikum
