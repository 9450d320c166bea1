// Exact checkpoints: the whole state of a run, so that a run continued from
// the file gives the same numbers, bit for bit, as the run that never
// stopped.
//
// The file holds every value at full precision (the bytes of each double):
// positions, velocities and forces, every parameter and control, the
// thermostat and barostat variables, the random generator's ring, the
// neighbour lists in their build order and the Monte Carlo grid in its slot
// order (the order of the pair sums), the block in progress and, during a
// recording, all its sums, kept block values and profile lines. It is read
// back by this same build of the program on the same kind of processor: a
// text head names the format's version, the program's version and the
// layout of the data, and a CRC-32 guards the data, so that any other file
// is refused whole with a message before the state is touched.
//
// Format (version 1):
//   PARTIKUM checkpoint 1\n
//   program <version>\n
//   layout <16 hex digits>\n
//   bytes <n>\n
//   crc32 <8 hex digits>\n
//   \n
//   <n bytes of data>
#pragma once

#include <string>

namespace partikum {

// Writes the state to `path` (replaced whole, model/outfile.h). Returns 0,
// or the errno of the failure with *why (when given) saying what failed.
int write_checkpoint(const char* path, std::string* why = nullptr);

// Replaces the whole state with the one of the checkpoint `path`. Call it
// on a freshly reset state (io/reset.h) with the front end installed.
// Returns 0; otherwise 1 with *why saying why the file was refused. A file
// that is not a whole checkpoint of this build (its head, size or CRC) is
// refused before the state is touched; data that passes those checks and
// still does not fit leaves the state reset to the program's defaults.
int read_checkpoint(const char* path, std::string* why = nullptr);

}  // namespace partikum
