// What `--version` tells: the version of the build and the kind of
// processor arithmetic the pair loops were built for and use here.
#pragma once

#include <cstddef>
#include <cstdio>

namespace partikum {

// The processor kind of the arithmetic, one line without a newline: the
// instruction set the program was compiled for and which of the vector
// loops (chosen when the program starts) this processor runs.
void arithmetic_kind(char* buf, std::size_t size);

// The licence of the program, one line without a newline (also in the
// About box of the window).
extern const char* const LICENCE_LINE;

// "<program> <version> (PARTIKUM <month/year>)", the arithmetic line and
// the licence line.
void print_version(FILE* out, const char* program);

// The usage lines of --help and --version themselves.
void print_help_version_options(FILE* out);

// --help or --version anywhere among the arguments: the usage text (written
// by `usage`) or the version on standard output. Returns the exit status 0
// then (the program ends), -1 when neither was given.
int help_or_version(int argc, char** argv, const char* program, void (*usage)(FILE* out));

}  // namespace partikum
